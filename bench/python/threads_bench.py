"""Python threads of 1D transforms: the calls of three threads, each running
zu.dwt (9/7, 5 levels) on a signal of its own length, against the calls of
one thread, for lengths from 2^10 to 2^20. A call of more than 2^14 samples
lets go of the interpreter lock, so the three threads' rate approaches three
times one thread's where the work is long enough.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/threads_bench.py [--threads 3] [--repeats 5]

Each figure is the best of the repeats (the machine may be shared).
"""
import argparse
import threading
import time

import numpy as np

import zu


def calls_per_second(call, threads, calls, repeats):
    def work():
        for _ in range(calls):
            call()

    best = float("inf")
    for _ in range(repeats):
        team = [threading.Thread(target=work) for _ in range(threads)]
        t0 = time.perf_counter()
        for t in team:
            t.start()
        for t in team:
            t.join()
        best = min(best, time.perf_counter() - t0)
    return threads * calls / best


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--threads", type=int, default=3)
    p.add_argument("--repeats", type=int, default=5)
    args = p.parse_args()
    print(f"zu.dwt, 9/7, 5 levels: {args.threads} threads against one, best of {args.repeats}")
    print(f"{'length':>8s} {'one thread':>12s} {'rate of ' + str(args.threads) + ' threads':>18s}")
    for e in (10, 12, 13, 14, 16, 18, 20):
        x = np.random.default_rng(e).standard_normal(1 << e)
        calls = max(20, (1 << 22) >> e)
        call = lambda: zu.dwt(x, "9/7", 5)  # noqa: E731
        one = calls_per_second(call, 1, calls, args.repeats)
        many = calls_per_second(call, args.threads, calls, args.repeats)
        print(f"{'2^' + str(e):>8s} {1e6 / one:9.2f} us {many / one:16.2f}x")


if __name__ == "__main__":
    main()
