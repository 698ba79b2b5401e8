#!/usr/bin/python3
"""The scale-out recipe of docs/python.md, timed against the loop it replaces.

A corpus of PGM pictures (256 of 512 x 512 by default) is written to a
temporary folder once. Each picture is read, given its 9/7 pyramid of 5
levels, and summarised by a statistic: the entropy, in bits, of the
rounded coefficients of each of its 16 subbands. The same work runs

  loop        one process, picture after picture (in this process, whose
              heap is warm: the best case for the loop);
  pool        a ProcessPoolExecutor with the spawn start method, the
              function sent by reference and the paths mapped in chunks;
  dask        a dask.distributed LocalCluster of worker processes (one
              thread each), the pictures read on the workers, transformed
              and summarised there, and only the statistics gathered: one
              task per picture, then one task per batch of pictures.

Every run's statistics are checked equal to the loop's. The times are wall
time, best of --repeats, after a warm-up that starts the workers (the
start-up is printed apart).

The workers get MALLOC_MMAP_THRESHOLD_=33554432 in their environment, as
the recipe advises: with glibc's defaults a fresh process hands each 2 MiB
array to mmap, or trims it off the heap, and touches fresh pages for every
picture (about 1000 page faults per 512 x 512 picture, three times the
work). --glibc-defaults leaves the workers' environment alone.

Usage: PYTHONPATH=<build>/python /usr/bin/python3 bench/python/scale_out.py
           [--pictures 256] [--size 512] [--workers N (default: the cores)]
           [--repeats 3] [--glibc-defaults]
"""
import argparse
import concurrent.futures
import multiprocessing
import os
import pathlib
import tempfile
import time

import numpy as np

import zu

WAVELET, LEVELS = "9/7", 5


def subband_entropies(path):
    """The recipe's unit of work: one picture from its file to its numbers."""
    pyramid = zu.dwt2(zu.read_pgm(path), WAVELET, LEVELS)
    bands = zu.subbands2(pyramid, LEVELS)
    entropies = []
    for band in [bands[0]] + [b for triple in bands[1:] for b in triple]:
        symbols = np.rint(band).astype(np.int64).ravel()
        symbols -= symbols.min()
        entropies.append(zu.entropy(zu.histogram_normalized(symbols, int(symbols.max()) + 1)))
    return entropies


def write_corpus(folder, count, size):
    rng = np.random.default_rng(2027)
    y, x = np.mgrid[:size, :size]
    paths = []
    for i in range(count):
        fx, fy = rng.uniform(3, 40, 2)
        picture = 128 + 70 * np.sin(x / fx) * np.cos(y / fy) + rng.normal(0, 6, (size, size))
        paths.append(folder / f"picture{i:04d}.pgm")
        zu.write_pgm(paths[-1], np.clip(np.rint(picture), 0, 255))
    return paths


def best_seconds(run, repeats):
    best, result = float("inf"), None
    for _ in range(repeats):
        start = time.perf_counter()
        result = run()
        best = min(best, time.perf_counter() - start)
    return best, result


def batch_entropies(paths):
    return [subband_entropies(p) for p in paths]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--pictures", type=int, default=256)
    parser.add_argument("--size", type=int, default=512)
    parser.add_argument("--workers", type=int, default=os.cpu_count())
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--glibc-defaults", action="store_true", help="leave the workers' malloc settings alone")
    options = parser.parse_args()
    if not options.glibc_defaults:
        os.environ["MALLOC_MMAP_THRESHOLD_"] = str(32 << 20)  # read by the workers' glibc as they start

    import distributed  # dask's; imported only where it is used

    def report(name, seconds, started):
        print(f"{name:24s} {seconds:7.3f} s  {loop_time / seconds:5.1f} times the loop  (start-up {started:.2f} s)")

    with tempfile.TemporaryDirectory() as folder:
        paths = write_corpus(pathlib.Path(folder), options.pictures, options.size)
        print(f"{options.pictures} pictures of {options.size} x {options.size}, {WAVELET} {LEVELS} levels "
              f"+ 16 subband entropies; {options.workers} worker processes of 1 thread; {os.cpu_count()} cores; "
              f"workers' malloc: {'glibc defaults' if options.glibc_defaults else 'MALLOC_MMAP_THRESHOLD_=32 MiB'}; "
              f"load average {os.getloadavg()[0]:.1f} (other processes share the cores)")

        loop_time, expected = best_seconds(lambda: [subband_entropies(p) for p in paths], options.repeats)
        print(f"{'loop':24s} {loop_time:7.3f} s")

        chunk = -(-len(paths) // (2 * options.workers))  # two chunks for each worker
        start = time.perf_counter()
        with concurrent.futures.ProcessPoolExecutor(options.workers, mp_context=multiprocessing.get_context("spawn")) as pool:
            list(pool.map(subband_entropies, paths[: options.workers], chunksize=1))  # the workers start
            started = time.perf_counter() - start
            seconds, got = best_seconds(lambda: list(pool.map(subband_entropies, paths, chunksize=chunk)),
                                        options.repeats)
        assert got == expected, "the pool's statistics differ from the loop's"
        report(f"pool, chunks of {chunk}", seconds, started)

        start = time.perf_counter()
        with distributed.LocalCluster(n_workers=options.workers, processes=True, threads_per_worker=1,
                                      dashboard_address=None) as cluster, distributed.Client(cluster) as client:
            client.gather(client.map(subband_entropies, paths[: options.workers], pure=False))
            started = time.perf_counter() - start
            seconds, got = best_seconds(lambda: client.gather(client.map(subband_entropies, paths, pure=False)),
                                        options.repeats)
            assert got == expected, "the cluster's statistics differ from the loop's"
            report("dask, a task a picture", seconds, started)
            batches = [paths[i: i + chunk] for i in range(0, len(paths), chunk)]
            seconds, got = best_seconds(lambda: client.gather(client.map(batch_entropies, batches, pure=False)),
                                        options.repeats)
            assert [e for batch in got for e in batch] == expected, "the cluster's statistics differ from the loop's"
            report(f"dask, batches of {chunk}", seconds, started)


if __name__ == "__main__":
    main()
