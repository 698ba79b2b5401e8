#!/usr/bin/python3
"""The Python package zu against its peers, in one run:

  2D 9/7, 2048 x 2048, 5 levels, forward + inverse, numpy array to numpy
     array: zu.dwt2 + zu.idwt2 (fresh results, as the peer makes) and a
     prepared zu.Wavelet2D writing into arrays it is given, against
     PyWavelets wavedec2 + waverec2 with bior4.4 (mode "reflect", the
     library's borders);
  per-call overhead on a 64-element array: zu calls that do almost no work,
     next to the cost of a Python call of a numpy function of the same size;
  Viterbi decoding of the 64-state code (133, 171 octal) over frames of 10^5
     steps from Python, against bench_coding's BM_zu_viterbi_decode figure
     for the same code and frame length, run from this script.

Times are process CPU time per call, best of several runs (bench/peer_timing.py),
like the CPU column of the benchmark programs.

Usage: PYTHONPATH=<build>/python /usr/bin/python3 bench/python_peer.py [bench_coding]
"""
import json
import os
import subprocess
import sys
import timeit

import numpy as np
import pywt

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peer_timing import best_ms  # noqa: E402

import zu  # noqa: E402


def wavelets():
    img = np.random.default_rng(1).uniform(0, 255, (2048, 2048))

    def ours():
        zu.idwt2(zu.dwt2(img, "9/7", 5), "9/7", 5)

    w = zu.Wavelet2D("9/7", 5, img.shape)
    coeffs, back = np.empty_like(img), np.empty_like(img)

    def ours_prepared():
        w.forward(img, out=coeffs)
        w.inverse(coeffs, out=back)

    def peer():
        pywt.waverec2(pywt.wavedec2(img, "bior4.4", mode="reflect", level=5), "bior4.4", mode="reflect")

    assert np.allclose(zu.idwt2(zu.dwt2(img, "9/7", 5), "9/7", 5), img)
    t_peer = best_ms(peer, 3)
    t_ours = best_ms(ours, 5)
    t_prep = best_ms(ours_prepared, 5)
    print(f"2D 9/7 2048x2048, 5 levels, forward+inverse:")
    print(f"  PyWavelets wavedec2+waverec2 (bior4.4)  {t_peer:9.2f} ms")
    print(f"  zu.dwt2+zu.idwt2                        {t_ours:9.2f} ms   {t_peer / t_ours:5.1f} x faster")
    print(f"  zu.Wavelet2D forward+inverse, out=      {t_prep:9.2f} ms   {t_peer / t_prep:5.1f} x faster")


def overhead():
    x = np.random.default_rng(2).standard_normal(64)
    p = np.abs(x) / np.abs(x).sum()
    out = np.empty(64)
    w = zu.Wavelet("9/7", 1, 64)
    code = zu.ConvolutionalCode([[5, 7]])
    one = np.zeros((4, 1))

    def per_call_us(stmt, number=200000):
        return min(timeit.repeat(stmt, number=number, repeat=5)) / number * 1e6

    print("per-call time on a 64-element array (everything included):")
    rows = [
        ("zu.entropy(p)", lambda: zu.entropy(p)),
        ("zu.Wavelet(9/7,1,64).forward(x, out=out)", lambda: w.forward(x, out=out)),
        ("zu.dwt(x, '9/7', 1) (object + result made)", lambda: zu.dwt(x, "9/7", 1)),
        ("zu.ConvolutionalCode.decode, 1 step", lambda: code.decode(one)),
        ("numpy: x.sum()  (a Python call of numpy)", lambda: x.sum()),
        ("numpy: np.empty(64)", lambda: np.empty(64)),
    ]
    for name, fn in rows:
        print(f"  {name:45s} {per_call_us(fn):6.2f} us")


def viterbi(bench_coding):
    steps = 100000
    rng = np.random.default_rng(3)
    code = zu.ConvolutionalCode([[91, 121]])
    bits = rng.integers(0, 2, steps).astype(np.uint8)
    coded = code.encode(bits).reshape(-1, 2)
    sigma = np.sqrt(1 / (2 * 0.5 * 10 ** 0.3))  # Eb/N0 = 3 dB, rate 1/2
    y = (1 - 2.0 * coded) + sigma * rng.standard_normal(coded.shape)
    signal = np.array([[1 - 2.0 * ((l >> 1) & 1), 1 - 2.0 * (l & 1)] for l in range(4)])
    metrics = np.ascontiguousarray(-((y[None] - signal[:, None]) ** 2).sum(axis=2) / (2 * sigma**2))
    decoded = code.decode(metrics)
    print(f"Viterbi, 64 states, 10^5-step frames (bit errors at 3 dB: {int((decoded != bits).sum())}):")
    if not (bench_coding and os.access(bench_coding, os.X_OK)):
        t_py = best_ms(lambda: code.decode(metrics), 5)
        print(f"  zu.ConvolutionalCode.decode from Python  {t_py:9.2f} ms   {steps / t_py / 1e3:6.2f} Mbit/s")
        print("  (bench_coding not given: build it with make bench and pass its path)")
        return

    # bench_coding times the decoder at every vector level (/0 scalar .. /3
    # AVX-512, skipped where the processor lacks it); Python runs at the
    # widest, so the widest that ran is the C figure.
    def c_ms():
        out = subprocess.run([bench_coding, "--benchmark_filter=^BM_zu_viterbi_decode/[0-9]+$",
                              "--benchmark_format=json", "--benchmark_repetitions=3"],
                             check=True, capture_output=True, text=True).stdout
        runs = [b for b in json.loads(out)["benchmarks"]
                if b.get("run_type") == "iteration" and not b.get("error_occurred")]
        widest = max(b["name"].split("/")[1] for b in runs)
        return min(b["cpu_time"] for b in runs if b["name"].split("/")[1] == widest)  # milliseconds

    # Python and C in turn, the ratio taken pair by pair, so that a drift of
    # the machine's speed moves both sides of a pair alike; the median pair
    # is reported.
    pairs = []
    for _ in range(5):
        t_py = best_ms(lambda: code.decode(metrics), 3)
        t_c = c_ms()
        pairs.append((t_py / t_c, t_py, t_c))
    pairs.sort()
    ratio, t_py, t_c = pairs[len(pairs) // 2]
    print(f"  zu.ConvolutionalCode.decode from Python  {t_py:9.2f} ms   {steps / t_py / 1e3:6.2f} Mbit/s")
    print(f"  bench_coding BM_zu_viterbi_decode (C)   {t_c:9.2f} ms   {steps / t_c / 1e3:6.2f} Mbit/s")
    print(f"  Python / C time, median of 5 pairs       {ratio:9.3f}   (all: {', '.join(f'{p[0]:.3f}' for p in pairs)})")


def main():
    print(f"zu from {os.path.dirname(zu.__file__)}; PyWavelets {pywt.__version__}, numpy {np.__version__}")
    wavelets()
    overhead()
    viterbi(sys.argv[1] if len(sys.argv) > 1 else None)


if __name__ == "__main__":
    main()
