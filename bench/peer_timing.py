"""Timing shared by the peer scripts: process CPU time per call, best of
several runs, like the CPU column of the benchmark programs."""
import time
import timeit


def best_ms(fn, repeat=7):
    """Milliseconds per call of fn: enough calls per run to last 0.2 s, the
    fastest of `repeat` runs."""
    number = 1
    while timeit.timeit(fn, number=number, timer=time.process_time) < 0.2:
        number *= 2
    times = timeit.repeat(fn, number=number, repeat=repeat, timer=time.process_time)
    return min(times) / number * 1e3
