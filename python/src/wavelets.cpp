// Wavelets: the one-shot 1D and 2D transforms and the prepared objects, all
// writing straight into numpy arrays (zu_wavelet*_transform_into).
#include <mutex>

#include "common.hpp"
#include "batch_layout.hpp"
#include "workers.hpp"

namespace zupy {
namespace {

// Returns one of the library's own tables, which callers here use but never release. An unknown
// name throws, so a constructor that calls this first has nothing to clean up.
const zu_wavelet_lifting_t *lifting_of(const std::string &name, const char *fn) {
  if (name == "5/3") return zu_wavelet_lifting_53;
  if (name == "9/7") return zu_wavelet_lifting_97;
  throw py::value_error(std::string(fn) + ": wavelet must be \"5/3\" or \"9/7\", not \"" + name + "\"");
}

// The library object carries work storage that a transform writes to, so an object shared between
// threads must be used under busy. The name, levels and length do not change after construction,
// so the properties, the repr and pickling read them without it.
struct Wavelet1D {
  zu_wavelet_t *w = nullptr;
  std::mutex busy;
  std::string name;
  int levels = 0;
  // The size asked for when it was made (0: none). An object without one
  // sizes itself for each call, and the library then keeps that call's size.
  idx_t length = 0;
  Wavelet1D(const std::string &wavelet, int lv, idx_t len, const char *fn)
      : name(wavelet), levels(lv), length(std::max<idx_t>(len, 0)) {
    // The name is resolved before the library object is made. A negative length has already become
    // 0, which means unprepared.
    w = zu_wavelet_new(lifting_of(wavelet, fn), lv);
    if (!w) throw std::bad_alloc();
    if (length > 0) {
      // Sizing goes through the function pointer of the base struct. Whether it worked is judged
      // by the two work buffers, since a missing one means memory ran out.
      w->super.set_size(&w->super, length);
      if (!w->current || !w->next) {
        zu_wavelet_delete(w);  // no destructor runs for a constructor that throws
        throw std::bad_alloc();
      }
    }
  }
  Wavelet1D(const Wavelet1D &) = delete;
  ~Wavelet1D() { zu_wavelet_delete(w); }
  // The forward or inverse transform of the n samples at src into dst.
  int transform(bool forward, const double *src, idx_t n, double *dst) {
    // Both directions return 0 on success. The source and destination must not overlap here,
    // unlike the 2D version below; run1 enforces that for arrays from Python.
    return forward ? zu_wavelet_transform_into(w, src, n, dst) : zu_wavelet_itransform_into(w, src, n, dst);
  }
};

struct Wavelet2D {
  zu_wavelet2D_t *w = nullptr;
  std::mutex busy;
  std::string name;
  int levels = 0;
  // Both are set or both are 0: a shape with one empty side, such as (0, 5), is stored as (0, 0)
  // and leaves the object unprepared. Testing one of them is therefore enough in run2.
  idx_t height = 0, width = 0;  // the shape asked for when it was made, as Wavelet1D's length
  Wavelet2D(const std::string &wavelet, int lv, idx_t h, idx_t wd, const char *fn)
      : name(wavelet), levels(lv), height(h > 0 && wd > 0 ? h : 0), width(h > 0 && wd > 0 ? wd : 0) {
    w = zu_wavelet2D_new(lifting_of(wavelet, fn), lv);
    if (!w) throw std::bad_alloc();
    if (height > 0 && width > 0) {
      // The library takes the width first, the reverse of numpy's order used by this class.
      // Swapping them would still compile, as both have the same type.
      w->super.set_size(&w->super, width, height);
      if (!w->buffer) {
        zu_wavelet2D_delete(w);
        throw std::bad_alloc();
      }
    }
  }
  Wavelet2D(const Wavelet2D &) = delete;
  ~Wavelet2D() { zu_wavelet2D_delete(w); }
  // The forward or inverse transform of the h x wd picture at src into dst.
  int transform(bool forward, const double *src, double *dst, idx_t wd, idx_t h) {
    // The order of arguments differs from the 1D calls: both pointers first, then the width, then
    // the height.
    return forward ? zu_wavelet2D_transform_into(w, src, dst, wd, h) : zu_wavelet2D_itransform_into(w, src, dst, wd, h);
  }
};

// The number of levels that change a transform of this shape: each level
// halves every side (rounding up) and acts while one side is longer than a
// sample, so it is the number of halvings that bring the longest side to 1.
int useful_levels(const py::ssize_t *shape, int ndim) {
  // Starting at 1 makes an empty shape, or one whose sides are all 0, come out with 0 levels.
  py::ssize_t longest = 1;
  for (int i = 0; i < ndim; ++i) longest = std::max(longest, shape[i]);
  int levels = 0;
  // Five samples go 5, 3, 2, 1, so 3 levels are useful; 8 go 8, 4, 2, 1, also 3. For a 480 x 640
  // picture the longer side decides: 640 needs 10 halvings.
  for (py::ssize_t n = longest; n > 1; n = (n + 1) / 2) ++levels;
  return levels;
}

// Written as Python writes a tuple, so one side keeps its comma: (8,) but (4, 6).
std::string shape_text(const py::ssize_t *shape, int ndim) {
  std::string s = "(";
  for (int i = 0; i < ndim; ++i) s += (i ? ", " : "") + std::to_string(shape[i]);
  return s + (ndim == 1 ? ",)" : ")");
}

// Levels past the useful ones do nothing; asking for them is most likely a
// mistake about the size, so it is said (as a warning: the result is right).
void warn_useless_levels(int levels, const py::ssize_t *shape, int ndim, const char *fn) {
  const int useful = useful_levels(shape, ndim);
  // Asking 5 levels of 8 samples passes the useful 3 and queues a message. It is only queued here;
  // the caller's flush_warnings issues it once the work is done.
  if (levels > useful)
    pending_warnings().push_back(std::string(fn) + ": " + std::to_string(levels) + " levels asked of a " +
                                 shape_text(shape, ndim) + " array, which has " + std::to_string(useful) +
                                 " useful ones (zu.dwt_max_level); the levels past them change nothing");
}

// The array to write into: a fresh one, or `out` when it is a writable
// C-contiguous float64 array of the right shape.
Arr output_for(const Arr &in, py::object out, const char *fn) {
  if (out.is_none()) {
    std::vector<py::ssize_t> shape(in.shape(), in.shape() + in.ndim());
    return empty<double>(shape);
  }
  // The array is checked and never converted. A conversion would make a copy, the result would go
  // into that copy, and the caller's out would stay unchanged.
  if (!Arr::check_(out)) throw py::type_error(std::string(fn) + ": out must be a C-contiguous float64 array");
  // Borrowing adds a reference to the caller's own array, so what the transform finally returns is
  // out itself.
  Arr o = py::reinterpret_borrow<Arr>(out);
  // The number of dimensions is compared first, because std::equal reads as many sides of the
  // input as out has.
  if (o.ndim() != in.ndim() || !std::equal(o.shape(), o.shape() + o.ndim(), in.shape()))
    throw py::value_error(std::string(fn) + ": out must have the input's shape");
  if (!o.writeable()) throw py::value_error(std::string(fn) + ": out is read-only");
  return o;
}

// Compares byte ranges, which is exact because both arrays are contiguous. Blocks that only touch
// do not overlap: with 32 bytes at 0 and 32 bytes at 32, the second test asks 32 < 32 and fails.
// An empty array overlaps nothing.
bool overlap(const Arr &a, const Arr &b) {
  const char *a0 = reinterpret_cast<const char *>(a.data()), *b0 = reinterpret_cast<const char *>(b.data());
  return a.size() && b.size() && a0 < b0 + b.nbytes() && b0 < a0 + a.nbytes();
}

Arr run1(Wavelet1D &w, py::handle x, py::object out, bool forward, const char *fn) {
  // If x is not already a contiguous float64 array this is a new one, and the overlap test below
  // then looks at the memory really read, not at x.
  Arr in = input<double>(x, 1, fn);
  // Comes before the size is narrowed to idx_t further down.
  check_length(in.size(), fn);
  Arr o = output_for(in, out, fn);
  if (overlap(in, o)) throw py::value_error(std::string(fn) + ": out must not overlap the input");
  warn_useless_levels(w.levels, in.shape(), 1, fn);
  // An object made without a length skips this test and takes any number of samples.
  if (w.length > 0 && in.size() != w.length)
    throw py::value_error(std::string(fn) + ": " + std::to_string(in.size()) +
                          " samples for a wavelet prepared for " + std::to_string(w.length));
  const idx_t n = idx_t(in.size());
  const double *src = in.data();
  double *dst = o.mutable_data();
  int r;
  {
    // The turn is taken before the interpreter lock is given up and passed on after it is back. It
    // is needed even for long inputs only one thread works on at a time, because once the lock is
    // released other Python threads can call the same object.
    const OneAtATime only(w.busy);
    const WithoutGil unlocked(in.size());
    r = w.transform(forward, src, n, dst);
  }
  // The status is read after the block, with the interpreter lock held again, as raising needs it.
  if (r != 0) raise_refusal(std::string(fn) + ": the transform was refused");
  flush_warnings();
  return o;
}

Arr run2(Wavelet2D &w, py::handle a, py::object out, bool forward, const char *fn) {
  Arr in = input<double>(a, 2, fn);
  check_length(in.shape(0), fn);
  check_length(in.shape(1), fn);
  // Guarantees that the output has the input's shape, which the overlap test below builds on: two
  // contiguous arrays of one shape and the same start are the same elements, so comparing the data
  // pointers is enough to recognise an in-place call.
  Arr o = output_for(in, out, fn);
  // In place is fine for the 2D transform; any other overlap is not.
  if (overlap(in, o) && in.data() != o.data())
    throw py::value_error(std::string(fn) + ": out must be the input itself or not overlap it");
  warn_useless_levels(w.levels, in.shape(), 2, fn);
  // Said here in numpy's order (height, width); the library says width first.
  if (w.width > 0 && (in.shape(0) != w.height || in.shape(1) != w.width))
    throw py::value_error(std::string(fn) + ": a " + shape_text(in.shape(), 2) + " array for a wavelet prepared for (" +
                          std::to_string(w.height) + ", " + std::to_string(w.width) + ")");
  // Only named here; the call below passes the width before the height, as the library expects.
  const idx_t h = idx_t(in.shape(0)), wd = idx_t(in.shape(1));
  const double *src = in.data();
  double *dst = o.mutable_data();
  int r;
  {
    const OneAtATime only(w.busy);
    const WithoutGil unlocked(in.size());
    r = w.transform(forward, src, dst, wd, h);
  }
  if (r != 0) raise_refusal(std::string(fn) + ": the transform was refused");
  flush_warnings();
  return o;
}

// ---- batches ----

// The transform of every slice of a batch, each by the library's call for
// one signal (picture) through a wavelet object of its worker's own, so
// that every slice is bit for bit the one-slice result.
py::object transform_batch(py::handle x, const std::string &wavelet, int levels, const py::ssize_t *axes, int k,
                           py::handle workers, bool forward, const char *fn) {
  // Called only for its throw: a wrong name is refused on the calling thread before the batch is
  // prepared, and the workers can count on a valid one.
  lifting_of(wavelet, fn);
  const Batch b = batch_of(x, axes, k, fn);
  const int nd = int(b.in.ndim());
  // The batch has the transformed axes moved to the end, so the last k sides describe one slice
  // and the ones before them only count slices.
  const py::ssize_t *sides = b.in.shape() + (nd - k);
  for (int i = 0; i < k; ++i) check_length(sides[i], fn);
  // Once for the whole batch, since all slices have the same shape.
  warn_useless_levels(levels, sides, k, fn);
  Arr out = result_of(b);
  const py::ssize_t size = b.in.size();
  // Leaves before the division below, where an empty side would make the slice size 0. Queued
  // warnings still have to go out on this path.
  if (size == 0) {
    flush_warnings();
    return unbatched(b, out);
  }
  // A signal is treated as a slice of height 1, so one size computation serves both cases. Ten
  // pictures of 480 x 640 give a slice of 307,200 elements and, from a size of 3,072,000, a count
  // of 10.
  const idx_t height = k == 2 ? idx_t(sides[0]) : 1, width = idx_t(sides[k - 1]);
  const py::ssize_t slice = py::ssize_t(height) * width, slices_count = size / slice;
  const int team = worker_count(workers, slices_count, size, fn);
  const double *src = b.in.data();
  double *dst = out.mutable_data();
  // Each worker's object sizes itself for every call (from the thread's
  // block cache, so nothing is allocated after the first): a prepared one
  // would also keep a copy of every band in its buffer, memory traffic that
  // a batch, bound by memory, feels.
  auto worker = [&](Slices &slices) {
    // Only the one that k asks for is built, inside the worker, so no two threads share work
    // storage and neither mutex is needed.
    std::optional<Wavelet1D> w1;
    std::optional<Wavelet2D> w2;
    try {
      if (k == 1)
        w1.emplace(wavelet, levels, 0, fn);
      else
        w2.emplace(wavelet, levels, 0, 0, fn);
    } catch (const std::bad_alloc &) {
      // A worker may run without the interpreter lock and so cannot raise a Python exception. It
      // throws a plain C++ refusal, which the calling thread turns into a MemoryError below.
      refuse(std::string(fn) + ": out of memory", PyExc_MemoryError);
    }
    py::ssize_t first, last;
    // Workers draw ranges [first, last) from the shared counter until none are left. The slices
    // lie one after another in both arrays and each index is handed out once, so the writes of
    // different workers never meet.
    while (slices.next(first, last))
      for (py::ssize_t i = first; i < last; ++i) {
        const double *from = src + i * slice;
        double *to = dst + i * slice;
        const int r = k == 1 ? w1->transform(forward, from, width, to) : w2->transform(forward, from, to, width, height);
        // Sizes are the call's own, so only memory is ever missing here.
        if (r != 0) refuse(std::string(fn) + ": out of memory", PyExc_MemoryError);
      }
  };
  // The guard that gives up the interpreter lock lives inside the try block. When a refusal is
  // thrown, unwinding destroys it first, so the lock is held again by the time raise_refused
  // builds the Python exception.
  try {
    Slices slices(slices_count, slice, team);
    // A team runs without the lock whatever its size: its threads start
    // and end while the caller waits.
    const WithoutGil unlocked(team > 1 ? kKeepGilUpTo + 1 : size);
    run_team(team, slices, worker);
  } catch (const Refused &r) {
    raise_refused(r);
  }
  flush_warnings();
  // Undoes the rearrangement of the axes, so the caller gets x's own shape back.
  return unbatched(b, out);
}

// The separable transform: the 1D wavelet of `levels` levels along every
// row, then along every column (zu/separable2D.h), through library matrices.
Arr separable(py::handle a, const std::string &wavelet, int levels, bool forward, const char *fn) {
  Arr in = input<double>(a, 2, fn);
  // There is nothing to transform, and the library is not asked to handle a matrix without rows or
  // columns.
  if (in.shape(0) == 0 || in.shape(1) == 0) return empty<double>({in.shape(0), in.shape(1)});
  // Made without a length because the same object serves rows and columns, whose lengths generally
  // differ.
  Wavelet1D w(wavelet, levels, 0, fn);
  // The 2D object works through a pointer into w, so w must outlive it. The declaration order sees
  // to that: release is declared later and therefore destroyed earlier.
  zu_separable2D_t *s = zu_separable2D_new(&w.w->super);
  if (!s) throw std::bad_alloc();
  // Frees the 2D object on every way out, including a throw from to_mat or flush_warnings.
  struct Release {
    zu_separable2D_t *s;
    ~Release() { zu_separable2D_delete(s); }
  } release{s};
  OwnedMat im, om;
  mat mi = to_mat(in, im, fn);
  {
    py::gil_scoped_release unlocked;
    // The transform takes the generic matrix type, hence the cast, and returns a new matrix of
    // doubles that om owns from the start. A null result means memory ran out and is tested once
    // the lock is back.
    om.m = forward ? s->super.transform(&s->super, reinterpret_cast<Mat>(mi))
                   : s->super.itransform(&s->super, reinterpret_cast<Mat>(mi));
  }
  if (!om.m) throw std::bad_alloc();
  flush_warnings();
  return from_mat(static_cast<double **>(om.m));
}

}  // namespace

void bind_wavelets(py::module_ &m) {
  m.def(
      "dwt_max_level",
      [](py::object shape) {
        std::vector<py::ssize_t> sides;
        // A plain integer is read as a single length, anything else as a sequence of sides: 5 and
        // (5,) both give 3. An empty sequence gives 0.
        if (PyIndex_Check(shape.ptr())) {
          sides.push_back(shape.cast<py::ssize_t>());
        } else {
          for (py::handle side : shape) sides.push_back(side.cast<py::ssize_t>());
        }
        for (py::ssize_t side : sides)
          if (side < 0) throw py::value_error("zu.dwt_max_level: a side must not be negative");
        return useful_levels(sides.data(), int(sides.size()));
      },
      py::arg("shape"),
      R"doc(The largest number of levels that changes a transform of this shape (a
length, or a shape such as (height, width)): each level halves every side,
rounding up, while one side is longer than one sample. zu.dwt and zu.dwt2
warn (zu.LibraryWarning) when asked for more; the result is the same as with
this many.)doc");
  m.def(
      "dwt2_separable", [](py::object a, const std::string &wavelet, int levels) {
        return separable(a, wavelet, levels, true, "zu.dwt2_separable");
      },
      py::arg("a"), py::arg("wavelet"), py::arg("levels"),
      R"doc(Separable 2D transform: zu.dwt of `levels` levels along every row of a,
then along every column of the result (not a pyramid: every row and column
is decomposed fully). A new float64 array of a's shape.)doc");
  m.def(
      "idwt2_separable", [](py::object c, const std::string &wavelet, int levels) {
        return separable(c, wavelet, levels, false, "zu.idwt2_separable");
      },
      py::arg("c"), py::arg("wavelet"), py::arg("levels"), "Inverse of zu.dwt2_separable (rows first, then columns).");
  m.def(
      "dwt",
      [](py::object x, const std::string &wavelet, int levels, py::ssize_t axis, py::object workers) {
        // One axis is passed as an array of length 1, pointing at this call's own parameter, which
        // lives until the transform returns.
        return transform_batch(x, wavelet, levels, &axis, 1, workers, true, "zu.dwt");
      },
      py::arg("x"), py::arg("wavelet"), py::arg("levels"), py::arg("axis") = -1, py::arg("workers") = py::none(),
      R"doc(Forward 1D lifting wavelet transform.

x        array (converted to float64 once if it is not already); the
         transform runs along `axis`, every other axis is a batch of signals
wavelet  "5/3" or "9/7"
levels   number of decomposition levels (any; levels past single samples do nothing)
axis     the axis of the signals (default the last)
workers  threads a batch is spread over: None or -1 for every core this
         process may use (no more than there are signals), or a count

Returns a new C-contiguous float64 array of x's shape, each signal in the
library's layout: the last approximation first, then the details from the
coarsest level to the finest (the finest fill the last n // 2 places).
zu.subbands cuts it. Every signal is bit for bit zu.dwt of that signal
alone, whatever the workers.)doc");
  m.def(
      "idwt",
      [](py::object c, const std::string &wavelet, int levels, py::ssize_t axis, py::object workers) {
        return transform_batch(c, wavelet, levels, &axis, 1, workers, false, "zu.idwt");
      },
      py::arg("c"), py::arg("wavelet"), py::arg("levels"), py::arg("axis") = -1, py::arg("workers") = py::none(),
      "Inverse of zu.dwt (along `axis`, batches as zu.dwt): a new float64 array of c's shape.");
  m.def(
      "dwt2",
      [](py::object a, const std::string &wavelet, int levels, py::object axes, py::object workers) {
        py::ssize_t pair[2];
        // Fills pair in the order height axis, width axis. transform_batch takes the first as the
        // height and the last as the width, so the order must be kept.
        axes_pair(axes, pair, "zu.dwt2");
        return transform_batch(a, wavelet, levels, pair, 2, workers, true, "zu.dwt2");
      },
      py::arg("a"), py::arg("wavelet"), py::arg("levels"), py::arg("axes") = py::make_tuple(-2, -1),
      py::arg("workers") = py::none(),
      R"doc(Forward 2D lifting wavelet transform (rows, then columns, at each level).

a        array of pictures (converted to float64 once if needed): the
         transform runs over `axes`, every other axis is a batch
wavelet  "5/3" or "9/7"
levels   number of decomposition levels
axes     the pictures' (height axis, width axis), default (-2, -1)
workers  threads a batch is spread over: None or -1 for every core this
         process may use (no more than there are pictures), or a count

Returns a new C-contiguous float64 array of a's shape; in each picture at
each level the high-low band (high along the rows) at the top right,
low-high at the bottom left, high-high at the bottom right, and the last
low-low at the top left. zu.subbands2 cuts a picture into bands. Every
picture is bit for bit zu.dwt2 of that picture alone, whatever the workers.)doc");
  m.def(
      "idwt2",
      [](py::object c, const std::string &wavelet, int levels, py::object axes, py::object workers) {
        py::ssize_t pair[2];
        axes_pair(axes, pair, "zu.idwt2");
        return transform_batch(c, wavelet, levels, pair, 2, workers, false, "zu.idwt2");
      },
      py::arg("c"), py::arg("wavelet"), py::arg("levels"), py::arg("axes") = py::make_tuple(-2, -1),
      py::arg("workers") = py::none(),
      "Inverse of zu.dwt2 (over `axes`, batches as zu.dwt2): a new float64 array of c's shape.");

  py::class_<Wavelet1D>(m, "Wavelet", R"doc(A 1D wavelet prepared for one signal length.

Wavelet(wavelet, levels, length) keeps its work storage across calls, so
repeated transforms of the same length allocate nothing but their results
(or nothing at all with out=). Other lengths are refused with ValueError.
Threads may share one object: its calls take turns on the work storage,
those above 2^14 elements without the interpreter lock; an object per
thread lets them run at once.)doc")
      .def(py::init([](const std::string &wavelet, int levels, idx_t length) {
             // Refused here because the constructor would turn a negative length into 0 and
             // quietly make an object that takes any length.
             if (length < 0) throw py::value_error("zu.Wavelet: the length must not be negative");
             // pybind11 takes ownership of the new object. Constructing it in place matters, since
             // the mutex inside can be neither copied nor moved.
             return new Wavelet1D(wavelet, levels, length, "zu.Wavelet");
           }),
           py::arg("wavelet"), py::arg("levels"), py::arg("length"))
      .def(
          "forward", [](Wavelet1D &w, py::object x, py::object out) { return run1(w, x, out, true, "zu.Wavelet.forward"); },
          py::arg("x"), py::arg("out") = py::none(),
          "The transform of x (as zu.dwt), into out when given (float64, x's shape, not overlapping x).")
      .def(
          "inverse",
          [](Wavelet1D &w, py::object c, py::object out) { return run1(w, c, out, false, "zu.Wavelet.inverse"); },
          py::arg("c"), py::arg("out") = py::none(), "The inverse transform of c (as zu.idwt), into out when given.")
      .def_property_readonly("wavelet", [](const Wavelet1D &w) { return w.name; })
      .def_property_readonly("levels", [](const Wavelet1D &w) { return w.levels; })
      .def_property_readonly("length", [](const Wavelet1D &w) { return w.length; })
      .def("__repr__",
           [](const Wavelet1D &w) {
             // Reads as a constructor call. The name needs no escaping, as lifting_of lets only
             // "5/3" and "9/7" through.
             return "zu.Wavelet('" + w.name + "', levels=" + std::to_string(w.levels) +
                    ", length=" + std::to_string(w.length) + ")";
           })
      .def(py::pickle(
          [](const Wavelet1D &w) -> py::object { return py::make_tuple(w.name, w.levels, w.length); },
          [](py::object state) {
            return restored("zu.Wavelet", [&] {
              const py::tuple t = state_tuple(state, 3, "zu.Wavelet");
              const idx_t length = t[2].cast<idx_t>();
              // Repeated because loading a pickle does not pass through the init function above.
              if (length < 0) throw py::value_error("zu.Wavelet: the length must not be negative");
              return new Wavelet1D(t[0].cast<std::string>(), t[1].cast<int>(), length, "zu.Wavelet");
            });
          }));

  py::class_<Wavelet2D>(m, "Wavelet2D", R"doc(A 2D wavelet prepared for one image shape.

Wavelet2D(wavelet, levels, shape) keeps its work buffer across calls. Other
shapes are refused with ValueError, named (height, width). Threads may
share one object: its calls take turns on the work buffer, those above 2^14
elements without the interpreter lock; an object per thread lets them run
at once.)doc")
      .def(py::init([](const std::string &wavelet, int levels, std::pair<idx_t, idx_t> shape) {
             // Negative sides are refused before the constructor, which would treat them as no
             // shape at all. A side of 0 is allowed and leaves the object unprepared.
             if (shape.first < 0 || shape.second < 0) throw py::value_error("zu.Wavelet2D: negative shape");
             return new Wavelet2D(wavelet, levels, shape.first, shape.second, "zu.Wavelet2D");
           }),
           py::arg("wavelet"), py::arg("levels"), py::arg("shape"))
      .def(
          "forward",
          [](Wavelet2D &w, py::object a, py::object out) { return run2(w, a, out, true, "zu.Wavelet2D.forward"); },
          py::arg("a"), py::arg("out") = py::none(),
          "The transform of a (as zu.dwt2), into out when given (float64, a's shape; out may be a itself).")
      .def(
          "inverse",
          [](Wavelet2D &w, py::object c, py::object out) { return run2(w, c, out, false, "zu.Wavelet2D.inverse"); },
          py::arg("c"), py::arg("out") = py::none(), "The inverse transform of c (as zu.idwt2), into out when given.")
      .def_property_readonly("wavelet", [](const Wavelet2D &w) { return w.name; })
      .def_property_readonly("levels", [](const Wavelet2D &w) { return w.levels; })
      .def_property_readonly("shape", [](const Wavelet2D &w) { return py::make_tuple(w.height, w.width); })
      .def("__repr__",
           [](const Wavelet2D &w) {
             // Shows the stored shape, height first, so it agrees with the shape property and with
             // the argument the constructor takes.
             return "zu.Wavelet2D('" + w.name + "', levels=" + std::to_string(w.levels) + ", shape=(" +
                    std::to_string(w.height) + ", " + std::to_string(w.width) + "))";
           })
      .def(py::pickle(
          [](const Wavelet2D &w) -> py::object {
            // The shape is nested as a pair, which keeps three entries as in the 1D class and lets
            // it be read back with a single cast.
            return py::make_tuple(w.name, w.levels, py::make_tuple(w.height, w.width));
          },
          [](py::object state) {
            return restored("zu.Wavelet2D", [&] {
              const py::tuple t = state_tuple(state, 3, "zu.Wavelet2D");
              const auto shape = t[2].cast<std::pair<idx_t, idx_t>>();
              // The same test as in the init function, which loading bypasses. A wrong type in the
              // state fails earlier, in the casts inside restored().
              if (shape.first < 0 || shape.second < 0) throw py::value_error("zu.Wavelet2D: negative shape");
              return new Wavelet2D(t[0].cast<std::string>(), t[1].cast<int>(), shape.first, shape.second,
                                   "zu.Wavelet2D");
            });
          }));
}

}  // namespace zupy
