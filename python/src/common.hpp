// What every part of the module shares: the library's diagnostics turned into
// Python warnings and exceptions, and the conversions between numpy arrays
// and the library's vectors and matrices.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include "zu/zu.h"
}

namespace py = pybind11;

namespace zupy {

// ---- diagnostics ----

// An error the library reported (zu_error): the handler throws it, the
// library's frames unwind, and it reaches Python as ValueError.
struct LibraryError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Installs the module's diagnostics handler (once, at import).
void install_handler();

// Warnings the library reported on this thread since the last flush.
std::vector<std::string> &pending_warnings();

// Hands the pending warnings to warnings.warn (category zu.LibraryWarning);
// raises what warnings.warn raises (pytest -W error). Every binding that
// calls the library flushes right after the call, before anything else can
// leave it, so that each warning arrives with the call that caused it
// (exceptions leaving a call flush in the module's exception translator).
void flush_warnings();

// As flush_warnings, without raising: false, with the Python error set,
// when a warning raised; the warnings after it are dropped with it.
bool show_warnings();

// The last pending warning, taken out of the list: the library's reason for
// refusing an input, raised as ValueError (or `type`) instead of being
// warned; `fallback` when the library gave no reason.
[[noreturn]] void raise_refusal(const std::string &fallback, PyObject *type = PyExc_ValueError);

// ---- arrays ----

// The array `obj` as a C-contiguous array of T with `ndim` dimensions
// (ndim < 0: any). An ndarray that already fits is used as it is; anything
// else is converted once, when numpy can do so without losing values of the
// kind (integers to float64, any integers or booleans to int32 or uint8 with
// a range check); otherwise TypeError. A wrong number of dimensions is a
// ValueError. `what` names the argument in messages ("zu.dwt: x").
template <class T> py::array_t<T, py::array::c_style> input(py::handle obj, int ndim, const char *what);

// What array::ensure and array_t::ensure do (numpy's conversion of obj to
// an array, of `dtype` unless it is null, with the array flags `flags`; a
// copy where needed), except that running out of memory for the copy
// raises MemoryError, where ensure gives a null array that the next step
// reports as something else. Any other failure gives a null array.
py::array converted(py::handle obj, py::handle dtype, int flags);
template <class T, int Flags> py::array_t<T, Flags> converted(py::handle obj) {
  return py::reinterpret_steal<py::array_t<T, Flags>>(converted(obj, py::dtype::of<T>(), Flags).release());
}

// A new, uninitialised C-contiguous array.
template <class T> py::array_t<T, py::array::c_style> empty(std::vector<py::ssize_t> shape) {
  return py::array_t<T, py::array::c_style>(shape);
}

// Library vectors and matrices holding a copy of an array, released by the
// owner's destructor (also when an exception passes).
struct OwnedVec {
  void *v = nullptr;
  OwnedVec() = default;
  explicit OwnedVec(void *p) : v(p) {}
  OwnedVec(const OwnedVec &) = delete;
  OwnedVec &operator=(const OwnedVec &) = delete;
  ~OwnedVec() {
    if (v) Vec_delete(v);
  }
};
struct OwnedMat {
  void *m = nullptr;
  OwnedMat() = default;
  explicit OwnedMat(void *p) : m(p) {}
  OwnedMat(const OwnedMat &) = delete;
  OwnedMat &operator=(const OwnedMat &) = delete;
  ~OwnedMat() {
    if (m) __Mat_delete(static_cast<Mat>(m));
  }
};

// A library vector or matrix of T held by its own typed handle, for the
// library functions that fill a handle passed by address (the text readers):
// they store every handle they move while growing it through that address,
// so giving them the owner's own handle keeps the owner on the current block,
// also when they leave by an exception. A copy of the handle would go stale
// at the first growth and be released a second time.
template <class T> struct FilledVec {
  T *v;
  explicit FilledVec(T *p) : v(p) {}
  FilledVec(const FilledVec &) = delete;
  FilledVec &operator=(const FilledVec &) = delete;
  ~FilledVec() {
    if (v) Vec_delete(v);
  }
};
template <class T> struct FilledMat {
  T **m;
  explicit FilledMat(T **p) : m(p) {}
  FilledMat(const FilledMat &) = delete;
  FilledMat &operator=(const FilledMat &) = delete;
  ~FilledMat() {
    if (m) __Mat_delete(reinterpret_cast<Mat>(m));
  }
};

template <class T> struct Lib;
template <> struct Lib<double> {
  static double *vnew(idx_t n) { return vec_new(n); }
  static double **mnew(idx_t h, idx_t w) { return mat_new(h, w); }
};
template <> struct Lib<int> {
  static int *vnew(idx_t n) { return ivec_new(n); }
  static int **mnew(idx_t h, idx_t w) { return imat_new(h, w); }
};
template <> struct Lib<std::uint8_t> {
  static byte *vnew(idx_t n) { return bvec_new(n); }
  static byte **mnew(idx_t h, idx_t w) { return bmat_new(h, w); }
};

// The largest length a library vector takes.
void check_length(py::ssize_t n, const char *what);

template <class T> T *to_vec(const py::array_t<T, py::array::c_style> &a, OwnedVec &owner, const char *what) {
  check_length(a.size(), what);
  T *v = Lib<T>::vnew(idx_t(a.size()));
  if (!v) throw std::bad_alloc();
  owner.v = v;
  if (a.size()) std::memcpy(v, a.data(), std::size_t(a.size()) * sizeof(T));
  return v;
}

template <class T> T **to_mat(const py::array_t<T, py::array::c_style> &a, OwnedMat &owner, const char *what) {
  check_length(a.shape(0), what);
  check_length(a.shape(1), what);
  const idx_t h = idx_t(a.shape(0)), w = idx_t(a.shape(1));
  T **m = Lib<T>::mnew(h, w);
  if (!m) throw std::bad_alloc();
  owner.m = m;
  for (idx_t r = 0; r < h; ++r)
    if (w) std::memcpy(m[r], a.data(r, 0), std::size_t(w) * sizeof(T));
  return m;
}

// A library vector (released afterwards by the caller) copied into a new array.
template <class T> py::array_t<T, py::array::c_style> from_vec(const T *v) {
  const idx_t n = Vec_length(const_cast<T *>(v));
  auto r = empty<T>({n});
  if (n) std::memcpy(r.mutable_data(), v, std::size_t(n) * sizeof(T));
  return r;
}

// The library's width of a matrix (that of row 0, kept for a matrix of no row).
inline idx_t width_of(double **m) { return mat_width(m); }
inline idx_t width_of(int **m) { return imat_width(m); }
inline idx_t width_of(byte **m) { return bmat_width(m); }
inline idx_t width_of(cplx **m) { return cmat_width(m); }

template <class T> py::array_t<T, py::array::c_style> from_mat(T *const *m) {
  const idx_t h = Vec_length(const_cast<T **>(m));
  const idx_t w = width_of(const_cast<T **>(m));
  auto r = empty<T>({h, w});
  for (idx_t i = 0; i < h; ++i)
    if (w) std::memcpy(r.mutable_data(i, 0), m[i], std::size_t(w) * sizeof(T));
  return r;
}

// zu.Generator: a generator with its own stream (zu/generator.h), which
// other parts take to draw from.
struct Generator {
  zu_generator_t *g;
  explicit Generator(zu_uint32_t seed) : g(zu_generator_new(seed)) {
    if (!g) throw std::bad_alloc();
  }
  Generator(const Generator &) = delete;
  ~Generator() { zu_generator_delete(g); }
};

// The registration of each part.
void bind_wavelets(py::module_ &m);
void bind_stats(py::module_ &m);
void bind_random(py::module_ &m);
void bind_coding(py::module_ &m);
void bind_modulation(py::module_ &m);
void bind_turbo(py::module_ &m);
void bind_siso(py::module_ &m);
void bind_text(py::module_ &m);
void bind_files(py::module_ &m);
void bind_records(py::module_ &m);

}  // namespace zupy
