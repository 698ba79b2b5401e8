// What every part of the module shares: the library's diagnostics turned into
// Python warnings and exceptions, and the conversions between numpy arrays
// and the library's vectors and matrices.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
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

// The library's reason for refusing an input: the last pending warning,
// taken out of the list, or `fallback` when the library gave no reason.
std::string refusal_reason(const std::string &fallback);

// The refusal_reason, raised as ValueError (or `type`) instead of being
// warned, after the other pending warnings are shown.
[[noreturn]] void raise_refusal(const std::string &fallback, PyObject *type = PyExc_ValueError);

// ---- arrays ----

// A function of numpy (numpy.asarray, ...), kept for the life of the
// process: no destructor may run after the interpreter has finalised.
py::handle numpy_function(const char *name);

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

// The numpy element of a library element: the same type, or complex128 for
// cplx, whose layout it shares (real part, then imaginary part).
template <class T> struct ArrayElement {
  using type = T;
};
template <> struct ArrayElement<cplx> {
  using type = std::complex<double>;
};
template <class T> using ArrayOf = py::array_t<typename ArrayElement<T>::type, py::array::c_style>;
static_assert(sizeof(std::complex<double>) == sizeof(cplx), "complex128 and cplx share their layout");

// A library vector (released afterwards by the caller) copied into a new array.
template <class T> ArrayOf<T> from_vec(const T *v) {
  const idx_t n = Vec_length(const_cast<T *>(v));
  auto r = empty<typename ArrayElement<T>::type>({n});
  if (n) std::memcpy(static_cast<void *>(r.mutable_data()), v, std::size_t(n) * sizeof(T));
  return r;
}

// The library's width of a matrix (that of row 0, kept for a matrix of no row).
inline idx_t width_of(double **m) { return mat_width(m); }
inline idx_t width_of(int **m) { return imat_width(m); }
inline idx_t width_of(byte **m) { return bmat_width(m); }
inline idx_t width_of(cplx **m) { return cmat_width(m); }

template <class T> ArrayOf<T> from_mat(T *const *m) {
  const idx_t h = Vec_length(const_cast<T **>(m));
  const idx_t w = width_of(const_cast<T **>(m));
  auto r = empty<typename ArrayElement<T>::type>({h, w});
  for (idx_t i = 0; i < h; ++i)
    if (w) std::memcpy(static_cast<void *>(r.mutable_data(i, 0)), m[i], std::size_t(w) * sizeof(T));
  return r;
}

// A library result that is NULL: ValueError with the library's reason when
// it refused (a warning is pending), MemoryError otherwise; the result, with
// the call's warnings shown, when it is not.
template <class P> P *checked_result(P *r, const char *fn) {
  if (!r) {
    if (!pending_warnings().empty()) raise_refusal(fn);
    throw std::bad_alloc();
  }
  flush_warnings();
  return r;
}

// The same for a library call that returns a status: non-zero with a
// pending warning is a refusal (ValueError), without one a lack of memory.
inline void checked_status(int status, const char *fn) {
  if (status != 0) {
    if (!pending_warnings().empty()) raise_refusal(fn);
    throw std::bad_alloc();
  }
  flush_warnings();
}

// The name of argument `arg` of function `fn` in messages: "zu.entropy: p".
inline std::string named(const char *fn, const char *arg) { return std::string(fn) + ": " + arg; }

// ---- the interpreter lock ----

// Calls on this many elements or fewer keep the interpreter lock: taking it
// back costs more than it lets other threads do.
constexpr py::ssize_t kKeepGilUpTo = 1 << 14;

// Lets go of the interpreter lock for its lifetime when `work` (the
// elements a call reads or writes) is above kKeepGilUpTo. Nothing inside
// may touch a Python object; library warnings may be given, since they go
// to the calling thread's own list.
class WithoutGil {
 public:
  explicit WithoutGil(py::ssize_t work) {
    if (work > kKeepGilUpTo) released_.emplace();
  }

 private:
  std::optional<py::gil_scoped_release> released_;
};

// An object that keeps work storage or a state serves one call at a time:
// each call holds the object's lock while the library works on it. The lock
// is waited for without the interpreter lock, because the thread inside may
// need the interpreter lock back before it can let go of the object. Take
// it before a WithoutGil, so that it is given back after it.
class OneAtATime {
 public:
  explicit OneAtATime(std::mutex &busy) : lock_(busy, std::try_to_lock) {
    if (!lock_.owns_lock()) {
      py::gil_scoped_release unlocked;
      lock_.lock();
    }
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

// ---- one vector in, one vector out ----

// A library call of one vector that returns a new vector: `call` takes a
// library copy of the 1-D array `obj` (converted to T, named `what` in
// messages) and returns a vector of R, which comes back as a new array; a
// NULL result is a refusal or a lack of memory (checked_result, `refused`
// the reason when the library gave none).
template <class R, class T, class Call>
py::array_t<R, py::array::c_style> vector_result(py::handle obj, const char *what, const char *refused, Call call) {
  OwnedVec in, out;
  py::array_t<T, py::array::c_style> a = input<T>(obj, 1, what);
  T *v = to_vec(a, in, what);
  {
    const WithoutGil unlocked(a.size());
    out.v = call(v);
  }
  checked_result(out.v, refused);
  return from_vec(static_cast<R *>(out.v));
}

// ---- pickled states ----

// The pickled state `state` of a `cls` as a tuple of n items, or ValueError
// (for restored, which says what it was for).
inline py::tuple state_tuple(py::handle state, std::size_t n, const char *cls) {
  if (!py::isinstance<py::tuple>(state) || py::len(state) != n)
    throw py::value_error(std::string(cls) + ": a tuple of " + std::to_string(n) + " items was expected");
  return py::reinterpret_borrow<py::tuple>(state);
}

// `make()` rebuilding an object from its pickled state, with every error
// that says the state is not one of a `cls` (TypeError, a value the
// constructor refuses) raised as ValueError naming the class; MemoryError
// stays MemoryError.
template <class Make> auto restored(const char *cls, Make make) {
  auto refuse = [cls](std::string why) {
    const std::string own = std::string(cls) + ": ";
    if (why.compare(0, own.size(), own) == 0) why.erase(0, own.size());
    return py::value_error(own + "not the state of a " + cls + " (" + why + ")");
  };
  try {
    return make();
  } catch (py::error_already_set &e) {
    if (e.matches(PyExc_TypeError) || e.matches(PyExc_ValueError) || e.matches(PyExc_OverflowError))
      throw refuse(py::str(e.value()).cast<std::string>());
    throw;
  } catch (const py::cast_error &e) {
    throw refuse(e.what());
  } catch (const py::type_error &e) {
    throw refuse(e.what());
  } catch (const py::value_error &e) {
    throw refuse(e.what());
  } catch (const LibraryError &e) {
    throw refuse(e.what());
  }
}

// An int in Python's octal notation, as codes' polynomials are written
// ("0o133"; "0" for zero).
inline std::string octal(long long v) {
  if (v == 0) return "0";
  char text[32];
  std::snprintf(text, sizeof text, "%s0o%llo", v < 0 ? "-" : "", static_cast<unsigned long long>(v < 0 ? -v : v));
  return text;
}

// zu.Generator: a generator with its own stream (zu/generator.h), which
// other parts take to draw from, holding its lock (OneAtATime) while they
// do. What it was seeded from and the words drawn before its current state
// was set describe it (repr) and travel with its pickles.
struct Generator {
  zu_generator_t *g;
  std::mutex busy;
  std::optional<zu_uint32_t> seed;  // none once a state was set by hand
  unsigned long long words_before = 0;
  explicit Generator(zu_uint32_t s) : g(zu_generator_new(s)), seed(s) {
    if (!g) throw std::bad_alloc();
  }
  Generator(const Generator &) = delete;
  ~Generator() { zu_generator_delete(g); }
  unsigned long long words_drawn() const { return words_before + zu_generator_words_drawn(g); }
};

// The library's code of a zu.ConvolutionalCode (coding.cpp), for the parts
// that decode with one; NULL for any other object.
zu_convolutional_code_t *convolutional_code_of(py::handle code);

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
