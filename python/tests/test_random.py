# Random streams against the C library: a C program built with the tests
# prints the words and variates of zu_seed(s) in this run.
import subprocess
import threading

import numpy as np
import pytest

import zu


def c_streams(program, seed, n):
    out = subprocess.run([program, str(seed), str(n)], check=True, capture_output=True, text=True).stdout.split()
    words = np.array([int(v) for v in out[:n]], dtype=np.uint32)
    normals = np.array([float(v) for v in out[n:2 * n]])
    uniforms = np.array([float(v) for v in out[2 * n:]])
    return words, normals, uniforms


@pytest.mark.parametrize("seed", [0, 5489, 12345, -1])
def test_process_wide_and_own_generators_give_the_c_librarys_streams(random_stream, seed):
    n = 2000  # several regenerations of the state, ziggurat tails included
    words, normals, uniforms = c_streams(random_stream, seed, n)
    zu.seed(seed)
    assert np.array_equal(zu.random_raw(n), words)
    zu.seed(seed)
    assert np.array_equal(zu.randn(n), normals)
    zu.seed(seed)
    assert np.array_equal(zu.rand(n), uniforms)
    g = zu.Generator(seed)
    assert np.array_equal(g.random_raw(n), words)
    g.seed(seed)
    assert np.array_equal(g.randn(n), normals)
    g.seed(seed)
    assert np.array_equal(g.rand(n), uniforms)


def test_own_generators_do_not_touch_the_process_wide_stream():
    zu.seed(7)
    expected = zu.randn(10)
    zu.seed(7)
    first = zu.randn(5)
    zu.Generator(7).randn(1000)
    assert np.array_equal(np.concatenate([first, zu.randn(5)]), expected)


def test_generators_in_threads_each_keep_their_stream():
    expected = zu.Generator(3).randn(50000)
    results = [None] * 4

    def draw(i):
        results[i] = zu.Generator(3).randn(50000)

    threads = [threading.Thread(target=draw, args=(i,)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(np.array_equal(r, expected) for r in results)


def test_seeds_outside_32_bits_and_negative_counts_are_refused():
    with pytest.raises(ValueError):
        zu.seed(2**32)
    with pytest.raises(ValueError):
        zu.Generator(1).randn(-1)
