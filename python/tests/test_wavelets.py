# Wavelets against PyWavelets, whose bior4.4 and bior2.2 filters are the 9/7
# and 5/3 pairs. The library extends signals by whole-sample symmetry, which
# is PyWavelets' "reflect" mode; its outputs are longer (they keep the
# boundary coefficients), and the library's coefficient k is PyWavelets'
# coefficient k + 2 (9/7) or k + 1 (5/3). The low bands agree, the high bands
# have the opposite sign. The library's lifting constants carry 9 to 10
# digits (5/3: scale 1.41421), so agreement is to that precision, not to the
# last bit. Deeper levels are compared level by level on the library's own
# low band: PyWavelets' multi-level "reflect" outputs keep growing at the
# boundaries, so their coarse grids are no longer aligned with a transform of
# the signal's own length.
import threading
import warnings

import numpy as np
import pytest
import pywt

import zu

PEERS = {"9/7": ("bior4.4", 2, 1e-7), "5/3": ("bior2.2", 1, 2e-5)}


def peer_level(x, wavelet):
    name, off, _ = PEERS[wavelet]
    a, d = pywt.dwt(x, name, mode="reflect")
    h = (len(x) + 1) // 2
    return a[off:off + h], -d[off:off + len(x) // 2]


def peer_level2(a, wavelet):
    name, off, _ = PEERS[wavelet]
    ll, (ch, cv, cd) = pywt.dwt2(a, name, mode="reflect")
    hc, wc = (a.shape[0] + 1) // 2, (a.shape[1] + 1) // 2
    hf, wf = a.shape[0] // 2, a.shape[1] // 2
    # PyWavelets' horizontal detail is high-pass down the columns: the
    # library's low_high; its vertical detail is the library's high_low.
    return (ll[off:off + hc, off:off + wc], -cv[off:off + hc, off:off + wf],
            -ch[off:off + hf, off:off + wc], cd[off:off + hf, off:off + wf])


@pytest.mark.parametrize("wavelet", ["9/7", "5/3"])
@pytest.mark.parametrize("n", [64, 67, 24, 9])
def test_every_level_of_1d_matches_pywavelets(wavelet, n):
    tol = PEERS[wavelet][2]
    x = np.random.default_rng(n).standard_normal(n) * 100
    levels = 3
    bands = zu.subbands(zu.dwt(x, wavelet, levels), levels)
    low = x
    for j in range(levels):
        a, d = peer_level(low, wavelet)
        assert np.allclose(bands[levels - j], d, rtol=0, atol=tol * 100 * (1 + np.abs(d).max()))
        # the library's own low band of this level feeds the next one
        low = zu.dwt(low, wavelet, 1)[: (len(low) + 1) // 2]
        assert np.allclose(low, a, rtol=0, atol=tol * 100 * (1 + np.abs(a).max()))
    assert np.array_equal(bands[0], low)


@pytest.mark.parametrize("wavelet", ["9/7", "5/3"])
@pytest.mark.parametrize("shape", [(64, 48), (67, 45), (33, 80)])
def test_every_level_of_2d_matches_pywavelets(wavelet, shape):
    tol = PEERS[wavelet][2]
    a = np.random.default_rng(shape[0]).uniform(0, 255, shape)
    levels = 3
    bands = zu.subbands2(zu.dwt2(a, wavelet, levels), levels)
    low = a
    for j in range(levels):
        ll, hl, lh, hh = peer_level2(low, wavelet)
        ours = bands[levels - j]
        for mine, ref in zip(ours, (hl, lh, hh)):
            assert mine.shape == ref.shape
            assert np.allclose(mine, ref, rtol=0, atol=tol * 255 * 4)
        h, w = low.shape
        low = zu.dwt2(low, wavelet, 1)[: (h + 1) // 2, : (w + 1) // 2]
        assert np.allclose(low, ll, rtol=0, atol=tol * 255 * 4)
    assert np.array_equal(bands[0], low)


def test_subband_energies_match_pywavelets_on_a_picture(source_dir):
    # A real picture: the energy of each one-level band agrees with the peer's
    # central part, so the scaling of both bands is the peer's.
    img = zu.read_pgm(source_dir / "data" / "test.pgm")
    ours = zu.subbands2(zu.dwt2(img, "9/7", 1), 1)
    ll, hl, lh, hh = peer_level2(img, "9/7")
    for mine, ref in zip([ours[0], *ours[1]], (ll, hl, lh, hh)):
        assert np.sum(mine**2) == pytest.approx(np.sum(ref**2), rel=1e-6)


CASES = [(wavelet, shape, levels) for wavelet in ("5/3", "9/7")
         for shape, levels in [((1, 1), 3), ((2, 3), 2), ((5, 7), 9), ((64, 64), 5), ((37, 29), 4), ((1, 40), 3)]]


@pytest.mark.parametrize("wavelet,shape,levels", CASES)
@pytest.mark.filterwarnings("ignore:.*useful ones:zu.LibraryWarning")
def test_round_trips(wavelet, shape, levels):
    a = np.random.default_rng(7).standard_normal(shape)
    assert np.allclose(zu.idwt2(zu.dwt2(a, wavelet, levels), wavelet, levels), a, atol=1e-10)
    x = a.ravel()
    assert np.allclose(zu.idwt(zu.dwt(x, wavelet, levels), wavelet, levels), x, atol=1e-10)


@pytest.mark.parametrize("shape", [(1,), (2,), (8,), (9,), (1000,), (1, 1), (1, 40), (2, 8), (37, 29), (64, 3)])
def test_the_max_level_is_where_more_levels_stop_changing_anything(shape):
    # Found by brute force: the first level count whose result the next one
    # repeats; and asking for more is warned of, with the same result.
    a = np.random.default_rng(3).standard_normal(shape)
    run = zu.dwt if len(shape) == 1 else zu.dwt2
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", zu.LibraryWarning)
        stop = next(k for k in range(40) if np.array_equal(run(a, "9/7", k), run(a, "9/7", k + 1)))
    assert zu.dwt_max_level(shape) == stop
    if len(shape) == 1:
        assert zu.dwt_max_level(shape[0]) == stop
    with warnings.catch_warnings():
        warnings.simplefilter("error", zu.LibraryWarning)
        run(a, "9/7", stop)
    with pytest.warns(zu.LibraryWarning, match=f"{stop + 1} levels asked of a .*{stop} useful"):
        assert np.array_equal(run(a, "9/7", stop + 1), run(a, "9/7", stop) if stop else a)


def test_results_keep_the_input_shape_dtype_and_leave_the_input_alone():
    a = np.random.default_rng(3).standard_normal((20, 12))
    keep = a.copy()
    c = zu.dwt2(a, "9/7", 2)
    assert c.dtype == np.float64 and c.shape == a.shape and c.flags.c_contiguous
    assert np.array_equal(a, keep)


def test_prepared_objects_give_the_one_shot_numbers_bit_for_bit():
    rng = np.random.default_rng(4)
    w2 = zu.Wavelet2D("9/7", 4, (48, 40))
    w1 = zu.Wavelet("5/3", 3, 100)
    assert (w2.shape, w2.levels, w2.wavelet, w1.length) == ((48, 40), 4, "9/7", 100)
    for _ in range(3):
        a = rng.standard_normal((48, 40))
        assert np.array_equal(w2.forward(a), zu.dwt2(a, "9/7", 4))
        assert np.array_equal(w2.inverse(a), zu.idwt2(a, "9/7", 4))
        x = rng.standard_normal(100)
        assert np.array_equal(w1.forward(x), zu.dwt(x, "5/3", 3))
        assert np.array_equal(w1.inverse(x), zu.idwt(x, "5/3", 3))


def test_out_arrays_and_the_in_place_2d_transform():
    a = np.random.default_rng(5).standard_normal((32, 24))
    w = zu.Wavelet2D("9/7", 3, a.shape)
    expected = zu.dwt2(a, "9/7", 3)
    out = np.empty_like(a)
    assert w.forward(a, out=out) is out and np.array_equal(out, expected)
    b = a.copy()
    w.forward(b, out=b)
    assert np.array_equal(b, expected)
    w.inverse(b, out=b)
    assert np.allclose(b, a, atol=1e-10)
    x = a[0].copy()
    w1 = zu.Wavelet("9/7", 2, 24)
    with pytest.raises(ValueError, match="overlap"):
        w1.forward(x, out=x)
    with pytest.raises(TypeError):
        w.forward(a, out=np.empty((24, 32)).T)  # not C-contiguous
    with pytest.raises(ValueError, match="shape"):
        w.forward(a, out=np.empty((32, 25)))


def test_sizes_other_than_the_prepared_one_are_refused_in_numpys_order():
    with pytest.raises(ValueError, match=r"^zu.Wavelet.forward: 9 samples for a wavelet prepared for 8$"):
        zu.Wavelet("5/3", 2, 8).forward(np.zeros(9))
    with pytest.raises(ValueError, match=r"^zu.Wavelet2D.inverse: a \(8, 7\) array for a wavelet prepared for \(9, 7\)$"):
        zu.Wavelet2D("9/7", 2, (9, 7)).inverse(np.zeros((8, 7)))
    # the transposed shape has the same number of elements and is refused too
    with pytest.raises(ValueError, match=r"a \(7, 9\) array for a wavelet prepared for \(9, 7\)"):
        zu.Wavelet2D("9/7", 2, (9, 7)).forward(np.zeros((7, 9)))


@pytest.mark.parametrize("bad,error", [
    (np.zeros(8, dtype=complex), TypeError),
    (np.array(["a", "b"]), TypeError),
    (5.0, ValueError),               # 0-D
])
def test_unsuitable_inputs_raise(bad, error):
    with pytest.raises(error):
        zu.dwt(bad, "9/7", 1)


def test_inputs_numpy_can_convert_without_loss_are_converted_once():
    x = np.arange(32)
    expected = zu.dwt(x.astype(float), "9/7", 2)
    assert np.array_equal(zu.dwt(x, "9/7", 2), expected)
    assert np.array_equal(zu.dwt(list(x), "9/7", 2), expected)
    assert np.array_equal(zu.dwt(x.astype(np.float32), "9/7", 2), expected)
    strided = np.zeros(64)
    strided[::2] = x
    assert np.array_equal(zu.dwt(strided[::2], "9/7", 2), expected)
    with pytest.raises(ValueError, match='"5/3" or "9/7"'):
        zu.dwt(x, "haar", 1)


@pytest.mark.parametrize("wavelet", ["5/3", "9/7"])
def test_separable_transform_is_the_1d_transform_along_rows_then_columns(wavelet):
    a = np.random.default_rng(8).standard_normal((12, 19))
    rows = np.array([zu.dwt(r, wavelet, 2) for r in a])
    expected = np.array([zu.dwt(col, wavelet, 2) for col in rows.T]).T
    c = zu.dwt2_separable(a, wavelet, 2)
    assert np.array_equal(c, expected)
    assert np.allclose(zu.idwt2_separable(c, wavelet, 2), a, atol=1e-10)


def shared_objects():
    """(object, per-thread inputs, call): prepared objects that threads share,
    with inputs above the size from which the transforms run without the
    interpreter lock (2^14 elements), and the convolutional code, whose
    decoder always does."""
    rng = np.random.default_rng(11)
    images = [rng.standard_normal((160, 128)) for _ in range(8)]
    signals = [rng.standard_normal(20000) for _ in range(8)]
    # an object prepared for no shape sizes itself for every call
    shapes = [rng.standard_normal((130 + 3 * i, 129 - 2 * i)) for i in range(8)]
    code = zu.ConvolutionalCode([[91, 121]])
    metrics = [rng.standard_normal((4, 3000)) for _ in range(8)]
    return [
        (zu.Wavelet2D("9/7", 4, (160, 128)), images, lambda w, a: w.forward(a)),
        (zu.Wavelet2D("5/3", 3, (160, 128)), images, lambda w, a: w.inverse(a)),
        (zu.Wavelet2D("9/7", 3, (0, 0)), shapes, lambda w, a: w.forward(a)),
        (zu.Wavelet("9/7", 6, 20000), signals, lambda w, x: w.forward(x)),
        (zu.Wavelet("5/3", 4, 20000), signals, lambda w, x: w.inverse(x)),
        (code, metrics, lambda c, m: c.decode(m)),
    ]


@pytest.mark.parametrize("case", range(len(shared_objects())))
def test_a_prepared_object_shared_by_threads_gives_the_results_of_serial_calls(case):
    obj, inputs, call = shared_objects()[case]
    expected = [call(obj, x) for x in inputs]
    together = threading.Barrier(len(inputs))
    wrong = []

    def worker(i):
        together.wait()
        for _ in range(25):
            try:
                if not np.array_equal(call(obj, inputs[i]), expected[i]):
                    wrong.append("a different result")
            except Exception as e:  # another call's size seen by this one
                wrong.append(str(e))

    threads = [threading.Thread(target=worker, args=(i,)) for i in range(len(inputs))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert wrong == [], f"{len(wrong)} of {25 * len(inputs)} calls went wrong, first: {wrong[0]}"
