// The layout of batch transforms (batch_layout.hpp).
#include "batch_layout.hpp"

namespace zupy {

namespace {

// The axes `from` of `a` moved to the places `to` (numpy.moveaxis: a view).
py::object moved_axes(py::handle a, const py::ssize_t *from, const py::ssize_t *to, int count) {
  // The static is filled at the first call and kept, so later calls skip the lookup.
  static py::handle moveaxis = numpy_function("moveaxis");
  py::tuple f(count), t(count);
  for (int i = 0; i < count; ++i) {
    f[std::size_t(i)] = from[i];
    t[std::size_t(i)] = to[i];
  }
  return moveaxis(a, f, t);
}

// In Python bool is a subclass of int and passes PyIndex_Check too; without the second test (True,
// False) would read as axes 1 and 0.
bool is_integer(py::handle v) { return PyIndex_Check(v.ptr()) && !PyBool_Check(v.ptr()); }

}  // namespace

Batch batch_of(py::handle x, const py::ssize_t *asked, int count, const char *fn) {
  static py::handle asarray = numpy_function("asarray");
  // An array is taken as it is, whatever its element type: the conversion to float64 waits for the
  // `input` call at the end, so that it and the move can share one copy.
  py::object a = py::isinstance<py::array>(x) ? py::reinterpret_borrow<py::object>(x) : py::object(asarray(x));
  const py::ssize_t nd = py::reinterpret_borrow<py::array>(a).ndim();
  if (nd < count)
    throw py::value_error(std::string(fn) + ": expected an array of at least " +
                          (count == 1 ? "1 dimension" : "2 dimensions (height, width)") + ", got " +
                          std::to_string(nd) + "-D");
  py::ssize_t axes[2] = {0, 0}, last[2] = {0, 0};
  bool moved = false;
  for (int i = 0; i < count; ++i) {
    const py::ssize_t axis = asked[i];
    if (axis < -nd || axis >= nd) {
      static py::handle axis_error = numpy_function("AxisError");
      PyErr_SetString(axis_error.ptr(), (std::string(fn) + ": axis " + std::to_string(axis) +
                                         " is out of bounds for a " + std::to_string(nd) + "-D array").c_str());
      throw py::error_already_set();
    }
    // Negative axes count from the end: for a 3-D input and count 2, (-2, -1) becomes (1, 2),
    // which equals `last`, so nothing moves; (0, 1) differs from it and sets `moved`.
    axes[i] = axis < 0 ? axis + nd : axis;
    last[i] = nd - count + i;
    moved = moved || axes[i] != last[i];
  }
  // Compared after negative axes are resolved, so that (-1, 2) on a 3-D array is caught too.
  if (count == 2 && axes[0] == axes[1])
    throw py::value_error(std::string(fn) + ": axes (" + std::to_string(asked[0]) + ", " + std::to_string(asked[1]) +
                          ") name the same axis twice");
  // (Made last: an empty Arr would be a new numpy array of its own.)
  return Batch{input<double>(moved ? moved_axes(a, axes, last, count) : a, -1, fn), count, {axes[0], axes[1]}, moved};
}

Arr result_of(const Batch &b) {
  std::vector<py::ssize_t> shape(b.in.shape(), b.in.shape() + b.in.ndim());
  const py::ssize_t size = b.in.size();
  if (size > py::ssize_t(ZU_CACHED_BLOCK_MAX / sizeof(double)) && size <= py::ssize_t(INT32_MAX)) {
    if (vec v = vec_new(idx_t(size))) {
      // The capsule becomes the array's base, so Arr takes v over without copying it, and
      // vec_delete runs when the last reference to the block goes.
      py::capsule owner(v, [](void *p) { vec_delete(static_cast<vec>(p)); });
      return Arr(shape, v, owner);
    }
    // Refused (and warned of): numpy may still find the memory.
    if (!pending_warnings().empty()) pending_warnings().pop_back();
  }
  return empty<double>(shape);
}

py::object unbatched(const Batch &b, Arr out) {
  if (!b.moved) return out;
  static py::handle contiguous = numpy_function("ascontiguousarray");
  const py::ssize_t nd = out.ndim();
  py::ssize_t last[2];
  for (int i = 0; i < b.count; ++i) last[i] = nd - b.count + i;
  // The move of batch_of with source and target swapped. moveaxis gives a strided view only, hence
  // the copy that makes it contiguous.
  return contiguous(moved_axes(out, last, b.axes, b.count));
}

void axes_pair(py::handle axes, py::ssize_t pair[2], const char *fn) {
  const bool sequence = py::isinstance<py::tuple>(axes) || py::isinstance<py::list>(axes);
  int found = 0;
  if (sequence && py::len(axes) == 2)
    for (py::handle v : axes) {
      // Stopping at the first non-integer leaves `found` below 2, so (1, 2.0) ends in the
      // TypeError below, with pair[0] already written.
      if (!is_integer(v)) break;
      pair[found++] = v.cast<py::ssize_t>();
    }
  if (found != 2) throw py::type_error(std::string(fn) + ": axes must be two integers (height axis, width axis)");
}

}  // namespace zupy
