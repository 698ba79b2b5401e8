#!/usr/bin/python3
"""numpy peers of bench_sourcestats, on the same sizes: np.bincount over 10^7
symbols drawn from 0..255 (as int32, the library's symbol type, and as the
native intp that bincount converts to), and np.linalg.matrix_power(P, 128) of
a 256 x 256 column-stochastic matrix, which is the same seven squarings.
Fresh outputs per call, process CPU time, best of several runs."""
import sys

import numpy as np

from peer_timing import best_ms


def main():
    rng = np.random.default_rng(3)
    n = 10_000_000
    sym32 = rng.integers(0, 256, n, dtype=np.int32)
    sym64 = sym32.astype(np.intp)
    p = rng.uniform(0.0, 1.0, (256, 256))
    p /= p.sum(axis=0)

    def bincount32():
        np.bincount(sym32, minlength=256)

    def bincount64():
        np.bincount(sym64, minlength=256)

    def power():
        np.linalg.matrix_power(p, 128)

    print(f"numpy {np.__version__}")
    for label, fn in (("int32", bincount32), ("intp ", bincount64)):
        ms = best_ms(fn)
        print(f"peer np.bincount 10^7 symbols ({label}):      {ms:8.2f} ms  {n / ms / 1e3:8.1f} M symbols/s")
    print(f"peer np.linalg.matrix_power(P, 128), 256x256: {best_ms(power):8.2f} ms")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
