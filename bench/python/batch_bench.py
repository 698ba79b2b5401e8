"""Batches on every core: 256 pictures of 512 x 512, the 9/7 wavelet, 5 levels,
forward and inverse, through zu.dwt2 / zu.idwt2 on one thread (workers=1),
on every core (the default) and, as the peer, a loop of PyWavelets'
wavedec2 / waverec2 ('bior4.4', mode 'symmetric') over the same pictures.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/batch_bench.py [--pictures N] [--repeats R]

Each figure is the best of R runs (the machine may be shared; the
PyWavelets loop, which takes seconds, of half as many). The pictures are
made here from a fixed seed.
"""
import argparse
import os
import time

import numpy as np

import zu


def best_time(run, repeats):
    best = float("inf")
    for _ in range(repeats):
        t0 = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - t0)
    return best


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--pictures", type=int, default=256)
    p.add_argument("--size", type=int, default=512)
    p.add_argument("--levels", type=int, default=5)
    p.add_argument("--repeats", type=int, default=5)
    p.add_argument("--peer-pictures", type=int, default=0,
                   help="pictures the PyWavelets loop is timed on, scaled to --pictures (default: all)")
    args = p.parse_args()
    n, s, levels = args.pictures, args.size, args.levels
    cores = len(os.sched_getaffinity(0))
    pictures = np.random.default_rng(2027).uniform(0, 255, (n, s, s))
    # The first batch of the size touches fresh pages for its result; later
    # ones reuse the blocks the library kept (docs/python.md, Batches).
    t0 = time.perf_counter()
    coefficients = zu.dwt2(pictures, "9/7", levels)
    first = time.perf_counter() - t0

    rows = []
    for name, forward in (("forward", True), ("inverse", False)):
        data = pictures if forward else coefficients
        run = zu.dwt2 if forward else zu.idwt2
        one = best_time(lambda: run(data, "9/7", levels, workers=1), args.repeats)
        every = best_time(lambda: run(data, "9/7", levels), args.repeats)
        rows.append((name, one, every))

    peer = None
    try:
        import pywt
    except ImportError:
        pywt = None
    if pywt is not None:
        k = min(n, args.peer_pictures or n)
        lists = [pywt.wavedec2(a, "bior4.4", mode="symmetric", level=levels) for a in pictures[:k]]
        f = best_time(lambda: [pywt.wavedec2(a, "bior4.4", mode="symmetric", level=levels) for a in pictures[:k]],
                      max(1, args.repeats // 2)) * n / k
        i = best_time(lambda: [pywt.waverec2(c, "bior4.4", mode="symmetric") for c in lists],
                      max(1, args.repeats // 2)) * n / k
        peer = {"forward": f, "inverse": i}

    print(f"{n} pictures of {s} x {s}, 9/7, {levels} levels; {cores} cores; best of {args.repeats}")
    print(f"{'':8s} {'workers=1':>11s} {'every core':>11s} {'speed-up':>9s} {'/ cores':>8s}"
          + (f" {'PyWavelets':>11s} {'x PyWavelets':>13s}" if peer else ""))
    for name, one, every in rows:
        line = f"{name:8s} {one:10.3f}s {every:10.3f}s {one / every:8.2f}x {one / every / cores:8.2f}"
        if peer:
            line += f" {peer[name]:10.3f}s {peer[name] / every:12.1f}x"
        print(line)
    print(f"(the first forward batch on every core, on fresh pages: {first:.3f}s)")
    if peer and args.peer_pictures and args.peer_pictures < n:
        print(f"(the PyWavelets loop timed on {args.peer_pictures} pictures and scaled to {n})")


if __name__ == "__main__":
    main()
