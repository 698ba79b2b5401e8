#!/usr/bin/python3
"""numpy peer of bench_parse: np.fromstring(text, sep=' ') on the numbers
that bench_parse printed with the library's printer (written to DIR)."""
import os
import sys
import time
import warnings

import numpy as np

directory = sys.argv[1]
warnings.simplefilter("ignore", DeprecationWarning)
for name, label in (("vec_f.txt", "$f, 10^6 numbers"), ("vec_17g.txt", "$.17g, 10^6 numbers")):
    with open(os.path.join(directory, name)) as f:
        text = f.read()
    # CPU time, as Google Benchmark's bytes_per_second on the C++ side, so
    # that a loaded machine skews both alike; wall time shown beside it.
    cpu = wall = float("inf")
    for _ in range(5):
        c0, t0 = time.process_time(), time.perf_counter()
        a = np.fromstring(text, sep=" ")
        cpu = min(cpu, time.process_time() - c0)
        wall = min(wall, time.perf_counter() - t0)
    assert a.size == 1000000, a.size
    print(f"numpy np.fromstring  {label:22s} cpu {cpu * 1e3:7.1f} ms  {len(text) / cpu / 2**20:7.1f} MiB/s"
          f"   (wall {wall * 1e3:7.1f} ms)")
