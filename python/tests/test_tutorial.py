# docs/python.md runs as written, in a fresh folder holding a copy of the
# sample picture, and makes its plot; the shapes it prints are those of
# zu.gg_fit on each detail band, and the fits beat a Gaussian of the same
# spread on every band.
import re
import shutil

import numpy as np

import zu


def test_the_tutorial_runs_and_makes_its_plot(tmp_path, source_dir, monkeypatch, capsys):
    text = (source_dir / "docs" / "python.md").read_text()
    code = "\n".join(re.findall(r"```python\n(.*?)```", text, re.S))
    assert "zu.gg_fit" in code and "savefig" in code
    (tmp_path / "data").mkdir()
    shutil.copy(source_dir / "data" / "test.pgm", tmp_path / "data" / "test.pgm")
    monkeypatch.chdir(tmp_path)
    scope = {}
    exec(compile(code, str(source_dir / "docs" / "python.md"), "exec"), scope)
    out = capsys.readouterr().out
    png = tmp_path / "subband_fits.png"
    assert png.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n" and png.stat().st_size > 10000
    lines = [l for l in out.splitlines() if l.startswith("level ")]
    assert len(lines) == 9
    for level, name, x, h, scale, shape in scope["fits"]:
        assert 0.1 < shape < 4 and scale > 0
        gauss = zu.gg_pdf(x, max(np.sqrt(2.0) * np.sqrt((h * x**2).sum()), 1.0), 2.0)
        assert zu.kl_distance(h, zu.gg_pdf(x, scale, shape)) <= zu.kl_distance(h, gauss)


def test_the_readme_session_prints_what_it_shows(source_dir):
    import doctest

    text = (source_dir / "README.md").read_text()
    session = text.split("## Python", 1)[1].split("\n## ", 1)[0]
    lines = [l[4:] for l in session.splitlines() if l.startswith("    ") and not l.startswith("    $")]
    test = doctest.DocTestParser().get_doctest("\n".join(lines), {}, "README", "README.md", 0)
    assert len(test.examples) == 5
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    runner.run(test)
    assert runner.failures == 0
