"""Coefficient lists in the order and signs PyWavelets users know, on top of
the library's one-array layout.

A 1-D list is [cA_n, cD_n, ..., cD_1]; a 2-D list is
[cA_n, (cH_n, cV_n, cD_n), ..., (cH_1, cV_1, cD_1)], where cH is high-pass
down the columns (the library's low_high band, bottom left), cV high-pass
along the rows (high_low, top right) and cD both (high_high). The library's
high-pass filter has the opposite sign to PyWavelets', so a band that went
through it once (cD in 1-D, cH and cV) is negated on the way into a list and
back on the way out; cD in 2-D went through it twice and keeps its sign.
Every band of a list is a fresh C-contiguous float64 array of its own.
"""
import operator
import warnings

import numpy as _np

from ._zu import LibraryWarning, dwt, dwt2, dwt_max_level, idwt, idwt2


def wavedec(x, wavelet, level=None):
    """1-D multilevel decomposition as a list [cA_n, cD_n, ..., cD_1].

    x        1-D array of real numbers
    wavelet  "5/3" or "9/7"
    level    number of levels; None means zu.dwt_max_level(len(x))

    The bands are those of zu.dwt(x, wavelet, level), cut by zu.subbands,
    with cD in PyWavelets' sign (negated). Each level keeps ceil(n / 2)
    approximation and floor(n / 2) detail samples of its n. More levels
    than zu.dwt_max_level are warned of (zu.LibraryWarning) and still
    given: the extra ones are empty detail bands after a one-sample cA_n.
    """
    from . import subbands  # defined in the package itself

    x = _np.asarray(x)
    levels, useful = _levels(level, x.shape, 1, "zu.wavedec")
    bands = subbands(dwt(x, wavelet, min(levels, useful)), levels)
    return [bands[0].copy()] + [-d for d in bands[1:]]


def wavedec2(a, wavelet, level=None):
    """2-D multilevel decomposition as a list
    [cA_n, (cH_n, cV_n, cD_n), ..., (cH_1, cV_1, cD_1)].

    a        2-D array (height, width) of real numbers
    wavelet  "5/3" or "9/7"
    level    number of levels; None means zu.dwt_max_level(a.shape)

    The bands are those of zu.dwt2(a, wavelet, level), cut by zu.subbands2,
    in PyWavelets' order and signs: cH = -low_high, cV = -high_low,
    cD = high_high. Each level keeps ceil of half of each side in cA and the
    floor in the details, so a side of one sample stays one sample and its
    detail bands are empty. More levels than zu.dwt_max_level are warned of
    (zu.LibraryWarning) and still given, as empty bands after a 1 x 1 cA_n.
    """
    from . import subbands2  # defined in the package itself

    a = _np.asarray(a)
    levels, useful = _levels(level, a.shape, 2, "zu.wavedec2")
    bands = subbands2(dwt2(a, wavelet, min(levels, useful)), levels)
    return [bands[0].copy()] + [(-low_high, -high_low, high_high.copy())
                                for high_low, low_high, high_high in bands[1:]]


def waverec(coeffs, wavelet):
    """Inverse of zu.wavedec: the signal from [cA_n, cD_n, ..., cD_1].

    The bands may be arrays of any real dtype (converted to float64); their
    lengths must be those zu.wavedec gives (each cD_j as long as the
    approximation it follows or one shorter), or ValueError says which band
    does not fit.
    """
    arr, _ = _assemble(coeffs, 1, "zu.waverec")
    return idwt(arr, wavelet, _useful(len(coeffs) - 1, arr.shape))


def waverec2(coeffs, wavelet):
    """Inverse of zu.wavedec2: the 2-D array from
    [cA_n, (cH_n, cV_n, cD_n), ..., (cH_1, cV_1, cD_1)].

    The bands may be arrays of any real dtype (converted to float64); their
    shapes must be those zu.wavedec2 gives, or ValueError says which band
    does not fit.
    """
    arr, _ = _assemble(coeffs, 2, "zu.waverec2")
    return idwt2(arr, wavelet, _useful(len(coeffs) - 1, arr.shape))


def coeffs_to_array(coeffs, padding=0, axes=None):
    """A list of zu.wavedec or zu.wavedec2 as the library's one array:
    returns (arr, coeff_slices).

    arr is exactly what zu.dwt / zu.dwt2 give for the same signal, in the
    library's signs (the list's sign changes are undone, so arr[s] is -cH
    for cH's slices s), and zu.idwt / zu.idwt2 invert it. coeff_slices has
    the list's shape: a tuple of slice objects for cA_n, then for each level
    the slices of cD_j (1-D) or a tuple of those of (cH_j, cV_j, cD_j).

    The layout is the library's, not PyWavelets' (which puts cA_n and the
    bands of each level in a padded square): the bands tile the array with
    no gaps, so `padding` is accepted for the same call but never used.
    axes may only be None or the last axes, the ones the list is along.
    """
    ndim = _ndim_of(coeffs, "zu.coeffs_to_array")
    last_axes = {1: [(-1,), (0,)], 2: [(-2, -1), (0, 1)]}[ndim]
    if axes is not None and tuple(_np.atleast_1d(axes).tolist()) not in last_axes:
        raise ValueError(f"zu.coeffs_to_array: the list is along the last {ndim} axes, not axes={axes!r}")
    return _assemble(coeffs, ndim, "zu.coeffs_to_array")


def array_to_coeffs(arr, coeff_slices, output_format="wavedec2"):
    """Inverse of zu.coeffs_to_array: the list of zu.wavedec
    (output_format="wavedec", a 1-D arr) or zu.wavedec2 ("wavedec2", a 2-D
    arr) from the library's one array (zu.dwt / zu.dwt2 output) and the
    slices that zu.coeffs_to_array gave for it.

    The bands are copies in PyWavelets' signs. Slices that do not describe
    the library's layout of arr's shape raise ValueError.
    """
    fn = "zu.array_to_coeffs"
    ndim = {"wavedec": 1, "wavedec2": 2}.get(output_format)
    if ndim is None:
        raise ValueError(f'{fn}: output_format must be "wavedec" or "wavedec2", not {output_format!r}')
    arr = _real(arr, "arr", fn)
    if arr.ndim != ndim:
        raise ValueError(f"{fn}: output_format={output_format!r} needs a {ndim}-D array, not one of shape {arr.shape}")
    if not _slices_of_a_list(coeff_slices, ndim):
        raise ValueError(f"{fn}: coeff_slices must be those zu.coeffs_to_array gave: a list of a tuple of "
                         f"{ndim} slices for cA_n, then " + ("one such tuple for each cD_j" if ndim == 1 else
                                                             "a tuple of three for each (cH_j, cV_j, cD_j)"))
    ours = [arr[coeff_slices[0]]] + [arr[s] if ndim == 1 else tuple(arr[t] for t in s) for s in coeff_slices[1:]]
    wrong = f"{fn}: coeff_slices do not describe the library's layout of a {arr.shape} array"
    try:
        whole, slices = _assemble(ours, ndim, fn, flip=False)
    except ValueError as e:
        raise ValueError(f"{wrong} ({e})") from None
    if whole.shape != arr.shape or slices != list(coeff_slices):
        raise ValueError(wrong)
    if ndim == 1:
        return [ours[0].copy()] + [-d for d in ours[1:]]
    return [ours[0].copy()] + [(-h, -v, d.copy()) for h, v, d in ours[1:]]


def _levels(level, shape, ndim, fn):
    """The levels asked (the useful ones when None) and the useful ones; more
    asked than useful is said once, here, and the transform runs the useful
    ones (the same result), so it does not say it again."""
    if len(shape) != ndim:
        raise ValueError(f"{fn}: expected a {ndim}-D array, got {len(shape)}-D")
    useful = dwt_max_level(shape)
    if level is None:
        return useful, useful
    try:
        levels = operator.index(level)
    except TypeError:
        raise TypeError(f"{fn}: level must be an integer or None, not {type(level).__name__}") from None
    if levels < 0:
        raise ValueError(f"{fn}: level must not be negative, not {levels}")
    if levels > useful:
        warnings.warn(f"{fn}: {levels} levels asked of a {tuple(shape)} array, which has {useful} useful ones "
                      f"(zu.dwt_max_level); the levels past them are empty bands", LibraryWarning, stacklevel=3)
    return levels, useful


def _useful(levels, shape):
    # A list may carry empty levels past the useful ones; the inverse of
    # those is nothing, and asking the transform for them would warn again.
    return min(levels, dwt_max_level(shape))


def _real(band, name, fn):
    """band as a float64 array, refusing what is not real numbers."""
    if band is None:
        raise TypeError(f"{fn}: {name} is None; give zeros of its shape (numpy.zeros_like) instead")
    b = _np.asarray(band)
    if b.dtype.kind not in "biuf":
        raise TypeError(f"{fn}: {name} must be an array of real numbers, not of dtype {b.dtype}")
    return b.astype(_np.float64, copy=False)


def _ndim_of(coeffs, fn):
    """1 for a list of zu.wavedec, 2 for one of zu.wavedec2."""
    if not isinstance(coeffs, (list, tuple)) or len(coeffs) == 0:
        raise TypeError(f"{fn}: coeffs must be a non-empty list [cA_n, ...], not {type(coeffs).__name__}")
    return 2 if _np.ndim(coeffs[0]) == 2 else 1


def _slices_of_a_list(slices, ndim):
    """Whether slices has the shape of coeffs_to_array's coeff_slices."""
    def band(s):
        return isinstance(s, tuple) and len(s) == ndim and all(isinstance(k, slice) for k in s)

    def level(s):
        return band(s) if ndim == 1 else isinstance(s, tuple) and len(s) == 3 and all(band(t) for t in s)

    return isinstance(slices, (list, tuple)) and len(slices) > 0 and band(slices[0]) and all(
        level(s) for s in slices[1:])


def _assemble(coeffs, ndim, fn, flip=True):
    """The library's one array of a coefficient list (the list's signs undone
    when flip) and the slices of its bands, after checking that the bands
    fit together: each level's approximation has ceil of half of every side
    of the level's input and its details the floor."""
    if _ndim_of(coeffs, fn) != ndim:
        want = "[cA_n, cD_n, ..., cD_1]" if ndim == 1 else "[cA_n, (cH_n, cV_n, cD_n), ...]"
        raise ValueError(f"{fn}: coeffs must be a list {want}")
    levels = len(coeffs) - 1
    ca = _real(coeffs[0], f"cA_{levels}", fn)
    if ca.ndim != ndim:
        raise ValueError(f"{fn}: cA_{levels} must be {ndim}-D, not of shape {ca.shape}")
    slices = [tuple(slice(0, n) for n in ca.shape)]
    placed = [(slices[0], ca)]
    size = ca.shape  # the approximation each level's details join
    for depth, details in enumerate(coeffs[1:]):
        j = levels - depth
        if ndim == 1:
            (d,) = _checked(fn, size, [(f"cD_{j}", details, (0,))])
            (a,) = size
            placed.append(((slice(a, a + len(d)),), -d if flip else d))
            slices.append((slice(a, a + len(d)),))
            size = (a + len(d),)
            continue
        if not isinstance(details, (list, tuple)) or len(details) != 3:
            raise ValueError(f"{fn}: level {j} must be a tuple (cH_{j}, cV_{j}, cD_{j})")
        # cH is as wide as the approximation, cV as high; cD is as high as
        # cH and as wide as cV.
        h, v, d = _checked(fn, size, [(f"cH_{j}", details[0], (0,)), (f"cV_{j}", details[1], (1,)),
                                      (f"cD_{j}", details[2], (0, 1))])
        if d.shape != (h.shape[0], v.shape[1]):
            raise ValueError(f"{fn}: cD_{j} has shape {d.shape}; with cH_{j} of shape {h.shape} and cV_{j} "
                             f"of shape {v.shape} it must be {(h.shape[0], v.shape[1])}")
        hc, wc = size
        hf, wf = d.shape
        for s, band in [((slice(hc, hc + hf), slice(0, wc)), -h if flip else h),
                        ((slice(0, hc), slice(wc, wc + wf)), -v if flip else v),
                        ((slice(hc, hc + hf), slice(wc, wc + wf)), d)]:
            placed.append((s, band))
        slices.append(tuple(s for s, _ in placed[-3:]))
        size = (hc + hf, wc + wf)
    arr = _np.empty(size)
    for s, band in placed:
        arr[s] = band
    return arr, slices


def _checked(fn, size, bands):
    """Converts each (name, band, halved axes) and checks its shape against
    the approximation's: the halved axes one sample shorter or as long, the
    others as long."""
    out = []
    for name, band, halved in bands:
        b = _real(band, name, fn)
        if b.ndim != len(size):
            raise ValueError(f"{fn}: {name} must be {len(size)}-D, not of shape {b.shape}")
        for axis, (n, m) in enumerate(zip(b.shape, size)):
            allowed = (m, m - 1) if axis in halved and m > 0 else (m,)
            if n not in allowed:
                side = "length" if len(size) == 1 else ("height", "width")[axis]
                need = " or ".join(str(k) for k in allowed)
                raise ValueError(f"{fn}: {name} has shape {b.shape}, but after an approximation of shape "
                                 f"{tuple(size)} its {side} must be {need}")
        out.append(b)
    return out
