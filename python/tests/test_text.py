# The text notation: the printer against Python's own % formatting, the
# readers on what the printer writes.
import os
import subprocess
import sys

import numpy as np
import pytest

import zu


def test_vector_and_matrix_conversions_print_like_c():
    v = np.array([1.5, -2.25, 1e-3])
    assert zu.format("$.3f", v) == "[" + " ".join("%.3f" % x for x in v) + "]"
    i = np.array([[1, -2], [30, 4]])
    assert zu.format("#d", i) == "[[1 -2]\n [30 4]]"
    assert zu.format("$x", [10, 255]) == "[0xa 0xff]"
    assert zu.format("$b", np.array([0, 200], dtype=np.uint8)) == "[0 200]"
    assert zu.format("%d items, %s, %.2f%%, %z", 3, "ok", 2.5, 1 - 2j) == "3 items, ok, 2.50%, 1.000000-2.000000i"
    assert zu.format("$$ ## %%") == "$ # %"


def test_format_refuses_what_would_end_the_process_or_read_the_wrong_value():
    with pytest.raises(ValueError, match="no letter"):
        zu.format("trailing %")
    with pytest.raises(TypeError, match="1 conversions, 2 values"):
        zu.format("%d", 1, 2)
    with pytest.raises(TypeError):
        zu.format("%d", "text")
    with pytest.raises(TypeError):
        zu.format("%p", 1)


@pytest.mark.parametrize("values", [[1.0, -2.5, 3e10], [], [0.1, 1 / 3]])
def test_parse_reads_what_format_writes(values):
    v = np.array(values, dtype=float)
    assert np.array_equal(zu.parse_vec(zu.format("$.17g", v)), v)
    assert np.array_equal(zu.parse_ivec("[1, -2 3]"), np.array([1, -2, 3], dtype=np.int32))
    m = np.arange(6.0).reshape(2, 3) / 7
    assert np.array_equal(zu.parse_mat(zu.format("#.17g", m)), m)


def test_unreadable_text_raises_the_librarys_message_and_the_process_goes_on():
    with pytest.raises(ValueError, match=r"^zu_read_vec: Unable to read a double in string 1x 2\]$"):
        zu.parse_vec("[1x 2]")
    with pytest.raises(ValueError, match="Unable to read a vector of double in string \\[1 2"):
        zu.parse_vec("[1 2")
    with pytest.raises(ValueError, match="Unable to read a matrix of double"):
        zu.parse_mat("1 2")
    with pytest.raises(ValueError, match="row 1 has 1 elements"):
        zu.parse_mat("[1 2; 3]")
    assert np.array_equal(zu.parse_vec("[4 5]"), [4.0, 5.0])


# The readers move their vector as it grows (room for 10 at first, then a
# third more each time: 14, 19, 26, ...). Counts on both sides of those
# steps, read whole and cut short by a bad number, run in a child process:
# a reader that frees a block twice ends it instead of the test session.
GROWTH_COUNTS = [9, 10, 11, 14, 15, 19, 20, 1000]

READ_AT_GROWTH_POINTS = f"""
import os
import subprocess
import sys

import numpy as np
import zu

for n in {GROWTH_COUNTS}:
    for _ in range(3):
        assert np.array_equal(zu.parse_vec("[" + "1.5 " * n + "]"), np.full(n, 1.5))
        assert np.array_equal(zu.parse_ivec("[" + "7 " * n + "]"), np.full(n, 7))
        m = zu.parse_mat("[" + "1 2;" * n + "3 4]")
        assert m.shape == (n + 1, 2) and m[-1].tolist() == [3, 4] and (m[:-1] == [1, 2]).all()
        for call, text in [(zu.parse_vec, "[" + "1 " * n + "1q]"),
                           (zu.parse_ivec, "[" + "1 " * n + "1q]"),
                           (zu.parse_mat, "[" + "1 2;" * n + "1q]")]:
            try:
                call(text)
            except ValueError as e:
                assert "1q]" in str(e), e
            else:
                raise AssertionError(f"{{call.__name__}} read {{text!r}}")
print("read", len({GROWTH_COUNTS}))
"""


def test_readers_keep_their_vector_across_its_growth_also_when_the_text_is_bad():
    r = subprocess.run([sys.executable, "-c", READ_AT_GROWTH_POINTS], capture_output=True, text=True,
                       env=os.environ, timeout=120)
    assert r.returncode == 0, f"exit status {r.returncode}: {r.stderr[-2000:]}"
    assert r.stdout == f"read {len(GROWTH_COUNTS)}\n"
