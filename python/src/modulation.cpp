// Modulations, bit LLR demappers and the fading channel (zu/modulation.h,
// zu/fading.h) on numpy arrays: symbols are complex128, whose layout is the
// library's cplx (real part, then imaginary part).
#include "common.hpp"

#include <complex>

namespace zupy {
namespace {

using Complex = std::complex<double>;
using CArr = py::array_t<Complex, py::array::c_style>;

// The lookup reports an unknown name by a negative number, so m is tested before the cast to the
// enum. fn is the Python-level name of the caller and only prefixes the message.
zu_modulation_t modulation_of(const std::string &name, const char *fn) {
  const int m = zu_modulation_by_name(name.c_str());
  if (m < 0)
    throw py::value_error(std::string(fn) + ": unknown modulation '" + name + "' (bpsk, qpsk, 16qam or 64qam)");
  return zu_modulation_t(m);
}

// A 1-D array of any numbers as complex128 (TypeError for other kinds).
CArr complex_input(py::handle obj, const char *what) {
  // Looked up on the first call and reused by later ones; the handle holds a reference that is not
  // given back.
  static py::handle asarray = numpy_function("asarray");
  py::array a = asarray(obj);
  const char kind = a.dtype().kind();
  // Strings, objects and dates are refused by their kind. An empty array passes whatever its
  // dtype, since it has no value to misread.
  if (a.size() > 0 && kind != 'c' && kind != 'f' && kind != 'i' && kind != 'u' && kind != 'b')
    throw py::type_error(std::string(what) + ": cannot convert an array of " + std::string(py::str(a.dtype())) +
                         " to complex128");
  // A bare number becomes a 0-D array and is refused here too.
  if (a.ndim() != 1)
    throw py::value_error(std::string(what) + ": expected a 1-D array, got " + std::to_string(a.ndim()) + "-D");
  // forcecast also lets wider types through with rounding, such as long double or integers beyond
  // 2^53; the kind test above is what limits the input.
  return converted<Complex, py::array::c_style | py::array::forcecast>(a);
}

// Copies the array into a new library vector. The returned pointer is borrowed from owner and must
// not outlive it; pass a fresh owner, because its pointer is overwritten.
cvec to_cvec(const CArr &a, OwnedVec &owner, const char *what) {
  // Must come before the cast to idx_t: a size of 2^31 or more is refused instead of being
  // narrowed.
  check_length(a.size(), what);
  cvec v = cvec_new(idx_t(a.size()));
  if (!v) throw std::bad_alloc();
  owner.v = v;
  // A plain byte copy works because the array is C-contiguous and both element types are a real
  // part followed by an imaginary part.
  if (a.size()) std::memcpy(static_cast<void *>(v), a.data(), std::size_t(a.size()) * sizeof(cplx));
  return v;
}

}  // namespace

void bind_modulation(py::module_ &m) {
  m.def(
      "modulate",
      [](py::object bits, const std::string &modulation) {
        const char *fn = "zu.modulate";
        const zu_modulation_t mod = modulation_of(modulation, fn);
        auto b = input<std::uint8_t>(bits, 1, "zu.modulate: bits");
        // Declared outside the inner block so that both vectors are still there when the result is
        // checked and converted after it.
        OwnedVec in, out;
        byte *bp = to_vec(b, in, "zu.modulate: bits");
        {
          // Inside this block only library pointers are used; b.size() is read before the guard
          // takes effect. Python objects must stay out of here.
          const WithoutGil unlocked(b.size());
          out.v = zu_modulate(mod, bp);
        }
        // Runs after the block, because raising a Python exception and building an array need the
        // interpreter lock.
        checked_result(out.v, fn);
        return from_vec(static_cast<cvec>(out.v));
      },
      py::arg("bits"), py::arg("modulation"),
      R"doc(Gray-mapped symbols (complex128, unit mean energy) of bits (non-zero is 1).

modulation is "bpsk", "qpsk", "16qam" or "64qam" (q = 1, 2, 4, 6 bits per
symbol); len(bits) must be a multiple of q. Bits b0, b2, ... of a symbol
spell its I label, b1, b3, ... its Q label, the first of each the sign (0 for
positive); each axis is a Gray-coded PAM. zu.constellation lists the points.)doc");
  m.def(
      "constellation",
      [](const std::string &modulation) {
        const char *fn = "zu.constellation";
        OwnedVec out;
        // The lock is kept here: the largest constellation, 64qam, has just 64 points.
        out.v = checked_result(zu_modulation_constellation(modulation_of(modulation, fn)), fn);
        return from_vec(static_cast<cvec>(out.v));
      },
      py::arg("modulation"),
      "The 2^q points (complex128): element l is the symbol of the bits whose label is l, b0 its most significant bit.");
  m.def(
      "modulation_n0",
      [](const std::string &modulation, double ebn0_db, double rate) {
        const char *fn = "zu.modulation_n0";
        // Written as a negated range so that NaN, which fails both comparisons, is refused as
        // well. For qpsk at rate 0.5, q R is 1, so 10 dB gives N0 = 0.1.
        if (!(rate > 0.0 && rate <= 1.0)) throw py::value_error(std::string(fn) + ": the rate must be in (0, 1]");
        return zu_modulation_n0(modulation_of(modulation, fn), ebn0_db, rate);
      },
      py::arg("modulation"), py::arg("ebn0_db"), py::arg("rate") = 1.0,
      "The noise variance N0 = E|n|^2 for Eb/N0 in dB, unit symbol energy and a code of rate R: 1 / (q R 10^(Eb/N0 / 10)).");
  m.def(
      "demodulate_llr",
      [](py::object received, const std::string &modulation, double n0, py::object h, bool exact) {
        const char *fn = "zu.demodulate_llr";
        const zu_modulation_t mod = modulation_of(modulation, fn);
        CArr y = complex_input(received, "zu.demodulate_llr: received");
        OwnedVec yv, hv, out;
        cvec yp = to_cvec(y, yv, "zu.demodulate_llr: received"), hp = nullptr;
        // hp stays null for None, which stands for a gain of 1. The converted array is a temporary
        // that ends with this statement; hp remains valid because to_cvec copied the values into
        // hv. The length of h is not compared with y here.
        if (!h.is_none()) hp = to_cvec(complex_input(h, "zu.demodulate_llr: h"), hv, "zu.demodulate_llr: h");
        {
          // Every point of the constellation for each symbol.
          const WithoutGil unlocked(y.size() << zu_modulation_bits(mod));
          // The count given to the guard above is symbols times points: 1000 symbols of 64qam make
          // 1000 << 6 = 64000.
          out.v = zu_demodulate_llr(mod, yp, hp, n0, exact ? ZU_DEMAP_EXACT : ZU_DEMAP_MAX_LOG);
        }
        checked_result(out.v, fn);
        // out.v carries no element type, so the cast must name what the library call returned:
        // real LLRs here, complex symbols in modulate.
        return from_vec(static_cast<double *>(out.v));
      },
      py::arg("received"), py::arg("modulation"), py::arg("n0"), py::arg("h") = py::none(), py::arg("exact") = true,
      R"doc(Bit LLRs ln P(b = 0 | y) / P(b = 1 | y) (float64, q per symbol, in the order
zu.modulate takes the bits) of y = h x + n.

n0 is the variance E|n|^2 of the complex noise (each of its real and imaginary
parts has variance n0 / 2); h the known gain of each symbol, or None for 1.
exact=True sums over the constellation (log-sum-exp), exact=False keeps the
nearest points only (max-log). Gains of another length or a noise variance
that is not positive and finite raise ValueError.)doc");
  m.def(
      "rayleigh_fading",
      [](Generator &g, py::ssize_t n, py::ssize_t block_length) {
        const char *fn = "zu.rayleigh_fading";
        // check_length tests the upper bound only, so negative values need their own test. Zero is
        // let through.
        if (n < 0) throw py::value_error(std::string(fn) + ": n must not be negative");
        check_length(n, fn);
        // The upper bound protects the cast to idx_t below. A block longer than n is fine; with n
        // = 10 and block_length = 4 the blocks cover 4, 4 and 2 symbols and take six normals.
        if (block_length < 1 || block_length > py::ssize_t(INT32_MAX))
          throw py::value_error(std::string(fn) + ": block_length must be at least 1");
        OwnedVec out;
        {
          // The generator is claimed while the interpreter lock is still held. Destruction runs in
          // reverse, so the lock is back before the claim ends; keep this order.
          const OneAtATime only(g.busy);
          const WithoutGil unlocked(n);
          out.v = zu_rayleigh_fading(g.g, idx_t(n), idx_t(block_length));
        }
        checked_result(out.v, fn);
        return from_vec(static_cast<cvec>(out.v));
      },
      py::arg("generator"), py::arg("n"), py::arg("block_length") = 1,
      R"doc(n Rayleigh gains (complex128, E|h|^2 = 1) drawn from a zu.Generator, one per
block of block_length symbols: 1 for fast fading, n or more for one gain per
frame. Each block takes two normals of the generator, real part first.)doc");
  m.def(
      "channel_output",
      [](Generator &g, py::object symbols, double n0, py::object h) {
        const char *fn = "zu.channel_output";
        CArr x = complex_input(symbols, "zu.channel_output: symbols");
        OwnedVec xv, hv, out;
        // Both arrays are converted and copied before the generator is claimed, so a bad argument
        // raises without drawing any normals.
        cvec xp = to_cvec(x, xv, "zu.channel_output: symbols"), hp = nullptr;
        if (!h.is_none()) hp = to_cvec(complex_input(h, "zu.channel_output: h"), hv, "zu.channel_output: h");
        {
          const OneAtATime only(g.busy);
          const WithoutGil unlocked(x.size());
          // Advances the state of g, so repeating the call with the same arguments gives other
          // noise.
          out.v = zu_channel_output(g.g, xp, hp, n0);
        }
        checked_result(out.v, fn);
        return from_vec(static_cast<cvec>(out.v));
      },
      py::arg("generator"), py::arg("symbols"), py::arg("n0"), py::arg("h") = py::none(),
      R"doc(h x + n (complex128): the symbols through the gains h (None for 1) and complex
Gaussian noise of variance n0 >= 0, two normals of the zu.Generator per
symbol, real part first.)doc");
}

}  // namespace zupy
