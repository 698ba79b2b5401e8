# Batches: zu.dwt / zu.idwt along any axis and zu.dwt2 / zu.idwt2 over any
# two axes of an array of any rank, spread over threads. The truth is the
# loop over the slices, each through a prepared zu.Wavelet / zu.Wavelet2D
# (their own path through the binding and the library) and through the
# one-slice call; every slice must match both bit for bit, whatever the
# layout of the input and the number of workers.
import os
import subprocess
import sys
import warnings

import numpy as np
import pytest

import zu


def loop_1d(x, wavelet, levels, axis, forward):
    """The transform of every line of x along axis, one line at a time."""
    lines = np.moveaxis(np.asarray(x, dtype=float), axis, -1)
    prepared = zu.Wavelet(wavelet, levels, lines.shape[-1])
    out = np.empty(lines.shape)
    for index in np.ndindex(lines.shape[:-1]):
        line = np.ascontiguousarray(lines[index])
        one = zu.dwt(line, wavelet, levels) if forward else zu.idwt(line, wavelet, levels)
        out[index] = prepared.forward(line) if forward else prepared.inverse(line)
        assert np.array_equal(out[index], one)
    return np.moveaxis(out, -1, axis)


def loop_2d(a, wavelet, levels, axes, forward):
    """The transform of every picture of a over axes (height, width), one at a time."""
    pictures = np.moveaxis(np.asarray(a, dtype=float), axes, (-2, -1))
    prepared = zu.Wavelet2D(wavelet, levels, pictures.shape[-2:])
    out = np.empty(pictures.shape)
    for index in np.ndindex(pictures.shape[:-2]):
        picture = np.ascontiguousarray(pictures[index])
        one = zu.dwt2(picture, wavelet, levels) if forward else zu.idwt2(picture, wavelet, levels)
        out[index] = prepared.forward(picture) if forward else prepared.inverse(picture)
        assert np.array_equal(out[index], one)
    return np.moveaxis(out, (-2, -1), axes)


def sample(shape, dtype, layout, seed=11):
    """An input of the shape, dtype and memory layout: C order, Fortran order,
    or a view that steps over every other element of a larger array and runs
    backwards along the last axis."""
    rng = np.random.default_rng(seed)
    if layout == "strided":
        big = rng.uniform(-100, 100, tuple(2 * s for s in shape)).astype(dtype)
        a = big[tuple(slice(None, None, 2) for _ in shape)][..., ::-1]
        assert not a.flags.c_contiguous and a.shape == tuple(shape)
        return a
    a = rng.uniform(-100, 100, shape).astype(dtype)
    return np.asfortranarray(a) if layout == "F" else a


# shape, axis, wavelet, levels, dtype, layout
CASES_1D = [
    ((7, 33), -1, "9/7", 3, np.float64, "C"),
    ((33, 7), 0, "5/3", 2, np.float64, "C"),
    ((3, 4, 17), 1, "9/7", 2, np.float32, "C"),
    ((3, 4, 17), -3, "5/3", 1, np.int16, "F"),
    ((5, 2, 64), -1, "9/7", 6, np.float64, "F"),
    ((6, 9, 10), 2, "9/7", 2, np.float64, "strided"),
    ((6, 9, 10), -2, "5/3", 3, np.int32, "strided"),
    ((40,), 0, "9/7", 3, np.float64, "C"),
    ((4, 1), -1, "9/7", 0, np.float64, "C"),   # one-sample signals, no level
]

# shape, axes, wavelet, levels, dtype, layout
CASES_2D = [
    ((6, 19, 12), (-2, -1), "9/7", 3, np.float64, "C"),
    ((19, 12), (0, 1), "5/3", 2, np.float64, "C"),
    ((3, 2, 9, 10), (-2, -1), "9/7", 2, np.float32, "C"),
    ((9, 4, 10), (0, 2), "9/7", 2, np.float64, "C"),
    ((9, 4, 10), (2, 0), "5/3", 3, np.float64, "C"),    # height along the last axis
    ((16, 16, 5), (0, 1), "9/7", 4, np.uint8, "C"),     # channels last
    ((5, 16, 13), (-1, -2), "9/7", 3, np.float64, "F"),
    ((5, 16, 13), (-2, -1), "5/3", 2, np.float64, "F"),
    ((4, 11, 14), (1, 2), "9/7", 3, np.float64, "strided"),
    ((2, 3, 1, 7), (-2, -1), "9/7", 2, np.float64, "C"),   # pictures one row high
]


# per rank of a slice: the forward and inverse calls, the name of their axis
# argument, the slice-by-slice truth and the tolerance of the round trip
TRANSFORMS = {
    1: (zu.dwt, zu.idwt, "axis", loop_1d, 1e-10),
    2: (zu.dwt2, zu.idwt2, "axes", loop_2d, 1e-9),
}


@pytest.mark.parametrize(
    "rank,shape,axes,wavelet,levels,dtype,layout",
    [(1, *case) for case in CASES_1D] + [(2, *case) for case in CASES_2D],
)
def test_a_batch_is_the_loop_of_one_slice_calls(rank, shape, axes, wavelet, levels, dtype, layout):
    forward, inverse, axes_name, loop, atol = TRANSFORMS[rank]
    x = sample(shape, dtype, layout)
    keep = x.copy()
    c = forward(x, wavelet, levels, **{axes_name: axes})
    assert c.shape == x.shape and c.dtype == np.float64 and c.flags.c_contiguous
    assert np.array_equal(c, loop(x, wavelet, levels, axes, True))
    back = inverse(c, wavelet, levels, **{axes_name: axes})
    assert np.array_equal(back, loop(c, wavelet, levels, axes, False))
    assert np.allclose(back, x, rtol=0, atol=atol)
    assert np.array_equal(x, keep)


def peak_bytes_of(call):
    """The most memory numpy held at once during call (its arrays are traced)."""
    import tracemalloc

    tracemalloc.start()
    try:
        tracemalloc.reset_peak()
        before = tracemalloc.get_traced_memory()[0]
        call()
        return tracemalloc.get_traced_memory()[1] - before
    finally:
        tracemalloc.stop()


@pytest.mark.parametrize("run,shape", [(zu.dwt2, (8, 128, 128)), (zu.dwt, (16, 8192))])
def test_the_common_stack_is_read_where_it_lies_and_other_layouts_are_copied_once(run, shape):
    a = sample(shape, np.float64, "C")
    mib = a.nbytes / 2**20
    # C order with the default axes: the result is the only new array.
    assert peak_bytes_of(lambda: run(a, "9/7", 3)) / 2**20 < 1.2 * mib
    # Fortran order, or another dtype: one converted copy beside the result.
    for other in (np.asfortranarray(a), a.astype(np.float32)):
        assert 1.8 * mib < peak_bytes_of(lambda: run(other, "9/7", 3)) / 2**20 < 2.5 * mib
    assert np.array_equal(run(a.tolist(), "9/7", 3), run(a, "9/7", 3))


@pytest.mark.parametrize("workers", [1, 2, 3, None, -1, 64])
def test_every_number_of_workers_gives_the_same_bits(workers):
    # More slices than workers, unevenly shared, and (64) more workers than slices.
    a = sample((23, 21, 18), np.float64, "C", seed=5)
    x = sample((37, 300), np.float64, "C", seed=6)
    c2, c1 = loop_2d(a, "9/7", 3, (-2, -1), True), loop_1d(x, "9/7", 5, -1, True)
    assert np.array_equal(zu.dwt2(a, "9/7", 3, workers=workers), c2)
    assert np.array_equal(zu.idwt2(c2, "9/7", 3, workers=workers), loop_2d(c2, "9/7", 3, (-2, -1), False))
    assert np.array_equal(zu.dwt(x, "9/7", 5, workers=workers), c1)
    assert np.array_equal(zu.idwt(c1, "9/7", 5, workers=workers), loop_1d(c1, "9/7", 5, -1, False))
    assert np.array_equal(zu.dwt(x.T, "9/7", 5, axis=0, workers=workers), c1.T)


@pytest.mark.parametrize("shape", [(0, 8, 8), (3, 0, 8), (3, 8, 0), (0,), (4, 0)])
def test_empty_batches_give_empty_results_of_their_shape(shape):
    a = np.zeros(shape)
    run = zu.dwt2 if len(shape) == 3 else zu.dwt
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", zu.LibraryWarning)  # levels of an empty side change nothing
        assert run(a, "9/7", 1).shape == shape


def test_useless_levels_are_warned_of_once_per_call_on_the_transformed_shape():
    with warnings.catch_warnings(record=True) as seen:
        warnings.simplefilter("always")
        zu.dwt2(np.zeros((6, 4, 3)), "9/7", 5, workers=3)
        zu.dwt(np.zeros((3, 6)), "5/3", 4, axis=0, workers=3)
    assert [str(w.message) for w in seen] == [
        "zu.dwt2: 5 levels asked of a (4, 3) array, which has 2 useful ones (zu.dwt_max_level); "
        "the levels past them change nothing",
        "zu.dwt: 4 levels asked of a (3,) array, which has 2 useful ones (zu.dwt_max_level); "
        "the levels past them change nothing",
    ]


@pytest.mark.parametrize("call,error,message", [
    (lambda a: zu.dwt2(a, "9/7", 1, axes=(0, 3)), np.AxisError, r"^zu.dwt2: axis 3 is out of bounds for a 3-D array$"),
    (lambda a: zu.dwt(a, "9/7", 1, axis=-4), np.AxisError, r"^zu.dwt: axis -4 is out of bounds for a 3-D array$"),
    (lambda a: zu.dwt2(a, "9/7", 1, axes=(1, -2)), ValueError, r"^zu.dwt2: axes \(1, -2\) name the same axis twice$"),
    (lambda a: zu.idwt2(a, "9/7", 1, axes=(2, 2)), ValueError, r"^zu.idwt2: axes \(2, 2\) name the same axis twice$"),
    (lambda a: zu.dwt2(a[0, 0], "9/7", 1), ValueError,
     r"^zu.dwt2: expected an array of at least 2 dimensions \(height, width\), got 1-D$"),
    (lambda a: zu.dwt(a[0, 0, 0], "9/7", 1), ValueError, r"^zu.dwt: expected an array of at least 1 dimension, got 0-D$"),
    (lambda a: zu.dwt2(a, "9/7", 1, axes=1), TypeError, r"axes must be two integers"),
    (lambda a: zu.dwt2(a, "9/7", 1, axes=(0, 1, 2)), TypeError, r"axes must be two integers"),
    (lambda a: zu.dwt2(a, "9/7", 1, axes=(0, 1.0)), TypeError, r"axes must be two integers"),
    (lambda a: zu.dwt(a, "9/7", 1, workers=0), ValueError, r"^zu.dwt: workers must be a positive count, or -1"),
    (lambda a: zu.dwt2(a, "9/7", 1, workers=-2), ValueError, r"^zu.dwt2: workers must be a positive count"),
    (lambda a: zu.idwt(a, "9/7", 1, workers=2.0), TypeError, r"^zu.idwt: workers must be an integer or None$"),
    (lambda a: zu.dwt2(a, "9/7", 1, workers=True), TypeError, r"workers must be an integer or None"),
    (lambda a: zu.dwt2(a, "haar", 1), ValueError, r'"5/3" or "9/7"'),
    (lambda a: zu.dwt(a.astype(complex), "9/7", 1), TypeError, r"cannot convert an array of complex128"),
])
def test_unsuitable_batches_and_arguments_raise(call, error, message):
    with pytest.raises(error, match=message):
        call(np.zeros((3, 4, 5)))


# Memory the workers' work storage needs and cannot get: the child caps its
# address space so that the input and the result fit and the work buffer of
# a 2048 x 2048 picture (64 MiB) does not, in each worker alike; the library
# refuses it on the worker's thread, and the call raises MemoryError with the
# library's reason, then works again once the pictures are small.
REFUSED_IN_A_WORKER = """
import resource
import numpy as np
import zu

a = np.ones((3, 2048, 2048))
zu.dwt2(a[:, :64, :64], "9/7", 2, workers=3)  # threads and small blocks made before the cap
with open("/proc/self/statm") as f:
    have = int(f.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (have + a.nbytes + (40 << 20),) * 2)
for workers in (3, 1):
    try:
        zu.dwt2(a, "9/7", 2, workers=workers)
        print("accepted")
    except MemoryError as e:
        print("MemoryError", e)
print(np.array_equal(zu.dwt2(a[:, :64, :64], "9/7", 2, workers=3)[2], zu.dwt2(np.ones((64, 64)), "9/7", 2)))
"""


def test_memory_a_worker_cannot_get_is_raised_in_the_caller_as_memory_error():
    env = dict(os.environ, MALLOC_ARENA_MAX="1")  # no arena per thread eating the capped address space
    r = subprocess.run([sys.executable, "-W", "ignore", "-c", REFUSED_IN_A_WORKER], capture_output=True, text=True,
                       env=env, timeout=120)
    assert r.returncode == 0, f"exit status {r.returncode}: {r.stderr[-2000:]}"
    lines = r.stdout.splitlines()
    assert len(lines) == 3 and lines[2] == "True", r.stdout
    for line in lines[:2]:
        assert line.startswith("MemoryError out of memory: "), r.stdout


def batch_in_a_child(a):
    c = zu.dwt2(a, "9/7", 3, workers=3)
    return c, len(os.listdir("/proc/self/task"))


def test_a_child_made_by_fork_runs_batches_on_threads_of_its_own():
    # The parent's worker threads are not in the child: it makes its own
    # (rather than counting on threads that are gone, or on a lock one of
    # them may have held).
    import multiprocessing

    a = sample((6, 20, 20), np.float64, "C")
    expected = zu.dwt2(a, "9/7", 3, workers=3)
    with multiprocessing.get_context("fork").Pool(1) as pool:
        c, threads = pool.apply_async(batch_in_a_child, (a,)).get(timeout=60)
    assert np.array_equal(c, expected)
    assert threads >= 3


def test_batches_called_from_several_threads_at_once_share_the_workers_and_keep_their_bits():
    import threading

    stacks = [sample((9, 24, 20), np.float64, "C", seed=s) for s in range(4)]
    expected = [loop_2d(a, "9/7", 3, (-2, -1), True) for a in stacks]
    wrong = []

    def caller(i):
        for _ in range(20):
            if not np.array_equal(zu.dwt2(stacks[i], "9/7", 3, workers=4), expected[i]):
                wrong.append(i)

    threads = [threading.Thread(target=caller, args=(i,)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert wrong == []


def test_results_above_the_librarys_cached_block_size_are_ordinary_arrays_of_their_own():
    # Results over 32 MiB live in library blocks that are kept for the next
    # result of the size: each must still be a writable array of its own,
    # right after another of the same size went back.
    a = sample((17, 512, 513), np.float64, "C")
    expected = loop_2d(a, "9/7", 4, (-2, -1), True)
    first = zu.dwt2(a, "9/7", 4)
    assert first.nbytes > 32 << 20 and np.array_equal(first, expected)
    del first
    second, third = zu.dwt2(a, "9/7", 4, workers=2), zu.dwt2(a, "9/7", 4)
    assert np.array_equal(second, expected) and np.array_equal(third, expected)
    second[:] = 0
    assert np.array_equal(third, expected) and second.flags.writeable and second.flags.c_contiguous
    assert np.allclose(zu.idwt2(third, "9/7", 4), a, rtol=0, atol=1e-9)
    x = sample((5 << 20,), np.float64, "C")
    assert np.array_equal(zu.dwt(x, "5/3", 3), zu.Wavelet("5/3", 3, x.size).forward(x))
