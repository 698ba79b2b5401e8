# Ownership: 10^5 calls of every kind of binding (fresh results, prepared
# objects, library errors turned into exceptions, warnings) leave the
# resident size where it was after a warm-up.
import os
import warnings

import numpy as np

import zu


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def test_repeated_calls_keep_the_resident_size_stable():
    x = np.random.default_rng(1).standard_normal(64)
    a = x.reshape(8, 8)
    code = zu.ConvolutionalCode([[5, 7]])
    metrics = np.random.default_rng(2).standard_normal((4, 16))
    w = zu.Wavelet2D("9/7", 2, (8, 8))
    gen = zu.Generator(1)

    def one_round():
        zu.dwt(x, "9/7", 3)
        zu.idwt2(zu.dwt2(a, "5/3", 2), "5/3", 2)
        w.forward(a)
        zu.entropy(np.abs(x))
        zu.histogram([1, 2, 3], 4)
        code.decode(metrics)
        code.encode(np.ones(8, dtype=np.uint8))
        zu.format("$.2f", x[:4])
        zu.parse_vec("[1 2 3]")
        gen.randn(16)
        try:
            zu.parse_vec("[1 2x]")
        except ValueError:
            pass
        try:  # the error leaves the matrix reader in the middle of a row
            zu.parse_mat("[1 2; 3 4x]")
        except ValueError:
            pass
        try:
            w.forward(x)  # wrong dimensions
        except ValueError:
            pass
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            code.encode_symbols([7])

    for _ in range(2000):
        one_round()
    before = resident_bytes()
    for _ in range(100000 // 10):
        for _ in range(10):
            zu.dwt(x, "9/7", 3)
        one_round()
    grown = resident_bytes() - before
    # 110000 rounds of calls: a leak of even 16 bytes per round would show
    # as 1.7 MB; allocator noise stays well below that.
    assert grown < 1_000_000, f"resident size grew by {grown} bytes"
