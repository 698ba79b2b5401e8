# Random streams against the C library: a C program built with the tests
# prints the words and variates of zu_seed(s) in this run.
import math
import subprocess
import sys
import threading

import numpy as np
import pytest
import scipy.stats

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


# The exact laws. Each check is a z-score under the claimed law with a fixed
# seed; 2^26 normal variates see the 6.6 % excess beyond the tail's start of
# a ziggurat whose base block is too wide at 8 sd (the C tests show it on a
# sampler with that fault), and a 1 % error in P(|x| > 2) at 18 sd.
LARGEST_Z = 5.0
THRESHOLDS = [0.5, 1.0, 2.0, 3.0, 3.5, 3.654152885361009, 4.0, 4.5]


def normal_law_z_scores(draw, chunks=16, chunk=1 << 22):
    n = chunks * chunk
    beyond = np.zeros(len(THRESHOLDS))
    moments = np.zeros(4)
    for _ in range(chunks):
        x = draw(chunk)
        a = np.abs(x)
        beyond += [np.count_nonzero(a > t) for t in THRESHOLDS]
        x2 = x * x
        moments += [x.sum(), x2.sum(), (x2 * x).sum(), (x2 * x2).sum()]
    z = {}
    for t, count in zip(THRESHOLDS, beyond):
        p = math.erfc(t / math.sqrt(2))
        z["P(|x| > %g)" % t] = (count - n * p) / math.sqrt(n * p * (1 - p))
    m = moments / n
    # Variances of the moments' sample means from E x^2 = 1, E x^4 = 3,
    # E x^6 = 15, E x^8 = 105.
    z["mean"] = m[0] / math.sqrt(1 / n)
    z["E x^2"] = (m[1] - 1) / math.sqrt(2 / n)
    z["E x^3"] = m[2] / math.sqrt(15 / n)
    z["E x^4"] = (m[3] - 3) / math.sqrt(96 / n)
    return z


def test_normal_variates_follow_the_normal_law():
    zu.seed(20270104)
    z = normal_law_z_scores(zu.randn)
    assert max(abs(v) for v in z.values()) < LARGEST_Z, z
    g = zu.Generator(991)
    z = normal_law_z_scores(g.randn)
    assert max(abs(v) for v in z.values()) < LARGEST_Z, z


def test_uniform_variates_fill_equal_cells_equally():
    cells, n = 4096, 1 << 24
    zu.seed(424242)
    u = zu.rand(n)
    assert u.min() >= 0 and u.max() < 1
    counts = np.bincount((u * cells).astype(np.int64), minlength=cells)
    pairs = np.bincount((u[0::2] * 64).astype(np.int64) * 64 + (u[1::2] * 64).astype(np.int64), minlength=cells)
    for c in (counts, pairs):
        assert scipy.stats.chisquare(c).pvalue > 1e-6


@pytest.mark.parametrize("seed", [5489, 1, 0, 2024])
def test_normal_variates_equal_an_independent_transcription(source_dir, seed):
    # tests/random/ziggurat_reference.py: MT19937 and the ziggurat written
    # out in Python, from the construction rule and nothing of the library.
    sys.path.insert(0, str(source_dir / "tests" / "random"))
    try:
        import ziggurat_reference
    finally:
        sys.path.pop(0)
    ref = ziggurat_reference.Normal(seed)
    expected = np.array([ref.draw() for _ in range(3000)])
    zu.seed(seed)
    assert np.array_equal(zu.randn(3000), expected)
    assert np.array_equal(zu.Generator(seed).randn(3000), expected)
