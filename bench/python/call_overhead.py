#!/usr/bin/python3
"""The cost of the Python functions zu presents in place of the compiled
module's builtins (zu/_exports.py), on calls that do almost no work: each
call through zu.<name> next to the same call of the builtin zu._zu.<name>
(what zu.<name> was before), in one run. Best of several repeats of many
calls, wall time per call.

Usage: PYTHONPATH=<build>/python /usr/bin/python3 bench/python/call_overhead.py
"""
import timeit

import numpy as np

import zu
import zu._zu as compiled

CALLS = 200_000
REPEATS = 9

eight = np.arange(8.0)
generator = zu.Generator(1)


def best_us(statement, names):
    runs = timeit.repeat(statement, globals=names, number=CALLS, repeat=REPEATS)
    return min(runs) / CALLS * 1e6


def main():
    # the builtin under the wrapped method, called as the method was before
    names = {"zu": zu, "compiled": compiled, "eight": eight, "generator": generator,
             "rand": zu.Generator.rand.__wrapped__}
    rows = [
        ("zu.entropy_binary(0.1)", "zu.entropy_binary(0.1)", "compiled.entropy_binary(0.1)"),
        ("zu.dwt(8 samples, '9/7', 1)", "zu.dwt(eight, '9/7', 1)", "compiled.dwt(eight, '9/7', 1)"),
        ("zu.dwt(8 samples, '9/7', levels=1)", "zu.dwt(eight, '9/7', levels=1)", "compiled.dwt(eight, '9/7', levels=1)"),
        ("Generator.rand(1)", "generator.rand(1)", "rand(generator, 1)"),
    ]
    print(f"{'call':38s} {'builtin us':>11s} {'zu us':>8s} {'added us':>9s}")
    for label, wrapped, raw in rows:
        before, after = best_us(raw, names), best_us(wrapped, names)
        print(f"{label:38s} {before:11.3f} {after:8.3f} {after - before:9.3f}")


if __name__ == "__main__":
    main()
