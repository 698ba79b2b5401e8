// The layout of a batch transform's input and result: the transformed axes
// (one for signals, two for pictures) brought to the end of a C-contiguous
// float64 array, every other axis a batch, and the result put back in the
// input's shape.
#pragma once

#include "common.hpp"

namespace zupy {

using Arr = py::array_t<double, py::array::c_style>;

// `in` holds the input with the transformed axes last, in their order
// (height, width); `axes` are the input's transformed axes (0-based), and
// `moved` says that they had to be brought to the end.
struct Batch {
  Arr in;
  int count = 0;
  py::ssize_t axes[2] = {0, 0};
  bool moved = false;
};

// The input x in that layout, with one copy at most: none when it already
// is (a float64 C-contiguous stack of signals or pictures with the default
// axes), else the one that converts and moves it at once. Too few
// dimensions and duplicate axes are ValueError, an axis out of range
// numpy.AxisError, values that float64 cannot hold TypeError (as `input`).
Batch batch_of(py::handle x, const py::ssize_t *axes, int count, const char *fn);

// A new, uninitialised C-contiguous array for a batch's result in the
// batch's layout. One above ZU_CACHED_BLOCK_MAX bytes is a library vector
// that the array owns: when the array goes, the library keeps its block for
// the next result of that size (zu/memory.h), where the C allocator would
// map fresh pages for every call. Touching those for the first time cost a
// batch on every core a third of its time (256 pictures of 512 x 512: 14.4
// against 10.4 ms); a loop over same-size batches now pays it once.
Arr result_of(const Batch &b);

// The result computed in the batch's layout, in the input's shape: `out`
// itself, or a C-contiguous copy with the axes put back.
py::object unbatched(const Batch &b, Arr out);

// A pair of axes given as two integers (a tuple or list); else TypeError.
void axes_pair(py::handle axes, py::ssize_t pair[2], const char *fn);

}  // namespace zupy
