// The module `zu._zu`: the diagnostics handler, the array conversions and the
// registration of every part. The package `zu` (zu/__init__.py) re-exports it.
#include <mutex>
#include <utility>

#include "common.hpp"

namespace zupy {

namespace {

PyObject *warning_category = nullptr;

std::string trimmed(const char *message) {
  std::string s(message);
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

// Errors leave the library by exception (it unwinds through the library's
// C++ frames); warnings are kept for the calling thread until its binding
// function hands them to Python.
void handler(int level, const char *message, void *) {
  if (level == ZU_DIAGNOSTIC_ERROR) throw LibraryError(trimmed(message));
  pending_warnings().push_back(trimmed(message));
}

}  // namespace

std::vector<std::string> &pending_warnings() {
  thread_local std::vector<std::string> pending;
  return pending;
}

void install_handler() { zu_set_diagnostic_handler(handler, nullptr); }

namespace {

// The package presents every function through one thin Python function
// (zu/_exports.py), whose code is this. A warning belongs to its caller, so
// that the warnings module shows the caller's line and filters by the
// caller's module.
PyObject *presenting_code = nullptr;

int warning_stack_level() {
  PyFrameObject *frame = PyEval_GetFrame();  // borrowed
  if (!frame || !presenting_code) return 1;
  PyCodeObject *code = PyFrame_GetCode(frame);
  const bool presented = reinterpret_cast<PyObject *>(code) == presenting_code;
  Py_DECREF(code);
  return presented ? 2 : 1;
}

}  // namespace

bool show_warnings() {
  auto &pending = pending_warnings();
  if (pending.empty()) return true;
  std::vector<std::string> list;
  list.swap(pending);
  const int level = warning_stack_level();
  for (const std::string &m : list)
    if (PyErr_WarnEx(warning_category, m.c_str(), level) < 0) return false;
  return true;
}

void flush_warnings() {
  if (!show_warnings()) throw py::error_already_set();
}

std::string refusal_reason(const std::string &fallback) {
  auto &pending = pending_warnings();
  if (pending.empty()) return fallback;
  std::string reason = std::move(pending.back());
  pending.pop_back();
  return reason;
}

void raise_refusal(const std::string &fallback, PyObject *type) {
  const std::string message = refusal_reason(fallback);
  flush_warnings();
  PyErr_SetString(type, message.c_str());
  throw py::error_already_set();
}

py::handle numpy_function(const char *name) {
  return py::object(py::module_::import("numpy").attr(name)).release();
}

py::array converted(py::handle obj, py::handle dtype, int flags) {
  // PyArray_FromAny takes over a reference to the dtype.
  PyObject *descr = dtype ? dtype.inc_ref().ptr() : nullptr;
  PyObject *r = py::detail::npy_api::get().PyArray_FromAny_(
      obj.ptr(), descr, 0, 0, py::detail::npy_api::NPY_ARRAY_ENSUREARRAY_ | flags, nullptr);
  if (!r) {
    if (PyErr_ExceptionMatches(PyExc_MemoryError)) throw py::error_already_set();
    PyErr_Clear();
  }
  return py::reinterpret_steal<py::array>(r);
}

void check_length(py::ssize_t n, const char *what) {
  if (n > py::ssize_t(INT32_MAX))
    throw py::value_error(std::string(what) + ": " + std::to_string(n) + " elements is more than a library vector holds");
}

namespace {

// The numpy kinds each element type accepts without losing what the values
// mean: integers and booleans become doubles exactly (up to 2^53), any
// integers become int32 or uint8 when they are in range.
template <class T> bool accepts_kind(char kind) {
  if (std::is_same_v<T, double>) return kind == 'f' || kind == 'i' || kind == 'u' || kind == 'b';
  return kind == 'i' || kind == 'u' || kind == 'b';
}

template <class T> const char *type_name() {
  if (std::is_same_v<T, double>) return "float64";
  if (std::is_same_v<T, int>) return "int32";
  return "uint8";
}

}  // namespace

template <class T> py::array_t<T, py::array::c_style> input(py::handle obj, int ndim, const char *what) {
  using A = py::array_t<T, py::array::c_style>;
  if (A::check_(obj)) {
    A a = py::reinterpret_borrow<A>(obj);
    if (ndim >= 0 && a.ndim() != ndim)
      throw py::value_error(std::string(what) + ": expected a " + std::to_string(ndim) + "-D array, got " +
                            std::to_string(a.ndim()) + "-D");
    return a;
  }
  // Kept for the life of the process: no destructor may run after the
  // interpreter has finalised.
  static py::handle asarray = numpy_function("asarray");
  py::array a = asarray(obj);
  const char kind = a.dtype().kind();
  if (a.size() > 0 && !accepts_kind<T>(kind))
    throw py::type_error(std::string(what) + ": cannot convert an array of " + std::string(py::str(a.dtype())) +
                         " to " + type_name<T>() + " without losing values");
  if constexpr (!std::is_same_v<T, double>) {
    if (a.size() > 0 && kind != 'b') {
      // Compared as Python ints, so that uint64 values above 2^63 count too.
      const py::object lo = a.attr("min")(), hi = a.attr("max")();
      const bool small = py::bool_(lo < py::int_(static_cast<long long>(std::numeric_limits<T>::min())));
      const bool big = py::bool_(hi > py::int_(static_cast<long long>(std::numeric_limits<T>::max())));
      if (small || big) throw py::value_error(std::string(what) + ": values outside the " + type_name<T>() + " range");
    }
  }
  if (ndim >= 0 && a.ndim() != ndim)
    throw py::value_error(std::string(what) + ": expected a " + std::to_string(ndim) + "-D array, got " +
                          std::to_string(a.ndim()) + "-D");
  return converted<T, py::array::c_style | py::array::forcecast>(a);
}

template py::array_t<double, py::array::c_style> input<double>(py::handle, int, const char *);
template py::array_t<int, py::array::c_style> input<int>(py::handle, int, const char *);
template py::array_t<std::uint8_t, py::array::c_style> input<std::uint8_t>(py::handle, int, const char *);

}  // namespace zupy

PYBIND11_MODULE(_zu, m) {
  m.doc() = "libzu: wavelets, channel coding, source statistics, random streams and text notation on numpy arrays.";
  zupy::warning_category = PyErr_NewExceptionWithDoc(
      "zu.LibraryWarning", "A warning the library gave (the message is the library's own).", PyExc_UserWarning,
      nullptr);
  m.attr("LibraryWarning") = py::handle(zupy::warning_category);
  // A call that ends in an exception still shows the warnings it gave, before
  // the exception, so that none is left for a later call; a warning that
  // raises (-W error) is then the call's exception. Library errors become
  // ValueError; every other exception goes on to pybind11's translation.
  py::register_local_exception_translator([](std::exception_ptr p) {
    if (!zupy::show_warnings()) return;
    try {
      if (p) std::rethrow_exception(p);
    } catch (const zupy::LibraryError &e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    }
  });
  m.def(
      "_warn_past",
      [](py::object code) {
        Py_XSETREF(zupy::presenting_code, code.release().ptr());
      },
      py::arg("code"), "Warnings given under a frame running this code object go to its caller (zu/_exports.py).");
  zupy::install_handler();
  zupy::bind_wavelets(m);
  zupy::bind_stats(m);
  zupy::bind_random(m);
  zupy::bind_coding(m);
  zupy::bind_modulation(m);
  zupy::bind_turbo(m);
  zupy::bind_siso(m);
  zupy::bind_text(m);
  zupy::bind_files(m);
  zupy::bind_records(m);
}
