# Files: round trips through the library's readers and writers.
import numpy as np
import pytest

import zu


def test_pgm_round_trip_and_the_bundled_picture(tmp_path, source_dir):
    img = np.random.default_rng(1).integers(0, 256, (31, 45)).astype(float)
    zu.write_pgm(tmp_path / "a.pgm", img)
    assert np.array_equal(zu.read_pgm(tmp_path / "a.pgm"), img)
    # writing rounds half up and clamps
    zu.write_pgm(str(tmp_path / "b.pgm"), [[-3.0, 2.5, 300.0, np.nan]])
    assert np.array_equal(zu.read_pgm(tmp_path / "b.pgm"), [[0, 3, 255, 0]])
    pic = zu.read_pgm(source_dir / "data" / "test.pgm")
    assert pic.ndim == 2 and pic.min() >= 0 and pic.max() <= 255


def test_wav_round_trip(tmp_path):
    s = np.random.default_rng(2).integers(-32768, 32768, (2, 1000)).astype(float)
    zu.write_wav(tmp_path / "a.wav", s, 44100, 16)
    back, rate, depth = zu.read_wav(tmp_path / "a.wav")
    assert (rate, depth) == (44100, 16) and np.array_equal(back, s)


def test_files_that_cannot_be_opened_raise_oserror_and_bad_depths_the_librarys_message(tmp_path):
    with pytest.raises(FileNotFoundError):
        zu.read_pgm(tmp_path / "missing.pgm")
    with pytest.raises(OSError):
        zu.write_pgm(tmp_path / "no" / "dir.pgm", np.zeros((2, 2)))
    with pytest.raises(ValueError, match="WAV: cannot write 40 bits per sample"):
        zu.write_wav(tmp_path / "x.wav", np.zeros((1, 4)), 8000, 40)
    (tmp_path / "bad.pgm").write_bytes(b"not a picture")
    with pytest.raises(ValueError), pytest.warns(zu.LibraryWarning, match="not a pnm file"):
        zu.read_pgm(tmp_path / "bad.pgm")
