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


def wavedec(x, wavelet, level=None, axis=-1):
    """1-D multilevel decomposition as a list [cA_n, cD_n, ..., cD_1].

    x        array of real numbers: the signals run along `axis`, every
             other axis is a batch (as in zu.dwt)
    wavelet  "5/3" or "9/7"
    level    number of levels; None means zu.dwt_max_level of the signals'
             length
    axis     the signals' axis, default -1

    The bands are those of zu.dwt(x, wavelet, level, axis=axis), with cD in
    PyWavelets' sign (negated). Each level keeps ceil(n / 2) approximation
    and floor(n / 2) detail samples of its n. More levels than
    zu.dwt_max_level are warned of (zu.LibraryWarning) and still given: the
    extra ones are empty detail bands after a one-sample cA_n.
    """
    x = _np.asarray(x)
    side = _np.moveaxis(x, axis, -1).shape[-1:] if x.ndim else ()  # a bad axis raises numpy's AxisError
    levels, useful = _levels(level, side, 1, "zu.wavedec")
    c = _np.moveaxis(dwt(x, wavelet, min(levels, useful), axis=axis), axis, -1)
    slices = _layout(c.shape[-1:], levels)
    back = [_moved_back(c[(Ellipsis, *slices[0])], (axis,))]
    return back + [_moved_back(-c[(Ellipsis, *s)], (axis,)) for s in slices[1:]]


def wavedec2(a, wavelet, level=None, axes=(-2, -1)):
    """2-D multilevel decomposition as a list
    [cA_n, (cH_n, cV_n, cD_n), ..., (cH_1, cV_1, cD_1)].

    a        array of real numbers: pictures over `axes`, every other axis a
             batch (as in zu.dwt2)
    wavelet  "5/3" or "9/7"
    level    number of levels; None means zu.dwt_max_level of a picture's
             shape
    axes     the pictures' (height axis, width axis), default (-2, -1)

    The bands are those of zu.dwt2(a, wavelet, level, axes=axes), in
    PyWavelets' order and signs: cH = -low_high, cV = -high_low,
    cD = high_high. Each level keeps ceil of half of each side in cA and the
    floor in the details, so a side of one sample stays one sample and its
    detail bands are empty. More levels than zu.dwt_max_level are warned of
    (zu.LibraryWarning) and still given, as empty bands after a 1 x 1 cA_n.
    """
    a = _np.asarray(a)
    axes = _pair(axes, "zu.wavedec2")
    side = _np.moveaxis(a, axes, (-2, -1)).shape[-2:] if a.ndim >= 2 else a.shape
    levels, useful = _levels(level, side, 2, "zu.wavedec2")
    c = _np.moveaxis(dwt2(a, wavelet, min(levels, useful), axes=axes), axes, (-2, -1))
    slices = _layout(c.shape[-2:], levels)

    def band(s, negated=False):
        b = c[(Ellipsis, *s)]
        return _moved_back(-b if negated else b, axes)

    return [band(slices[0])] + [(band(h, True), band(v, True), band(d)) for h, v, d in slices[1:]]


def waverec(coeffs, wavelet, axis=-1):
    """Inverse of zu.wavedec: the signals from [cA_n, cD_n, ..., cD_1],
    along `axis` (default -1; the other axes are a batch, the same in every
    band).

    The bands may be arrays of any real dtype (converted to float64); their
    lengths must be those zu.wavedec gives (each cD_j as long as the
    approximation it follows or one shorter), or ValueError says which band
    does not fit.
    """
    arr, _ = _assemble(coeffs, 1, "zu.waverec", (axis,))
    return idwt(_np.moveaxis(arr, -1, axis), wavelet, _useful(len(coeffs) - 1, arr.shape[-1:]), axis=axis)


def waverec2(coeffs, wavelet, axes=(-2, -1)):
    """Inverse of zu.wavedec2: the pictures from
    [cA_n, (cH_n, cV_n, cD_n), ..., (cH_1, cV_1, cD_1)], over `axes`
    (default (-2, -1); the other axes are a batch, the same in every band).

    The bands may be arrays of any real dtype (converted to float64); their
    shapes must be those zu.wavedec2 gives, or ValueError says which band
    does not fit.
    """
    axes = _pair(axes, "zu.waverec2")
    arr, _ = _assemble(coeffs, 2, "zu.waverec2", axes)
    return idwt2(_np.moveaxis(arr, (-2, -1), axes), wavelet, _useful(len(coeffs) - 1, arr.shape[-2:]), axes=axes)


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
    axes may only be None or the last axes, the ones the list is along; the
    list is of one signal or one picture (not a batch).
    """
    ndim = _ndim_of(coeffs, "zu.coeffs_to_array")
    if _np.ndim(coeffs[0]) > 2:
        raise ValueError(f"zu.coeffs_to_array: takes the list of one signal or one picture, not a batch "
                         f"(cA_n of shape {_np.shape(coeffs[0])})")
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
    if _layout(arr.shape, len(coeff_slices) - 1) != list(coeff_slices):
        wrong = f"{fn}: coeff_slices do not describe the library's layout of a {arr.shape} array"
        # the bands they cut say what does not fit, when they can
        try:
            _assemble(ours, ndim, fn, flip=False)
        except ValueError as e:
            raise ValueError(f"{wrong} ({e})") from None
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


def _pair(axes, fn):
    try:
        pair = tuple(operator.index(k) for k in axes)
    except TypeError:
        pair = ()
    if len(pair) != 2:
        raise TypeError(f"{fn}: axes must be two integers (height axis, width axis), not {axes!r}")
    return pair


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


def _assemble(coeffs, ndim, fn, axes=None, flip=True):
    """The library's array of a coefficient list, with the transformed axes
    last (the list's signs undone when flip), and the slices of its bands
    over those axes, after checking that the bands fit together: each
    level's approximation has ceil of half of every side of the level's
    input and its details the floor. axes are where the transformed axes
    are in the bands (the last ones when None); all other axes are a batch,
    the same in every band."""
    _ndim_of(coeffs, fn)  # a non-empty list
    if not all(isinstance(level, (tuple, list)) if ndim == 2 else not isinstance(level, tuple)
               for level in coeffs[1:]):
        want = "[cA_n, cD_n, ..., cD_1]" if ndim == 1 else "[cA_n, (cH_n, cV_n, cD_n), ...]"
        raise ValueError(f"{fn}: coeffs must be a list {want}")
    levels = len(coeffs) - 1

    def moved(band, name):
        return _last_axes(_real(band, name, fn), axes or tuple(range(-ndim, 0)), name, fn)

    ca = moved(coeffs[0], f"cA_{levels}")
    if axes is None and ca.ndim != ndim:
        raise ValueError(f"{fn}: cA_{levels} must be {ndim}-D, not of shape {ca.shape}")
    batch, size = ca.shape[:-ndim], ca.shape[-ndim:]
    placed = [ca]
    for depth, details in enumerate(coeffs[1:]):
        j = levels - depth
        if ndim == 1:
            (d,) = _checked(fn, batch, size, [(f"cD_{j}", moved(details, f"cD_{j}"), (0,))])
            placed.append(-d if flip else d)
            size = (size[0] + d.shape[-1],)
            continue
        if not isinstance(details, (list, tuple)) or len(details) != 3:
            raise ValueError(f"{fn}: level {j} must be a tuple (cH_{j}, cV_{j}, cD_{j})")
        # cH is as wide as the approximation, cV as high; cD is as high as
        # cH and as wide as cV.
        h, v, d = _checked(fn, batch, size, [(f"{name}_{j}", moved(band, f"{name}_{j}"), halved)
                                             for name, band, halved in zip(("cH", "cV", "cD"), details,
                                                                           ((0,), (1,), (0, 1)))])
        if d.shape[-2:] != (h.shape[-2], v.shape[-1]):
            raise ValueError(f"{fn}: cD_{j} has shape {d.shape[-2:]}; with cH_{j} of shape {h.shape[-2:]} and "
                             f"cV_{j} of shape {v.shape[-2:]} it must be {(h.shape[-2], v.shape[-1])}")
        placed.append((-h, -v, d) if flip else (h, v, d))
        size = (size[0] + d.shape[-2], size[1] + d.shape[-1])
    slices = _layout(size, levels)
    arr = _np.empty(batch + size)
    for s, band in zip(slices, placed):
        for t, b in ((s, band),) if not isinstance(band, tuple) else zip(s, band):
            arr[(Ellipsis, *t)] = b
    return arr, slices


def _layout(shape, levels):
    """The slices of the bands of a transform of this shape (the library's
    layout), in the order of a coefficient list."""
    sizes = [tuple(shape)]
    for _ in range(levels):
        sizes.append(tuple((n + 1) // 2 for n in sizes[-1]))
    slices = [tuple(slice(0, n) for n in sizes[-1])]
    for outer, inner in zip(reversed(sizes[:-1]), reversed(sizes[1:])):
        if len(shape) == 1:
            slices.append((slice(inner[0], outer[0]),))
        else:
            (h, w), (hc, wc) = outer, inner
            slices.append(((slice(hc, h), slice(0, wc)), (slice(0, hc), slice(wc, w)), (slice(hc, h), slice(wc, w))))
    return slices


def _last_axes(band, axes, name, fn):
    """band with the transformed axes moved last."""
    if band.ndim < len(axes):
        raise ValueError(f"{fn}: {name} must be at least {len(axes)}-D, not of shape {band.shape}")
    return _np.moveaxis(band, axes, tuple(range(-len(axes), 0)))


def _moved_back(band, axes):
    """A fresh C-contiguous copy of band, its last axes moved to `axes`."""
    return _np.moveaxis(band, tuple(range(-len(axes), 0)), axes).copy(order="C")


def _checked(fn, batch, size, bands):
    """Checks each (name, band, halved axes) against the approximation's
    shape: the halved axes one sample shorter or as long, the others as
    long, and the batch axes the approximation's."""
    for name, b, halved in bands:
        if b.shape[:-len(size)] != batch:
            raise ValueError(f"{fn}: {name} has shape {b.shape}, whose batch {b.shape[:-len(size)]} is not "
                             f"cA_n's {batch}")
        for axis, (n, m) in enumerate(zip(b.shape[-len(size):], size)):
            allowed = (m, m - 1) if axis in halved and m > 0 else (m,)
            if n not in allowed:
                side = "length" if len(size) == 1 else ("height", "width")[axis]
                need = " or ".join(str(k) for k in allowed)
                raise ValueError(f"{fn}: {name} has shape {b.shape[-len(size):]}, but after an approximation of "
                                 f"shape {tuple(size)} its {side} must be {need}")
    return [b for _, b, _ in bands]
