// Soft-in soft-out decoding and the LLR helpers (zu/siso.h) on numpy
// arrays. The decoder takes a zu.ConvolutionalCode, whose library code it
// uses as it is, or any object with its `generators` and `feedback`, from
// which it builds one for the call; the LLRs come back as new float64 arrays.
#include "common.hpp"

#include <cstdint>
#include <string>

namespace zupy {
namespace {

using DArr = py::array_t<double, py::array::c_style>;

// Owns only a code built for the call. The code of a zu.ConvolutionalCode belongs to that object
// and is never stored here, or it would be deleted while still in use.
struct OwnedCode {
  zu_convolutional_code_t *c = nullptr;
  ~OwnedCode() { zu_convolutional_code_delete(c); }
};

// The pointers start null, so outputs that were not asked for stay null, and the results are
// released also when a later step throws.
struct OwnedLlrs {
  zu_siso_llrs_t r{nullptr, nullptr, nullptr, nullptr};
  ~OwnedLlrs() { zu_siso_llrs_delete(&r); }
};

// The match is exact, case included. The name is resolved before any array is converted, so a
// misspelt one fails at once.
zu_siso_algorithm_t algorithm_of(const std::string &name) {
  if (name == "log-map") return ZU_SISO_LOG_MAP;
  if (name == "max-log") return ZU_SISO_MAX_LOG_MAP;
  throw py::value_error("zu.siso_decode: algorithm must be \"log-map\" or \"max-log\", not \"" + name + "\"");
}

py::tuple siso_decode(py::object code, py::object channel, py::object apriori, const std::string &algorithm,
                      bool terminated, bool coded) {
  const char *fn = "zu.siso_decode";
  const zu_siso_algorithm_t alg = algorithm_of(algorithm);
  OwnedCode built;
  // Null means that `code` is some other object, which must then offer `generators` and
  // `feedback`. Otherwise the pointer is borrowed, and the argument keeps its owner alive during
  // the call.
  zu_convolutional_code_t *c = convolutional_code_of(code);
  if (!c) {
    py::array_t<int, py::array::c_style> g = input<int>(code.attr("generators"), 2, "zu.siso_decode: code.generators");
    const int feedback = py::cast<int>(code.attr("feedback"));
    OwnedMat gm;
    int **gp = to_mat(g, gm, fn);
    // Stored in `built` before it is checked, so the code has an owner from the start and lives
    // until the function returns.
    built.c = zu_convolutional_code_new(gp, feedback);
    c = checked_result(built.c, "zu.siso_decode: the code's generators were refused");
  }
  DArr ch = input<double>(channel, 1, "zu.siso_decode: channel_llr");
  // Declared at function level because the decoder reads both vectors long after the converted
  // arrays may be gone. It is passed no lengths, only these pointers; `app` stays null when there
  // is no a-priori input.
  OwnedVec chv, apv;
  double *chp = to_vec(ch, chv, "zu.siso_decode: channel_llr"), *app = nullptr;
  if (!apriori.is_none())
    app = to_vec(input<double>(apriori, 1, "zu.siso_decode: apriori"), apv, "zu.siso_decode: apriori");
  OwnedLlrs out;
  int status;
  {
    // A forward and a backward pass over every state and branch of each step.
    const WithoutGil unlocked(ch.size() * c->nb_states * c->nb_inputs / c->n);
    status = zu_siso_decode(c, chp, app, alg, terminated ? ZU_SISO_TERMINATED : ZU_SISO_OPEN,
                            ZU_SISO_INFORMATION | (coded ? ZU_SISO_CODED : 0), &out.r);
  }
  // Checked outside the block above, because raising a Python exception needs the interpreter lock
  // back.
  checked_status(status, "zu.siso_decode: the LLRs were refused");
  // Without the coded flag the decoder was not asked for the two coded vectors, so they must not
  // be converted.
  if (!coded) return py::make_tuple(from_vec(out.r.posterior), from_vec(out.r.extrinsic));
  return py::make_tuple(from_vec(out.r.posterior), from_vec(out.r.extrinsic), from_vec(out.r.coded_posterior),
                        from_vec(out.r.coded_extrinsic));
}

}  // namespace

void bind_siso(py::module_ &m) {
  m.def("siso_decode", &siso_decode, py::arg("code"), py::arg("channel_llr"), py::arg("apriori") = py::none(),
        py::arg("algorithm") = "log-map", py::arg("terminated") = false, py::arg("coded") = false,
        R"doc(Soft-in soft-out decoding of one frame of a convolutional code (zu/siso.h).

code: a zu.ConvolutionalCode with k input and n coded bits per step.
channel_llr: the n*T coded bits' LLRs ln P(0)/P(1), step after step in the
order of the code's encoder (see zu.llr_bpsk_awgn); apriori: k*T LLRs of the
information bits, or None for none. algorithm: "log-map" (the exact a-posteriori
LLRs) or "max-log" (max-log-MAP). terminated: the frame ends in state 0 (its
last steps being the tail that brings it there); otherwise it may end anywhere.

Returns (posterior, extrinsic) of the information bits, extrinsic = posterior
- apriori; with coded=True also (coded_posterior, coded_extrinsic) of the coded
bits, coded_extrinsic = coded_posterior - channel_llr. All are float64 arrays.
Infinite LLRs mark bits known for sure; a frame with no possible path gives NaN;
a NaN among the inputs makes every output NaN. Lengths that are not whole steps
raise ValueError with the library's reason.)doc");

  m.def(
      "llr_bpsk_awgn",
      [](py::object received, double sigma) {
        // The lambda only binds sigma to the library call. By the formula, y = 0.5 with sigma =
        // 0.5 gives 2 * 0.5 / 0.25 = 4, in favour of a 0.
        return vector_result<double, double>(received, "zu.llr_bpsk_awgn: received",
                                             "zu.llr_bpsk_awgn: the noise level was refused",
                                             [&](double *r) { return zu_llr_bpsk_awgn(r, sigma); });
      },
      py::arg("received"), py::arg("sigma"),
      "The channel LLRs 2 y / sigma^2 of BPSK values y (a 0 sent as +1) received over Gaussian noise of "
      "standard deviation sigma > 0 (ValueError otherwise).");

  m.def(
      "hard_decisions",
      [](py::object llr) {
        // The template arguments are the output and then the input element type: uint8 bits from
        // float64 LLRs.
        return vector_result<std::uint8_t, double>(llr, "zu.hard_decisions: llr", "zu.hard_decisions: the LLRs were refused",
                                                   zu_llr_hard_decisions);
      },
      py::arg("llr"), "The bits (uint8) the LLRs favour: 1 where an LLR is negative, 0 otherwise (a tie or NaN is 0).");

  m.def(
      "llr_from_label_probabilities",
      [](py::object app, int n) {
        OwnedMat in;
        OwnedVec out;
        DArr p = input<double>(app, 2, "zu.llr_from_label_probabilities: app");
        double **a = to_mat(p, in, "zu.llr_from_label_probabilities: app");
        {
          // Weighs the work as one pass over the whole table per bit: n = 2 and T = 100 give 400
          // entries times 2, or 800.
          const WithoutGil unlocked(p.size() * n);
          // With n = 2 and one step of probabilities 0.4, 0.3, 0.2, 0.1, bit 0 sets labels 0 and 1
          // against 2 and 3, ln(0.7 / 0.3), about 0.85; bit 1 sets labels 0 and 2 against 1 and 3,
          // ln(0.6 / 0.4), about 0.41.
          out.v = zu_llr_from_label_probabilities(a, n);
        }
        // A null result becomes an exception here, once the interpreter lock is held again, and
        // before `from_vec` would use it.
        checked_result(out.v, "zu.llr_from_label_probabilities: the probabilities were refused");
        return from_vec(static_cast<double *>(out.v));
      },
      py::arg("app"), py::arg("n"),
      "The n*T coded-bit LLRs from the 2^n x T label probabilities zu.bcjr gives: bit j of step t is ln of the "
      "sum of P(l, t) over the labels whose bit n-1-j is 0 over the sum over those where it is 1.");
}

}  // namespace zupy
