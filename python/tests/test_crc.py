# zu.crc24 against polynomial long division written here: the generators
# term by term from their exponents, the data times D^24 reduced under
# every leading 1, the remainder the last 24 coefficients (p0 the highest).
import numpy as np
import pytest

import zu

EXPONENTS = {
    "a": [24, 23, 18, 17, 14, 11, 10, 7, 6, 5, 4, 3, 1, 0],
    "b": [24, 23, 6, 5, 1, 0],
}


def long_division(bits, kind):
    dividend = np.concatenate([np.asarray(bits, np.uint8) != 0, np.zeros(24, bool)]).astype(np.uint8)
    for i in range(len(bits)):
        if dividend[i]:
            for e in EXPONENTS[kind]:
                dividend[i + 24 - e] ^= 1
    return int("".join(map(str, dividend[-24:])), 2)


@pytest.mark.parametrize("kind", ["a", "b"])
def test_crc24_is_the_long_division(kind):
    rng = np.random.default_rng(24)
    for n in (1, 23, 24, 25, 40, 1000):
        bits = rng.integers(0, 2, n).astype(np.uint8)
        assert zu.crc24(bits, kind) == long_division(bits, kind), n
    assert zu.crc24(np.array([1], np.uint8)) == long_division([1], "a")  # 'a' by default
