"""libzu from Python: lifting wavelets, channel coding, source statistics,
random streams and the library's text notation, on numpy arrays.

Every function takes and returns numpy arrays; the numbers are exactly those
of the C library. Input the library refuses raises ValueError (or TypeError
for values of the wrong kind) with the library's message; warnings the
library gives arrive as zu.LibraryWarning through the warnings module.
"""
from ._version import __version__  # noqa: F401
from ._zu import *  # noqa: F401,F403
from ._zu import LibraryWarning, NULL_INDEX  # noqa: F401
from ._zu import _check_file_to_write
from ._coefficients import _layout
from ._coefficients import array_to_coeffs, coeffs_to_array, wavedec, wavedec2, waverec, waverec2  # noqa: F401

import numpy as _np

__all__ = [name for name in dir() if not name.startswith("_")] + ["subbands", "subbands2", "write_bits"]


def write_bits(path, bits):
    """Writes the lowest bit of each value (as the library's writer does),
    packed 8 to a byte, the first bit in the
    most significant bit, the unused low bits of the last byte 0: the format
    zu.read_bits reads. (The C writer also reports on standard output; this
    one writes the same bytes quietly.)"""
    b = _np.asarray(bits)
    if b.ndim != 1 or b.dtype.kind not in "biu":
        raise TypeError("zu.write_bits: bits must be a 1-D array of integers or booleans")
    _check_file_to_write(path)  # a FIFO or a device is refused, without waiting
    with open(path, "wb") as f:
        f.write(_np.packbits((b & 1).astype(_np.uint8)).tobytes())


def subbands(c, levels):
    """Cuts a 1D transform (zu.dwt layout) into views: [approximation,
    details of the coarsest level, ..., details of the finest level]."""
    return [c[s] for (s,) in _layout((len(c),), levels)]


def subbands2(c, levels):
    """Cuts a 2D transform (zu.dwt2 layout) into views: [low_low, then for
    each level from the coarsest to the finest the tuple (high_low, low_high,
    high_high)] (high_low: high-pass along the rows, top right)."""
    low, *details = _layout(_np.shape(c), levels)
    # the layout lists each level in a coefficient list's order, whose first
    # band (cH) is the library's low_high
    return [c[low]] + [(c[high_low], c[low_high], c[high_high]) for low_high, high_low, high_high in details]


# Last, once every public name is here: the compiled functions wrapped so
# that they pickle, show signatures and give short TypeErrors (zu/_exports.py).
from . import _exports, _zu

_exports.export(globals(), _zu)
