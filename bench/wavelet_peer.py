#!/usr/bin/python3
"""Peer figures for bench_wavelet: PyWavelets with the biorthogonal 4.4 wavelet
(the 9/7 filter pair) on the same sizes and levels, fresh outputs per call. Times are process CPU
time (best of several runs), like the CPU column of the benchmark program.
Mode "reflect" is whole-sample symmetric extension, the borders libzu uses."""
import sys

import numpy as np
import pywt

from peer_timing import best_ms



def main():
    rng = np.random.default_rng(1)
    x = rng.uniform(-128, 128, 1 << 20)
    img = rng.uniform(0, 255, (2048, 2048))
    hd = rng.uniform(0, 255, (1080, 1920))
    hd_coeffs = pywt.wavedec2(hd, "bior4.4", mode="reflect", level=5)

    def one_d():
        pywt.waverec(pywt.wavedec(x, "bior4.4", mode="reflect", level=4), "bior4.4", mode="reflect")

    def two_d():
        pywt.waverec2(pywt.wavedec2(img, "bior4.4", mode="reflect", level=5), "bior4.4", mode="reflect")

    def inverse_hd():
        pywt.waverec2(hd_coeffs, "bior4.4", mode="reflect")

    print(f"PyWavelets {pywt.__version__} (numpy {np.__version__})")
    print(f"peer 1D bior4.4 2^20 samples, 4 levels, wavedec+waverec:   {best_ms(one_d):8.2f} ms")
    print(f"peer 2D bior4.4 2048x2048, 5 levels, wavedec2+waverec2:    {best_ms(two_d, 3):8.2f} ms")
    print(f"peer 2D bior4.4 1920x1080, 5 levels, waverec2 only:        {best_ms(inverse_hd):8.2f} ms")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
