# Coefficient lists: the library's bands in PyWavelets' order and signs.
# The truth is the library's one-array layout (cut by hand for one case, by
# zu.subbands for the table) and, for one level, PyWavelets itself.
import warnings

import numpy as np
import pytest
import pywt

import zu
from test_wavelets import PEERS

LIST_CASES = [(wavelet, shape, levels) for wavelet in ("5/3", "9/7")
              for shape, levels in [((64, 48), 1), ((67, 45), 2), ((33, 80), 3), ((5, 7), 2), ((1, 40), 4),
                                    ((40, 1), 4), ((16, 16), 4), ((37, 29), None)]]


def flat(coeffs):
    """Every band of a list, in its order."""
    return [coeffs[0]] + [b for level in coeffs[1:] for b in (level if isinstance(level, tuple) else (level,))]


def same_bits(a, b):
    return a.shape == b.shape and a.dtype == b.dtype and a.tobytes() == b.tobytes()


def test_a_2d_list_cut_by_hand():
    # (5, 7) halves to (3, 4), then to (2, 2): the bands sit where the
    # library puts them, cH and cV negated, cD not.
    a = np.random.default_rng(1).standard_normal((5, 7))
    c = zu.dwt2(a, "9/7", 2)
    expected = [c[:2, :2], -c[2:3, :2], -c[:2, 2:4], c[2:3, 2:4], -c[3:5, :4], -c[:3, 4:7], c[3:5, 4:7]]
    got = zu.wavedec2(a, "9/7", 2)
    assert [type(level) for level in got] == [np.ndarray, tuple, tuple]
    assert all(same_bits(g, e) for g, e in zip(flat(got), expected, strict=True))


def test_a_1d_list_cut_by_hand():
    x = np.random.default_rng(2).standard_normal(11)  # 11 -> 6 -> 3
    c = zu.dwt(x, "5/3", 2)
    got = zu.wavedec(x, "5/3", 2)
    assert all(same_bits(g, e) for g, e in zip(got, [c[:3], -c[3:6], -c[6:11]], strict=True))


@pytest.mark.parametrize("wavelet,shape,levels", LIST_CASES)
def test_lists_are_the_librarys_bands_in_pywavelets_order_and_signs(wavelet, shape, levels):
    a = np.random.default_rng(shape[0]).uniform(0, 255, shape)
    n = zu.dwt_max_level(shape) if levels is None else levels
    bands = zu.subbands2(zu.dwt2(a, wavelet, n), n)
    expected = [bands[0]] + [b for hl, lh, hh in bands[1:] for b in (-lh, -hl, hh)]
    got = zu.wavedec2(a, wavelet, levels)
    assert len(got) == n + 1
    assert all(same_bits(g, e) for g, e in zip(flat(got), expected, strict=True))
    x = a.ravel()
    n = zu.dwt_max_level(x.size) if levels is None else levels
    bands = zu.subbands(zu.dwt(x, wavelet, n), n)
    got = zu.wavedec(x, wavelet, levels)
    assert all(same_bits(g, e) for g, e in zip(got, [bands[0]] + [-d for d in bands[1:]], strict=True))


def test_every_band_is_an_array_of_its_own():
    # Thresholding one band in place must not touch another or the input.
    a = np.random.default_rng(3).standard_normal((20, 13))
    for coeffs in (zu.wavedec2(a, "9/7", 3), zu.wavedec(a.ravel(), "9/7", 3)):
        bands = flat(coeffs)
        assert all(b.flags.c_contiguous and b.dtype == np.float64 for b in bands)
        assert not any(np.shares_memory(p, q) for i, p in enumerate(bands) for q in bands[i + 1:] + [a])


@pytest.mark.parametrize("wavelet", ["9/7", "5/3"])
@pytest.mark.parametrize("shape", [(64, 48), (67, 45), (33, 80)])
def test_one_level_is_pywavelets_central_part_in_its_order_and_signs(wavelet, shape):
    name, off, tol = PEERS[wavelet]
    a = np.random.default_rng(shape[1]).uniform(0, 255, shape)
    hc, wc, hf, wf = (shape[0] + 1) // 2, (shape[1] + 1) // 2, shape[0] // 2, shape[1] // 2
    ours = flat(zu.wavedec2(a, wavelet, 1))
    for peer in (pywt.dwt2(a, name, mode="reflect"), pywt.wavedec2(a, name, mode="reflect", level=1)):
        ca, (ch, cv, cd) = peer
        central = [ca[off:off + hc, off:off + wc], ch[off:off + hf, off:off + wc],
                   cv[off:off + hc, off:off + wf], cd[off:off + hf, off:off + wf]]
        for mine, ref in zip(ours, central, strict=True):
            assert mine.shape == ref.shape
            assert np.allclose(mine, ref, rtol=0, atol=tol * 255 * 4)
    x = a[0]
    mine_a, mine_d = zu.wavedec(x, wavelet, 1)
    for ref_a, ref_d in (pywt.dwt(x, name, mode="reflect"), pywt.wavedec(x, name, mode="reflect", level=1)):
        assert np.allclose(mine_a, ref_a[off:off + wc], rtol=0, atol=tol * 255 * 4)
        assert np.allclose(mine_d, ref_d[off:off + wf], rtol=0, atol=tol * 255 * 4)


ROUND_TRIP_SHAPES = [(1, 1), (1, 2), (2, 1), (2, 3), (3, 3), (5, 7), (1, 40), (40, 1), (16, 16), (37, 29),
                     (64, 3), (100, 127), (0, 5)]


@pytest.mark.parametrize("wavelet", ["5/3", "9/7"])
@pytest.mark.filterwarnings("ignore:.*useful ones:zu.LibraryWarning")
def test_round_trips_give_the_input_back_at_every_size(wavelet):
    rng = np.random.default_rng(4)
    for scale in (1.0, 1e6, 1e-6):
        for n in [*range(0, 70), 1000, 1025]:
            x = rng.standard_normal(n) * scale
            for levels in (None, 1, zu.dwt_max_level(n) + 2):
                y = zu.waverec(zu.wavedec(x, wavelet, levels), wavelet)
                assert y.shape == x.shape
                assert np.max(np.abs(y - x), initial=0) <= 1e-12 * np.max(np.abs(x), initial=0)
        for shape in ROUND_TRIP_SHAPES:
            a = rng.standard_normal(shape) * scale
            for levels in (None, 1, 2, zu.dwt_max_level(shape) + 2):
                b = zu.waverec2(zu.wavedec2(a, wavelet, levels), wavelet)
                assert b.shape == a.shape
                assert np.max(np.abs(b - a), initial=0) <= 1e-12 * np.max(np.abs(a), initial=0)


def test_the_inverses_take_bands_of_any_real_dtype():
    a = np.random.default_rng(5).uniform(-50, 50, (19, 22))
    coeffs = zu.wavedec2(a, "9/7", 3)
    for dtype in (np.float32, np.int16, np.int64, np.uint8, np.bool_):
        cast = [coeffs[0].astype(dtype)] + [tuple(b.astype(dtype) for b in level) for level in coeffs[1:]]
        as_float = [cast[0].astype(float)] + [tuple(b.astype(float) for b in level) for level in cast[1:]]
        assert same_bits(zu.waverec2(cast, "9/7"), zu.waverec2(as_float, "9/7"))
        assert same_bits(zu.coeffs_to_array(cast)[0], zu.coeffs_to_array(as_float)[0])
    x = np.arange(21)
    c = zu.wavedec(x, "5/3", 2)
    rounded = [np.rint(b).astype(np.int32).tolist() for b in c]  # lists of ints, as typed in
    assert same_bits(zu.waverec(rounded, "5/3"), zu.waverec([np.array(b, dtype=float) for b in rounded], "5/3"))


@pytest.mark.parametrize("wavelet,shape,levels", LIST_CASES)
@pytest.mark.filterwarnings("ignore:.*useful ones:zu.LibraryWarning")
def test_coeffs_to_array_is_the_transform_and_array_to_coeffs_its_inverse(wavelet, shape, levels):
    a = np.random.default_rng(6).standard_normal(shape)
    for x, decompose, transform, form in ((a, zu.wavedec2, zu.dwt2, "wavedec2"),
                                          (a.ravel(), zu.wavedec, zu.dwt, "wavedec")):
        coeffs = decompose(x, wavelet, levels)
        arr, slices = zu.coeffs_to_array(coeffs)
        assert same_bits(arr, transform(x, wavelet, len(coeffs) - 1))
        back = zu.array_to_coeffs(arr, slices, output_format=form)
        assert all(same_bits(p, q) for p, q in zip(flat(back), flat(coeffs), strict=True))
        # The slices tile the array once, each over its band in the library's sign.
        cover = np.zeros(arr.shape, dtype=int)
        signs = [1] + [s for _ in coeffs[1:] for s in ((-1, -1, 1) if form == "wavedec2" else (-1,))]
        for s, band, sign in zip(_flat_slices(slices, form), flat(coeffs), signs, strict=True):
            assert isinstance(s, tuple) and all(isinstance(k, slice) for k in s)
            assert np.array_equal(arr[s], sign * band)
            cover[s] += 1
        assert np.all(cover == 1)


def _flat_slices(slices, form):
    return [slices[0]] + [s for level in slices[1:] for s in (level if form == "wavedec2" else (level,))]


@pytest.mark.parametrize("run,x", [(zu.wavedec, np.arange(40.0)), (zu.wavedec2, np.ones((5, 40)))])
def test_more_levels_than_useful_warn_once_and_give_empty_bands(run, x):
    useful = zu.dwt_max_level(x.shape)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        at_max = run(x, "9/7", useful)
        by_default = run(x, "9/7")
        assert not caught
        more = run(x, "9/7", useful + 2)
    assert [w.category for w in caught] == [zu.LibraryWarning]
    assert caught[0].filename == __file__  # points at the caller, not at the package
    assert f"{useful + 2} levels asked of a {x.shape} array, which has {useful} useful ones" in str(caught[0].message)
    assert len(more) == useful + 3 and len(at_max) == len(by_default) == useful + 1
    extra = flat(more)[1:1 + 2 * (1 if x.ndim == 1 else 3)]
    assert more[0].size == 1 and all(b.size == 0 for b in extra)
    assert all(same_bits(p, q) for p, q in zip(flat([more[0], *more[3:]]), flat(at_max), strict=True))
    assert all(same_bits(p, q) for p, q in zip(flat(by_default), flat(at_max), strict=True))
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        back = (zu.waverec if x.ndim == 1 else zu.waverec2)(more, "9/7")
        arr, _ = zu.coeffs_to_array(more)
    assert np.allclose(back, x, atol=1e-12) and same_bits(arr, zu.coeffs_to_array(at_max)[0])


def _c1():
    return zu.wavedec(np.arange(20.0), "9/7", 3)  # lengths 3, 2, 5, 10


def _c2():
    # cA (3, 2); level 2: (2, 2) (3, 2) (2, 2); level 1: (5, 4) (5, 3) (5, 3)
    return zu.wavedec2(np.ones((10, 7)), "9/7", 2)


def _c1slices():
    return zu.coeffs_to_array(_c1())[1]


def _swap(coeffs, level, k, band):
    out = list(coeffs)
    triple = list(out[level])
    triple[k] = band
    out[level] = tuple(triple)
    return out


REFUSALS = [
    (lambda: zu.waverec([*_c1()[:2], np.zeros(6), _c1()[3]], "9/7"), ValueError,
     r"zu.waverec: cD_2 has shape \(6,\), but after an approximation of shape \(5,\) its length must be 5 or 4"),
    (lambda: zu.waverec([*_c1()[:3], np.zeros(12)], "9/7"), ValueError, r"cD_1 has shape \(12,\).* must be 10 or 9"),
    (lambda: zu.waverec(_c1()[:1] + [np.zeros((2, 1))] + _c1()[2:], "9/7"), ValueError,
     r"cD_3 has shape \(2, 1\), whose batch \(2,\) is not cA_n's \(\)"),
    (lambda: zu.waverec2(_c2()[:1] + [np.zeros(2)] + _c2()[2:], "9/7"), ValueError, r"coeffs must be a list"),
    (lambda: zu.waverec(_c1()[:3] + [None], "9/7"), TypeError, r"cD_1 is None; give zeros"),
    (lambda: zu.waverec(_c1()[:3] + [np.zeros(10, complex)], "9/7"), TypeError, r"cD_1 must be an array of real"),
    (lambda: zu.waverec(_c2(), "9/7"), ValueError, r"zu.waverec: coeffs must be a list \[cA_n, cD_n"),
    (lambda: zu.waverec(np.zeros(8), "9/7"), TypeError, r"coeffs must be a non-empty list"),
    (lambda: zu.waverec2(_c1(), "9/7"), ValueError, r"zu.waverec2: coeffs must be a list \[cA_n, \(cH_n"),
    (lambda: zu.waverec2(_swap(_c2(), 1, 0, np.zeros((2, 3))), "9/7"), ValueError,
     r"cH_2 has shape \(2, 3\), but after an approximation of shape \(3, 2\) its width must be 2"),
    (lambda: zu.waverec2(_swap(_c2(), 1, 1, np.zeros((2, 2))), "9/7"), ValueError,
     r"cV_2 has shape \(2, 2\), but .* its height must be 3"),
    (lambda: zu.waverec2(_swap(_c2(), 2, 2, np.zeros((4, 3))), "9/7"), ValueError,
     r"cD_1 has shape \(4, 3\); with cH_1 of shape \(5, 4\) and cV_1 of shape \(5, 3\) it must be \(5, 3\)"),
    (lambda: zu.waverec2(_c2()[:2] + [_c2()[2][:2]], "9/7"), ValueError,
     r"level 1 must be a tuple \(cH_1, cV_1, cD_1\)"),
    # PyWavelets' own lists: their bands grow at the boundaries.
    (lambda: zu.waverec2(pywt.wavedec2(np.ones((64, 48)), "bior4.4", mode="reflect", level=2), "9/7"), ValueError,
     r"zu.waverec2: cH_1 has shape \(36, 28\), but after an approximation of shape \(44, 36\) "
     r"its height must be 44 or 43"),
    (lambda: zu.wavedec(np.ones(8), "9/7", -1), ValueError, r"zu.wavedec: level must not be negative"),
    (lambda: zu.wavedec(np.ones(8), "9/7", 2.0), TypeError, r"level must be an integer or None, not float"),
    (lambda: zu.wavedec(np.float64(1), "9/7", 1), ValueError, r"zu.wavedec: expected a 1-D array, got 0-D"),
    (lambda: zu.wavedec(np.ones((2, 8)), "9/7", 1, axis=2), np.AxisError, r"axis 2"),
    (lambda: zu.wavedec2(np.ones((2, 8, 8)), "9/7", 1, axes=1), TypeError, r"axes must be two integers"),
    (lambda: zu.coeffs_to_array(zu.wavedec2(np.ones((2, 8, 8)), "9/7", 1)), ValueError, r"not a batch"),
    (lambda: zu.wavedec2(np.ones(8), "9/7", 1), ValueError, r"zu.wavedec2: expected a 2-D array, got 1-D"),
    (lambda: zu.wavedec2(np.ones((4, 4)), "haar", 1), ValueError, r'"5/3" or "9/7"'),
    (lambda: zu.array_to_coeffs(*zu.coeffs_to_array(_c2()), output_format="wavedecn"), ValueError,
     r'output_format must be "wavedec" or "wavedec2"'),
    (lambda: zu.array_to_coeffs(*zu.coeffs_to_array(_c1())), ValueError,
     r"output_format='wavedec2' needs a 2-D array, not one of shape \(20,\)"),
    (lambda: zu.array_to_coeffs(np.zeros((11, 7)), zu.coeffs_to_array(_c2())[1]), ValueError,
     r"do not describe the library's layout of a \(11, 7\) array"),
    (lambda: zu.array_to_coeffs(np.zeros(20), [_c1slices()[0], _c1slices()[2], _c1slices()[1], _c1slices()[3]],
                                "wavedec"), ValueError,
     r"do not describe the library's layout of a \(20,\) array \(.*cD_3 has shape \(5,\)"),
    (lambda: zu.array_to_coeffs(np.zeros(20), [(slice(0, 3),), 7], "wavedec"), ValueError,
     r"coeff_slices must be those zu.coeffs_to_array gave"),
    (lambda: zu.coeffs_to_array(_c2(), axes=(0,)), ValueError, r"along the last 2 axes, not axes=\(0,\)"),
]


@pytest.mark.parametrize("axes", [(-2, -1), (0, 2), (2, 1)])
def test_batches_along_any_axes_are_the_lists_of_each_picture_or_signal(axes):
    # A stack of three 9 x 14 pictures with the stack's axis where the
    # transformed axes leave it; bands keep that axis in its place.
    rng = np.random.default_rng(9)
    pictures = rng.standard_normal((3, 9, 14))
    dims = [d % 3 for d in axes]
    stack_axis = ({0, 1, 2} - set(dims)).pop()
    stack = np.moveaxis(pictures, (0, 1, 2), (stack_axis, *dims))
    got = zu.wavedec2(stack, "5/3", 2, axes=axes)
    one = [zu.wavedec2(p, "5/3", 2) for p in pictures]
    for k, band in enumerate(flat(got)):
        assert band.flags.c_contiguous
        for i in range(3):
            picture_band = np.moveaxis(band, (stack_axis, *dims), (0, 1, 2))[i]
            assert same_bits(np.ascontiguousarray(picture_band), flat(one[i])[k])
    back = zu.waverec2(got, "5/3", axes=axes)
    assert back.shape == stack.shape and np.allclose(back, stack, rtol=0, atol=1e-12)
    signals = pictures.reshape(3, -1)
    for axis in (0, -1):
        x = signals if axis == -1 else signals.T.copy()
        got = zu.wavedec(x, "9/7", 3, axis=axis)
        for k, band in enumerate(got):
            for i in range(3):
                assert same_bits(np.moveaxis(band, axis, -1)[i].copy(), zu.wavedec(signals[i], "9/7", 3)[k])
        assert np.allclose(zu.waverec(got, "9/7", axis=axis), x, rtol=0, atol=1e-12)


@pytest.mark.parametrize("call,error,message", REFUSALS)
def test_refusals_name_what_is_wrong(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_the_names_are_public():
    names = {"wavedec", "waverec", "wavedec2", "waverec2", "coeffs_to_array", "array_to_coeffs"}
    assert names <= set(zu.__all__)
    arr, slices = zu.coeffs_to_array(_c2(), padding=np.nan, axes=(-2, -1))  # PyWavelets' call, no gaps to pad
    assert not np.isnan(arr).any() and arr.shape == (10, 7)
