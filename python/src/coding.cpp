// Channel coding: convolutional codes and the five trellis decoders, called
// through the C API. The code's decoders write straight into the arrays
// they return; the other results are copied into numpy arrays once.
#include "common.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zupy {
namespace {

using DArr = py::array_t<double, py::array::c_style>;
using IArr = py::array_t<int, py::array::c_style>;
using BArr = py::array_t<std::uint8_t, py::array::c_style>;

// Clears numpy's write flag, so that assigning into a table read from a code raises an error
// instead of changing an array that the code itself does not use.
template <class T> py::array read_only(py::array_t<T, py::array::c_style> a) {
  a.attr("setflags")(py::arg("write") = false);
  return a;
}

// Owns one library code from construction to destruction. A constructed object has a non-null `c`,
// because the constructor raises otherwise, so the methods bound below use it unchecked. Copying
// is deleted because two owners would delete the same code twice.
struct Code {
  zu_convolutional_code_t *c = nullptr;
  Code(py::handle generators, int feedback) {
    IArr g = input<int>(generators, -1, "zu.ConvolutionalCode: generators");
    // A flat list of n generators is the single row of a code with k = 1: two polynomials become a
    // 1 x 2 matrix, hence k = 1 and n = 2.
    if (g.ndim() == 1) g = g.reshape({py::ssize_t(1), g.size()});
    if (g.ndim() != 2) throw py::value_error("zu.ConvolutionalCode: generators must be a k x n matrix");
    OwnedMat gm;
    int **gp = to_mat(g, gm, "zu.ConvolutionalCode: generators");
    // A refused matrix gives NULL with the reason, and tables beyond the
    // library's budget or the memory left NULL with ENOMEM.
    errno = 0;
    c = zu_convolutional_code_new(gp, feedback);
    // errno was cleared just before the call, so ENOMEM here can only come from it. Raising from
    // the constructor skips the destructor, which is harmless as `c` is null on this path.
    if (!c)
      raise_refusal("zu.ConvolutionalCode: the generator matrix was refused",
                    errno == ENOMEM ? PyExc_MemoryError : PyExc_ValueError);
    flush_warnings();
  }
  Code(const Code &) = delete;
  ~Code() { zu_convolutional_code_delete(c); }

  // Converts label metrics to the library's row-pointer form. The result belongs to `owner`, which
  // the caller must keep until the decoder has returned. The number of rows is not tested here:
  // the decoding methods compare it with nb_outputs after the call, when the library's reason is
  // there to be raised.
  double **metrics(py::handle m, OwnedMat &owner, const char *fn) const {
    const std::string what = named(fn, "metrics");
    DArr a = input<double>(m, 2, what.c_str());
    return to_mat(a, owner, what.c_str());
  }
  // The work of a trellis search over metrics of T steps, for WithoutGil.
  py::ssize_t search_work(double **metrics) const {
    // Steps times states times inputs is the number of branches visited: 1000 steps of a code with
    // 64 states and 2 inputs count 128000. The cast comes first so that the whole product is
    // computed in py::ssize_t, not in int.
    return py::ssize_t(mat_width(metrics)) * c->nb_states * c->nb_inputs;
  }
};

// The decoders' results: the refusal (metrics with too few rows, trellis
// entries that are not states) becomes ValueError with the library's reason.
struct Trellis {
  // The arguments in library form, held here so that they outlive the decoder call. `trellis`
  // holds ints and the other matrices doubles; the accessors at the end of the struct restore
  // those types.
  OwnedMat metrics, trellis, weights, side;
  // The constructor fills `initial`. with_final then fills `final_`, or with_side fills
  // `positions` and `side`, according to the decoder; the fields of the other kind stay unset and
  // must not be read.
  OwnedVec initial, final_, positions;
  // Labels, states and steps. L and S come from the shape of the trellis and T from the width of
  // the metrics; the remaining arguments are checked against them.
  idx_t L = 0, S = 0, T = 0;

  // Every array is converted first, then the shapes are compared, and only then are the library
  // forms made, so a mismatch raises before that work is done.
  Trellis(py::handle m, py::handle t, py::handle w, py::handle init, const char *fn) {
    DArr ma = input<double>(m, 2, named(fn, "metrics").c_str());
    IArr ta = input<int>(t, 2, named(fn, "trellis").c_str());
    DArr wa = input<double>(w, 2, named(fn, "weights").c_str());
    DArr ia = input<double>(init, 1, named(fn, "initial").c_str());
    // L is the trellis' row count, not that of the metrics, which may have more rows: 8 rows of
    // metrics with a trellis of 4 labels give L = 4, and `probabilities` returns 4 rows.
    L = idx_t(ta.shape(0));
    S = idx_t(ta.shape(1));
    T = idx_t(ma.shape(1));
    // Sizes the library leaves to the caller: checked here so that it never
    // reads past them.
    if (wa.shape(0) != L || wa.shape(1) != S)
      throw py::value_error(std::string(fn) + ": weights must have the trellis' shape (" + std::to_string(L) + ", " +
                            std::to_string(S) + ")");
    if (ia.size() != S) throw py::value_error(std::string(fn) + ": initial must have one weight per state");
    to_mat(ma, metrics, fn);
    to_mat(ta, trellis, fn);
    to_mat(wa, weights, fn);
    to_vec(ia, initial, fn);
  }
  // Needs S, so it can only follow the constructor. The same check serves weights and log weights,
  // since only their number matters here.
  void with_final(py::handle f, const char *fn) {
    DArr fa = input<double>(f, 1, named(fn, "final").c_str());
    if (fa.size() != S) throw py::value_error(std::string(fn) + ": final must have one weight per state");
    to_vec(fa, final_, fn);
  }
  // Takes the place of with_final for the decoders with side information. Three positions in a
  // trellis of 4 states need a 3 x 4 `side`: row i holds the state weights that go with
  // positions[i].
  void with_side(py::handle pos, py::handle sd, const char *fn) {
    IArr pa = input<int>(pos, 1, named(fn, "positions").c_str());
    DArr sa = input<double>(sd, 2, named(fn, "side").c_str());
    if (sa.shape(0) != pa.size() || sa.shape(1) != S)
      throw py::value_error(std::string(fn) + ": side must have one row of " + std::to_string(S) +
                            " state weights per position");
    to_vec(pa, positions, fn);
    to_mat(sa, side, fn);
  }
  // The owners keep untyped pointers, so each cast has to name the element type its field was
  // filled with above: int for `trellis` and `positions`, double for the others.
  double **m() const { return static_cast<double **>(metrics.m); }
  int **t() const { return static_cast<int **>(trellis.m); }
  double **w() const { return static_cast<double **>(weights.m); }
  double *init() const { return static_cast<double *>(initial.v); }
  double *fin() const { return static_cast<double *>(final_.v); }
  int *pos() const { return static_cast<int *>(positions.v); }
  double **sd() const { return static_cast<double **>(side.m); }
};

// Runs a decoder that returns one label per step and turns its outcome into a numpy array or an
// exception. `call` picks the library function and its arguments, so that the three Viterbi
// variants share the locking and the error handling.
template <class Call> py::array labels(Trellis &tr, Call call, const char *fn) {
  OwnedVec r;
  {
    // The block ends the unlocked part: raising, reading the pending warnings and building the
    // array come after it, with the interpreter lock held again. `call` therefore must not touch
    // Python objects, and it reads only the library forms in `tr`.
    const WithoutGil unlocked(py::ssize_t(tr.T) * tr.L);
    r.v = call(tr);
  }
  // Warnings are looked at before the pointer, because a refusal can come with a null result and
  // its reason would be lost behind bad_alloc. What is left, a null without a reason, is taken as
  // lack of memory. Any warning counts as a refusal here, whereas ConvolutionalCode.decode lets
  // some through.
  if (!pending_warnings().empty()) raise_refusal(fn);
  if (!r.v) throw std::bad_alloc();
  return from_vec(static_cast<int *>(r.v));
}

// The counterpart of `labels` for the decoders that return an L x T matrix, with the same order of
// checks.
template <class Call> py::array probabilities(Trellis &tr, Call call, const char *fn) {
  OwnedMat r;
  {
    const WithoutGil unlocked(py::ssize_t(tr.T) * tr.L);
    r.m = call(tr);
  }
  if (!pending_warnings().empty()) raise_refusal(fn);
  if (!r.m) throw std::bad_alloc();
  // An L x 0 result has rows of no width: the shape comes from the trellis.
  auto out = empty<double>({tr.L, tr.T});
  double **rows = static_cast<double **>(r.m);
  // Rows are copied one at a time through the library's row pointers, T doubles each. With T = 0
  // the copy is skipped, as element (l, 0) does not exist in an array without columns and asking
  // for its address would raise.
  for (idx_t l = 0; l < tr.L; ++l)
    if (tr.T) std::memcpy(out.mutable_data(l, 0), rows[l], std::size_t(tr.T) * sizeof(double));
  return out;
}

// Starts with a line break and ends without one: each decoder below puts its own sentence in front
// and appends the lines of its last arguments.
const char *kTrellisDoc = R"doc(
metrics  L' x T float64, metrics[l, t] the likelihood of label l at step t (L' >= L)
trellis  L x S int32, trellis[l, s] the state reached from s by label l, or zu.NULL_INDEX
weights  L x S float64 branch weights
initial  S weights of the states before the first step)doc";

// ---- puncturing, tail-biting, hard decisions and the common bit order ----

bool is_float(py::handle a) {
  // Decides between values and bits. Arrays go by their dtype, so float32 counts as well as
  // float64; a list or tuple goes by its first element alone, so [1.0, 0] is a float frame and [0,
  // 1.0] is not. An empty list is not float and gives uint8 results.
  return py::isinstance<py::array>(a) ? py::array(py::reinterpret_borrow<py::object>(a)).dtype().kind() == 'f'
                                      : py::isinstance<py::float_>(a) ||
                                            (py::isinstance<py::sequence>(a) && py::len(a) > 0 &&
                                             py::isinstance<py::float_>(py::reinterpret_borrow<py::sequence>(a)[0]));
}

// A puncturing pattern for the length of one library call. `m` points to what `owner` holds, so it
// is valid only while this object lives; the bindings below keep it in a local variable next to
// the call.
struct PatternArg {
  OwnedMat owner;
  int **m;
  PatternArg(py::handle pattern, const char *fn) {
    const std::string what = named(fn, "pattern");
    IArr p = input<int>(pattern, 2, what.c_str());
    m = to_mat(p, owner, what.c_str());
  }
};

// Optional erasure marks (None: no erasure).
byte *marks(py::handle erased, OwnedVec &owner, const char *fn) {
  // The null pointer goes on to the library as it is. Otherwise the pointer belongs to `owner`,
  // which the caller has to keep until the library call is over.
  if (erased.is_none()) return nullptr;
  const std::string what = named(fn, "erased");
  return to_vec(input<std::uint8_t>(erased, 1, what.c_str()), owner, what.c_str());
}

// A frame (argument `arg`) converted by a library function that takes bits
// or values and returns the same kind: uint8 bits, or float64 values for a
// float array.
template <class Bits, class Values>
py::array same_kind(py::handle frame, const char *fn, const char *arg, Bits bits, Values values) {
  // Two names are passed on: `what` names the argument, `fn` the function. Just one of the two
  // callables is run, chosen by is_float, so both may write to the same variable of the caller, as
  // in depuncture.
  const std::string what = named(fn, arg);
  if (is_float(frame)) return vector_result<double, double>(frame, what.c_str(), fn, values);
  return vector_result<std::uint8_t, std::uint8_t>(frame, what.c_str(), fn, bits);
}

// The 2^n x T label metrics of the T steps of n received elements (argument
// `arg`, of T's kind) with their optional erasure marks, which `fill`
// writes into a library matrix of that shape.
template <class T, class Fill>
py::array label_metrics(py::handle received, int n, py::handle erased, const char *fn, const char *arg,
                        const char *elements, Fill fill) {
  auto r = input<T>(received, 1, named(fn, arg).c_str());
  // The range of n is tested first, so the remainder is not taken with n = 0, and n <= 30 keeps 1
  // << n within a 32-bit int. For n = 2, six elements are 3 steps and give a 4 x 3 matrix; five
  // are refused.
  if (n < 1 || n > 30 || r.size() % n)
    throw py::value_error(std::string(fn) + ": the " + elements + " are not whole steps of n");
  OwnedVec rv, ev;
  OwnedMat out(mat_new(1 << n, idx_t(r.size() / n)));
  if (!out.m) throw std::bad_alloc();
  T *rp = to_vec(r, rv, fn);
  byte *ep = marks(erased, ev, fn);
  {
    // The work is T steps times 2^n labels times n elements, which is the input's size shifted by
    // n: 6 elements with n = 2 count 6 << 2 = 24 = 3 * 4 * 2.
    const WithoutGil unlocked(r.size() << n);
    fill(rp, ep, static_cast<double **>(out.m));
  }
  // `fill` returns nothing, so a pending warning is the only sign that the library refused its
  // arguments; without this test the matrix would be returned with whatever it held.
  if (!pending_warnings().empty()) raise_refusal(fn);
  return from_mat(static_cast<double **>(out.m));
}

// Only these two spellings are accepted. tailbiting_decode calls this before it converts the
// metrics, so a misspelt name raises at once.
zu_tailbiting_search_t search_of(const std::string &name) {
  if (name == "exact") return ZU_TAILBITING_EXACT;
  if (name == "wrap") return ZU_TAILBITING_WRAP;
  throw py::value_error("zu.tailbiting_decode: search must be 'exact' or 'wrap', not '" + name + "'");
}

void bind_coding_toolbox(py::module_ &m) {
  m.def(
      "puncture_pattern_133_171",
      [](int numerator, int denominator) {
        // The result passes through checked_result before `p` takes it over; from_mat then makes
        // the numpy array and `p` releases the library's matrix at the end.
        OwnedMat p(checked_result(zu_puncture_pattern_133_171(numerator, denominator), "zu.puncture_pattern_133_171"));
        return from_mat(static_cast<int **>(p.m));
      },
      py::arg("numerator"), py::arg("denominator"),
      "The IEEE 802.11a puncturing pattern (2 x P int32) of the code [133 171] at rate 1/2, 2/3, 3/4 or 5/6:\n"
      "row 0 punctures the output of 133, row 1 that of 171 (the rows are the generator columns).");
  m.def(
      "puncture_rate",
      [](py::object pattern, int k) {
        PatternArg p(pattern, "zu.puncture_rate");
        // A double cannot be null, so the library signals refusal with NaN. A 2 x 3 pattern with
        // four ones and k = 1 gives 1 * 3 / 4 = 0.75.
        const double r = zu_puncture_rate(p.m, k);
        if (std::isnan(r)) raise_refusal("zu.puncture_rate");
        return r;
      },
      py::arg("pattern"), py::arg("k") = 1, "k P / (number of ones): the rate of the punctured code.");
  m.def(
      "puncture",
      [](py::object pattern, py::object frame) {
        // The pattern must outlive both callables, which refer to it; same_kind runs one of them
        // before it returns. With the rows 1 1 0 and 1 0 1, a frame of 3 steps shrinks from 6
        // elements to 4.
        PatternArg p(pattern, "zu.puncture");
        return same_kind(
            frame, "zu.puncture", "frame", [&](byte *b) { return zu_puncture_bits(p.m, b); },
            [&](double *v) { return zu_puncture_values(p.m, v); });
      },
      py::arg("pattern"), py::arg("frame"),
      "The bits (uint8) or values (float64) the pattern keeps of a frame of n per step, n the pattern's height:\n"
      "pattern[j, t mod P] = 1 keeps generator column j's bit of step t; kept bits step by step, within a\n"
      "step in the encoder's order.");
  m.def(
      "depuncture",
      [](py::object pattern, py::object kept, int steps) {
        PatternArg p(pattern, "zu.depuncture");
        OwnedVec erased;
        const char *fn = "zu.depuncture";
        // The library returns the marks through this pointer beside the frame, on the bit path and
        // on the value path alike. It starts as null so that it is defined whichever callable
        // runs.
        bvec e = nullptr;
        py::array full = same_kind(
            kept, fn, "kept", [&](byte *b) { return zu_depuncture_bits(p.m, b, steps, &e); },
            [&](double *v) { return zu_depuncture_values(p.m, v, steps, &e); });
        // `e` is read only after same_kind has returned, as it is set during that call. From here
        // `erased` owns the marks and frees them once they are copied. For the pattern rows 1 1 0
        // and 1 0 1, 4 kept elements and 3 steps give 6 places, two of them marked.
        erased.v = e;
        return py::make_tuple(full, from_vec(static_cast<std::uint8_t *>(erased.v)));
      },
      py::arg("pattern"), py::arg("kept"), py::arg("steps"),
      "(frame, erased): the kept bits or values back in their places among n x steps, 0 where the pattern\n"
      "dropped one, and the erasure marks (uint8, 1 at the dropped places).");
  m.def(
      "bpsk_label_metrics",
      [](py::object received, int n, double sigma, py::object erased) {
        // Received values are read as float64 whatever their type, unlike in `puncture`, where the
        // type of the frame picks the function. sigma is handed on unchanged.
        return label_metrics<double>(received, n, erased, "zu.bpsk_label_metrics", "received", "values",
                                     [&](double *r, byte *e, double **out) {
                                       zu_bpsk_awgn_label_metrics_erased(r, e, n, sigma, out);
                                     });
      },
      py::arg("received"), py::arg("n"), py::arg("sigma"), py::arg("erased") = py::none(),
      "BPSK label metrics (2^n x T) of received values, n per step, leaving the erased ones out.");
  m.def(
      "hard_label_metrics",
      [](py::object bits, int n, py::object erased) {
        // For n = 2 a label that differs from the received pair in both bits gets -2, or -1 when
        // one of those bits is erased. The scores need no noise level, hence no sigma argument.
        return label_metrics<std::uint8_t>(bits, n, erased, "zu.hard_label_metrics", "bits", "bits",
                                           [&](byte *b, byte *e, double **out) { zu_hard_label_metrics(b, e, n, out); });
      },
      py::arg("bits"), py::arg("n"), py::arg("erased") = py::none(),
      "Hamming label metrics (2^n x T): minus the distance between each label and the received bits, erased\n"
      "bits left out. With them ConvolutionalCode.decode is a minimum-distance decoder.");
  m.def(
      "llr_hard_bits",
      [](py::object bits, double p, py::object erased) {
        const char *fn = "zu.llr_hard_bits";
        OwnedVec bv, ev, out;
        const std::string what = named(fn, "bits");
        BArr b = input<std::uint8_t>(bits, 1, what.c_str());
        // `bv` and `ev` keep the bits and the marks alive through the unlocked call, and `out`
        // owns the result, so all three are released even when checked_result raises.
        byte *bp = to_vec(b, bv, what.c_str());
        byte *ep = marks(erased, ev, fn);
        {
          // One LLR per bit, so the length is the work. With p = 0.1 each has the magnitude ln(0.9
          // / 0.1), about 2.2.
          const WithoutGil unlocked(b.size());
          out.v = zu_llr_hard_bits(bp, ep, p);
        }
        checked_result(out.v, fn);
        return from_vec(static_cast<double *>(out.v));
      },
      py::arg("bits"), py::arg("p"), py::arg("erased") = py::none(),
      "LLRs of bits received over a binary symmetric channel of crossover probability p: +-ln((1-p)/p), 0 if erased.");
  m.def(
      "tailbiting_encode",
      [](Code &c, py::object bits) {
        const char *fn = "zu.tailbiting_encode";
        OwnedVec in, out;
        const std::string what = named(fn, "bits");
        BArr b = input<std::uint8_t>(bits, 1, what.c_str());
        byte *bp = to_vec(b, in, what.c_str());
        {
          // The work is the number of bits times n, which is the codeword's length for k = 1 and
          // an overestimate for larger k. b.size() is a py::ssize_t, so the product is not
          // computed in int.
          const WithoutGil unlocked(b.size() * c.c->n);
          out.v = zu_tailbiting_encode(c.c, bp);
        }
        checked_result(out.v, fn);
        return from_vec(static_cast<std::uint8_t *>(out.v));
      },
      py::arg("code"), py::arg("bits"),
      "The tail-biting codeword of the bits (feedforward codes): the encoder starts in the state the frame's\n"
      "last inputs leave and ends there.");
  m.def(
      "tailbiting_decode",
      [](Code &c, py::object metrics, const std::string &search, int passes) {
        const char *fn = "zu.tailbiting_decode";
        const zu_tailbiting_search_t s = search_of(search);
        OwnedMat mm;
        double **mp = c.metrics(metrics, mm, fn);
        OwnedVec out;
        double metric = 0;
        {
          // The exact search is counted as one trellis search per state, the wrap-around one as
          // one per pass. For 100 steps, 64 states and 2 inputs a search is 12800 branches: 819200
          // for 'exact', 51200 for 'wrap' with 4 passes.
          const WithoutGil unlocked(c.search_work(mp) * (search == "exact" ? c.c->nb_states : passes));
          out.v = zu_tailbiting_decode(c.c, mp, s, passes, &metric);
        }
        // A null without a reason means no memory was left. It has to be told apart first, because
        // raise_refusal on the next line relies on a pending reason.
        if (!out.v && pending_warnings().empty()) throw std::bad_alloc();
        // Refusals are a null result, metrics with fewer than 2^n rows, and a wrap-around search
        // without a pass; `passes` is not tested for 'exact', which does not use it. Warnings in
        // other cases accompany a valid result and are flushed instead.
        if (!out.v || Vec_length(mm.m) < c.c->nb_outputs || (search == "wrap" && passes < 1)) raise_refusal(fn);
        flush_warnings();
        return py::make_tuple(from_vec(static_cast<std::uint8_t *>(out.v)), metric);
      },
      py::arg("code"), py::arg("metrics"), py::arg("search") = "exact", py::arg("passes") = 4,
      "(bits, metric): the best tail-biting path ('exact': maximum likelihood) or a wrap-around decision\n"
      "('wrap', up to `passes` passes) from the label metrics (2^n x T), and the path's metric.");
  const char *order_doc =
      "Each step of a frame reversed, between the library's order (generator column n-1's bit first; the\n"
      "first information bit of a step on row k-1) and the common one (column 0 first, row 0): kind is\n"
      "'coded' (n per step) or 'information' (k per step). uint8 bits, or float64 values.";
  // Makes the function for one direction. The returned lambda holds `to` by value because it
  // outlives this call, being kept by the module. The inner lambdas may capture by reference, as
  // same_kind runs them before it returns.
  auto order = [](bool to) {
    return [to](Code &c, py::object frame, const std::string &kind) {
      const char *fn = to ? "zu.to_common" : "zu.from_common";
      // Tested before the frame is converted; past this point `coded` false can only mean
      // 'information'.
      if (kind != "coded" && kind != "information")
        throw py::value_error(std::string(fn) + ": kind must be 'coded' or 'information'");
      const bool coded = kind == "coded";
      // Direction, kind and element type together choose one of eight library functions. For n = 3
      // a coded step stored as columns 2, 1, 0 becomes 0, 1, 2, and the other direction undoes it.
      return same_kind(
          frame, fn, "frame",
          [&](byte *b) {
            return coded ? (to ? zu_coded_bits_to_common(c.c, b) : zu_coded_bits_from_common(c.c, b))
                         : (to ? zu_information_bits_to_common(c.c, b) : zu_information_bits_from_common(c.c, b));
          },
          [&](double *v) {
            return coded ? (to ? zu_coded_values_to_common(c.c, v) : zu_coded_values_from_common(c.c, v))
                         : (to ? zu_information_values_to_common(c.c, v) : zu_information_values_from_common(c.c, v));
          });
    };
  };
  // Both directions come from the same factory and share one doc string, so a change to the
  // arguments has to suit both.
  m.def("to_common", order(true), py::arg("code"), py::arg("frame"), py::arg("kind") = "coded", order_doc);
  m.def("from_common", order(false), py::arg("code"), py::arg("frame"), py::arg("kind") = "coded", order_doc);
  // Takes the pattern instead of a code, because the number of kept bits differs from step to
  // step. With the rows 1 1 0 and 1 0 1 the steps keep 2, 1 and 1 bits, so only the first step of
  // each period is changed by the reversal.
  auto punctured_order = [](bool to) {
    return [to](py::object pattern, py::object frame) {
      const char *fn = to ? "zu.punctured_to_common" : "zu.punctured_from_common";
      PatternArg p(pattern, fn);
      return same_kind(
          frame, fn, "frame",
          [&](byte *b) { return to ? zu_punctured_bits_to_common(p.m, b) : zu_punctured_bits_from_common(p.m, b); },
          [&](double *v) { return to ? zu_punctured_values_to_common(p.m, v) : zu_punctured_values_from_common(p.m, v); });
    };
  };
  m.def("punctured_to_common", punctured_order(true), py::arg("pattern"), py::arg("frame"),
        "A punctured frame with each step's kept bits reversed (the common order).");
  m.def("punctured_from_common", punctured_order(false), py::arg("pattern"), py::arg("frame"),
        "The inverse of punctured_to_common (the same reversal).");
}

// ---- end of puncturing, tail-biting, hard decisions and the common bit order ----

}  // namespace

// Gives code outside this unnamed namespace, where Code cannot be named, the library's pointer. It
// is borrowed: it stays valid only while the Python object lives, and the caller must not delete
// it. Any other object gives null without an exception, so the caller has to test for it.
zu_convolutional_code_t *convolutional_code_of(py::handle code) {
  return py::isinstance<Code>(code) ? py::cast<Code &>(code).c : nullptr;
}

void bind_coding(py::module_ &m) {
  // The conversion to int makes the attribute an ordinary Python integer, which compares directly
  // with the int32 entries of the tables.
  m.attr("NULL_INDEX") = int(NULL_INDEX);

  // The constructor lambda returns a new Code that pybind11 then owns, so the library's code is
  // deleted together with the Python object. Methods get it by reference.
  py::class_<Code>(m, "ConvolutionalCode", R"doc(A convolutional code with k input bits and n output bits per step.

ConvolutionalCode(generators, feedback=0): generators is a k x n matrix of
generator polynomials (ints; a list of n ints is one line), feedback the
feedback polynomial (0 for a feedforward code). Codes the library cannot
build raise ValueError with its reason; codes whose trellis tables would
take more than the library's budget of 1 GiB (memory 24 at rate 1/2, 22 at
rate 1/4), or more memory than is left, raise MemoryError before anything
is allocated. The trellis tables are read-only
arrays; encoding starts in state 0 and appends no tail.)doc")
      .def(py::init([](py::object g, int feedback) { return new Code(g, feedback); }), py::arg("generators"),
           py::arg("feedback") = 0)
      .def("__repr__",
           [](const Code &c) {
             std::string rows;
             // One bracketed row per input bit, the polynomials in octal. The outer brackets are
             // there for k = 1 too, so the text shows the k x n form even when the code was built
             // from a flat list.
             for (int i = 0; i < c.c->k; ++i) {
               rows += i ? ", [" : "[";
               for (int j = 0; j < c.c->n; ++j) rows += (j ? ", " : "") + octal(c.c->generators[i][j]);
               rows += "]";
             }
             return "zu.ConvolutionalCode([" + rows + "], feedback=" + octal(c.c->feedback) + ")";
           })
      .def(py::pickle(
          [](const Code &c) -> py::object { return py::make_tuple(from_mat(c.c->generators), c.c->feedback); },
          [](py::object state) {
            // A pickle holds only the generators and the feedback. Loading goes through the
            // constructor again, which rebuilds the trellis tables and applies the same checks as
            // a call from Python, so a pickle cannot bring tables that disagree with the
            // polynomials.
            return restored("zu.ConvolutionalCode", [&] {
              const py::tuple t = state_tuple(state, 2, "zu.ConvolutionalCode");
              return new Code(t[0], t[1].cast<int>());
            });
          }))
      .def(
          "encode",
          [](Code &c, py::object bits) {
            const char *what = "zu.ConvolutionalCode.encode: bits";
            BArr b = input<std::uint8_t>(bits, 1, what);
            OwnedVec in, out;
            byte *bp = to_vec(b, in, what);
            {
              // The work is the number of output bits. The division comes first and counts whole
              // steps: 10 bits with k = 2 and n = 3 are 5 steps and 15 output bits.
              const WithoutGil unlocked(b.size() / c.c->k * c.c->n);
              // The encoder is a function pointer in the code itself and takes that code as its
              // first argument; `in` and `out` own its input and its result.
              out.v = c.c->encode(c.c, bp);
            }
            checked_result(out.v, "zu.ConvolutionalCode.encode");
            return from_vec(static_cast<std::uint8_t *>(out.v));
          },
          py::arg("bits"),
          "Encodes bits (non-zero reads as 1), k per step: a uint8 array of n bits per step, the most significant first.")
      .def(
          "encode_symbols",
          [](Code &c, py::object symbols) {
            const char *what = "zu.ConvolutionalCode.encode_symbols: symbols";
            IArr s = input<int>(symbols, 1, what);
            OwnedVec in, out;
            int *sp = to_vec(s, in, what);
            {
              // One table step per symbol, whatever k and n are, so the number of symbols is the
              // work.
              const WithoutGil unlocked(s.size());
              out.v = c.c->encode_symbolic(c.c, sp);
            }
            // A symbol out of range does not end in an exception here: the labels are returned,
            // and the warning tells where they stop being valid.
            checked_result(out.v, "zu.ConvolutionalCode.encode_symbols");
            return from_vec(static_cast<int *>(out.v));
          },
          py::arg("symbols"),
          "One output label (int32) per input symbol; after a symbol outside 0 .. 2^k - 1 the labels are "
          "zu.NULL_INDEX and a zu.LibraryWarning says where.")
      .def(
          "decode",
          [](Code &c, py::object metrics) {
            OwnedMat mm;
            double **mp = c.metrics(metrics, mm, "zu.ConvolutionalCode.decode");
            // Computed in 64 bits, as steps times k can pass the 32-bit range: 1.5 * 10^9 steps
            // with k = 2 are 3 * 10^9 bits, which an int would wrap before the test below.
            const std::int64_t bits = std::int64_t(mat_width(mp)) * c.c->k;
            if (bits > INT32_MAX) throw std::bad_alloc();  // more bits than one vector holds
            // The decoder writes straight into the array it returns.
            py::array_t<std::uint8_t, py::array::c_style> out(bits);
            // Receives the decoder's count, negative when it ran out of memory. The array is made
            // before the lock is released, since creating a Python object needs it.
            idx_t written;
            {
              const WithoutGil unlocked(c.search_work(mp));
              written = zu_viterbi_decode_into(c.c, mp, out.mutable_data());
            }
            if (written < 0) throw std::bad_alloc();
            // Too few rows are recognised by comparing the shape, not by the presence of a
            // warning, because a warning can also mean that every path was impossible. That one
            // goes with a valid array of zeros and is passed on by flush_warnings.
            if (Vec_length(mm.m) < c.c->nb_outputs) raise_refusal("zu.ConvolutionalCode.decode");
            flush_warnings();
            return out;
          },
          py::arg("metrics"),
          R"doc(Maximum-likelihood (Viterbi) decoding from state 0.

metrics is 2^n x T (float64), metrics[l, t] the log-likelihood of label l at
step t. Returns k x T bits (uint8), the inverse of encode. Fewer than 2^n rows
raise ValueError; when every path is impossible a zu.LibraryWarning is given
and the bits are 0.)doc")
      .def(
          "decode_symbols",
          [](Code &c, py::object metrics) {
            OwnedMat mm;
            double **mp = c.metrics(metrics, mm, "zu.ConvolutionalCode.decode_symbols");
            // One symbol per step, so the length is the width of the metrics itself and the size
            // test of `decode` for steps times k is not needed.
            py::array_t<int, py::array::c_style> out(py::ssize_t(mat_width(mp)));
            idx_t written;
            {
              const WithoutGil unlocked(c.search_work(mp));
              written = zu_viterbi_decode_symbolic_into(c.c, mp, out.mutable_data());
            }
            if (written < 0) throw std::bad_alloc();
            // The same order as in `decode`: lack of memory first, then missing rows, and last the
            // warnings that accompany a result.
            if (Vec_length(mm.m) < c.c->nb_outputs) raise_refusal("zu.ConvolutionalCode.decode_symbols");
            flush_warnings();
            return out;
          },
          py::arg("metrics"), "As decode, giving one input symbol (int32) per step.")
      .def_property_readonly("k", [](const Code &c) { return c.c->k; })
      .def_property_readonly("n", [](const Code &c) { return c.c->n; })
      .def_property_readonly("memory", [](const Code &c) { return c.c->memory; })
      .def_property_readonly("nb_states", [](const Code &c) { return c.c->nb_states; })
      .def_property_readonly("nb_inputs", [](const Code &c) { return c.c->nb_inputs; })
      .def_property_readonly("nb_outputs", [](const Code &c) { return c.c->nb_outputs; })
      .def_property_readonly("feedback", [](const Code &c) { return c.c->feedback; })
      .def_property_readonly("generators", [](const Code &c) { return read_only(from_mat(c.c->generators)); })
      .def_property_readonly("next_state", [](const Code &c) { return read_only(from_mat(c.c->next_state)); },
                             "2^n x 2^M: [l, s] the state reached from s by label l, or zu.NULL_INDEX.")
      .def_property_readonly("output", [](const Code &c) { return read_only(from_mat(c.c->output)); },
                             "2^k x 2^M: [u, s] the label of input u from state s.")
      .def_property_readonly("input", [](const Code &c) { return read_only(from_mat(c.c->input)); },
                             "2^n x 2^M: [l, s] the input of the branch from s labelled l, or zu.NULL_INDEX.")
      .def_property_readonly("start_metrics", [](const Code &c) { return read_only(from_vec(c.c->start_metrics)); })
      .def_property_readonly("end_metrics", [](const Code &c) { return read_only(from_vec(c.c->end_metrics)); })
      .def_property_readonly("branch_weights", [](const Code &c) { return read_only(from_mat(c.c->branch_weights)); })
      .def_property_readonly(
          "is_catastrophic",
          [](const Code &c) {
            // The library answers in three ways: 1 for catastrophic, 0 for not, negative when it
            // could not decide. The last must be raised, or it would read as False.
            const int verdict = zu_convolutional_code_is_catastrophic(c.c);
            if (verdict < 0) raise_refusal("zu.ConvolutionalCode.is_catastrophic");
            return verdict == 1;
          },
          "True when some input of infinite weight gives an output of finite weight (a cycle of zero-weight "
          "branches with a non-zero input), so that a few channel errors can cause endless bit errors.")
      .def_property_readonly(
          "free_distance",
          [](const Code &c) {
            // A distance is not negative, which leaves the negative values free to signal a
            // refusal, such as that of a catastrophic code.
            const int d = zu_convolutional_code_free_distance(c.c);
            if (d < 0) raise_refusal("zu.ConvolutionalCode.free_distance");
            return d;
          },
          "The least output weight of an error event; a catastrophic code raises ValueError.")
      .def(
          "distance_spectrum",
          [](const Code &c, int terms) {
            OwnedMat r;
            {
              // Released unconditionally, without the work estimate that WithoutGil takes
              // elsewhere. The block closes before checked_result, which needs the lock to raise.
              py::gil_scoped_release unlocked;
              r.m = zu_convolutional_code_distance_spectrum(c.c, terms);
            }
            checked_result(r.m, "zu.ConvolutionalCode.distance_spectrum");
            return from_mat(static_cast<double *const *>(r.m));
          },
          py::arg("terms"),
          R"doc(The first `terms` terms of the distance spectrum, from the free distance on.

A 3 x terms float64 array, column j for the output weight d = d_free + j:
row 0 d, row 1 a_d (the number of error events of weight d), row 2 c_d (their
total number of wrong input bits, the weight of the union bound). The counts
are exact integers below 2^53. A catastrophic code, an encoder whose
zero-weight cycles make the counts infinite, terms < 1 or a search past the
library's budget of 2^30 branch visits raise ValueError with the reason.)doc")
      .def(
          "union_bound",
          [](const Code &c, py::object spectrum, py::object ebn0_db) {
            const char *fn = "zu.ConvolutionalCode.union_bound";
            DArr sa = input<double>(spectrum, 2, named(fn, "spectrum").c_str());
            // Any number of dimensions is accepted, none included: a plain float becomes a
            // 0-dimensional array of size 1 and runs through the same loop as the others.
            DArr ea = input<double>(ebn0_db, -1, named(fn, "ebn0_db").c_str());
            OwnedMat sm;
            double **sp = to_mat(sa, sm, fn);
            std::vector<py::ssize_t> shape(ea.shape(), ea.shape() + ea.ndim());
            auto out = empty<double>(shape);
            const double *e = ea.data();
            double *o = out.mutable_data();
            // Both arrays are C-contiguous and of equal shape, so one flat index pairs each Eb/N0
            // with its result: a 2 x 3 input is simply 6 values. The loop keeps the interpreter
            // lock.
            for (py::ssize_t i = 0; i < ea.size(); i++) o[i] = zu_convolutional_code_union_bound(c.c, sp, e[i]);
            // Looked at once after the loop, as the spectrum is the same for every point; when it
            // is refused, the values already written are dropped with `out`.
            if (!pending_warnings().empty()) raise_refusal(fn);
            // A float in gives a float out, not a 0-dimensional array. Both returns are wrapped as
            // py::object because a lambda can have only one return type.
            if (ea.ndim() == 0) return py::object(py::float_(o[0]));
            return py::object(out);
          },
          py::arg("spectrum"), py::arg("ebn0_db"),
          R"doc(The union bound on the bit-error rate of soft-decision decoding, BPSK over AWGN:

(1/k) sum over the columns of c_d Q(sqrt(2 d R Eb/N0)), R = k/n, from a
spectrum as distance_spectrum gives it (only its rows 0 and 2 are read), at
each Eb/N0 of ebn0_db (decibels; a float gives a float, an array an array of
its shape). Truncated to the terms given, it is the leading part of the bound:
close to the simulated rate from a few dB on, loose below. A spectrum that
is not 3 rows raises ValueError.)doc");

  // The five decoders below share one course: Trellis converts and checks, with_final or with_side
  // adds the last arguments, then `labels` or `probabilities` runs the call. The doc strings are
  // temporaries, which is enough because pybind11 copies the text when it defines the function.
  m.def(
      "viterbi",
      [](py::object metrics, py::object trellis, py::object weights, py::object initial, py::object final) {
        Trellis tr(metrics, trellis, weights, initial, "zu.viterbi");
        tr.with_final(final, "zu.viterbi");
        // The lambda captures nothing and takes all its arguments from `t`. Inside it `viterbi` is
        // the library's function, not the Python one defined here.
        return labels(tr, [](Trellis &t) { return viterbi(t.m(), t.t(), t.w(), t.init(), t.fin()); }, "zu.viterbi");
      },
      py::arg("metrics"), py::arg("trellis"), py::arg("weights"), py::arg("initial"), py::arg("final"),
      (std::string("Most likely label sequence (int32, T labels), probability domain.") + kTrellisDoc +
       "\nfinal    S weights of the states after the last step")
          .c_str());
  m.def(
      "logviterbi",
      [](py::object metrics, py::object trellis, py::object weights, py::object initial, py::object final) {
        // The same shapes as for viterbi, and nothing here takes logarithms: the caller must
        // already give metrics, weights, initial and final in the log domain.
        Trellis tr(metrics, trellis, weights, initial, "zu.logviterbi");
        tr.with_final(final, "zu.logviterbi");
        return labels(tr, [](Trellis &t) { return logviterbi(t.m(), t.t(), t.w(), t.init(), t.fin()); },
                      "zu.logviterbi");
      },
      py::arg("metrics"), py::arg("trellis"), py::arg("weights"), py::arg("initial"), py::arg("final"),
      (std::string("Most likely label sequence, everything in the log domain.") + kTrellisDoc +
       "\nfinal    S log weights of the states after the last step")
          .c_str());
  m.def(
      "viterbi_side",
      [](py::object metrics, py::object trellis, py::object weights, py::object initial, py::object positions,
         py::object side) {
        Trellis tr(metrics, trellis, weights, initial, "zu.viterbi_side");
        // Replaces with_final: `final_` stays unset, so the call must use pos() and sd() and not
        // fin().
        tr.with_side(positions, side, "zu.viterbi_side");
        return labels(tr, [](Trellis &t) { return viterbi_side(t.m(), t.t(), t.w(), t.init(), t.pos(), t.sd()); },
                      "zu.viterbi_side");
      },
      py::arg("metrics"), py::arg("trellis"), py::arg("weights"), py::arg("initial"), py::arg("positions"),
      py::arg("side"),
      (std::string("zu.viterbi with side information instead of final weights.") + kTrellisDoc +
       "\npositions  steps 1 .. T, increasing\nside     one row of S state weights per position")
          .c_str());
  m.def(
      "bcjr",
      [](py::object metrics, py::object trellis, py::object weights, py::object initial, py::object final) {
        Trellis tr(metrics, trellis, weights, initial, "zu.bcjr");
        tr.with_final(final, "zu.bcjr");
        // Goes through `probabilities`, as the result is a matrix of doubles; `labels` would read
        // it as a vector of ints.
        return probabilities(tr, [](Trellis &t) { return bcjr(t.m(), t.t(), t.w(), t.init(), t.fin()); }, "zu.bcjr");
      },
      py::arg("metrics"), py::arg("trellis"), py::arg("weights"), py::arg("initial"), py::arg("final"),
      (std::string("A-posteriori label probabilities, L x T float64 (each column sums to 1).") + kTrellisDoc +
       "\nfinal    S weights of the states after the last step")
          .c_str());
  m.def(
      "bcjr_side",
      [](py::object metrics, py::object trellis, py::object weights, py::object initial, py::object positions,
         py::object side) {
        Trellis tr(metrics, trellis, weights, initial, "zu.bcjr_side");
        // The arguments of viterbi_side with the result of bcjr: side information in, an L x T
        // matrix out.
        tr.with_side(positions, side, "zu.bcjr_side");
        return probabilities(tr, [](Trellis &t) { return bcjr_side(t.m(), t.t(), t.w(), t.init(), t.pos(), t.sd()); },
                             "zu.bcjr_side");
      },
      py::arg("metrics"), py::arg("trellis"), py::arg("weights"), py::arg("initial"), py::arg("positions"),
      py::arg("side"),
      (std::string("zu.bcjr with side information instead of final weights.") + kTrellisDoc +
       "\npositions  steps 1 .. T, increasing\nside     one row of S state weights per position")
          .c_str());
  // Comes after the class is registered, so that pybind11 can show ConvolutionalCode, and not a
  // C++ type name, in the signatures of the functions that take a Code.
  bind_coding_toolbox(m);
}

}  // namespace zupy
