// Turbo codes: zu.TurboCode over zu/turbo.h. A code keeps one decoder per
// set of options it was last asked for, so that repeated decodes reuse the
// decoder's work memory; decoding runs without the interpreter lock.
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "common.hpp"

namespace zupy {
namespace {

using DArr = py::array_t<double, py::array::c_style>;
using BArr = py::array_t<std::uint8_t, py::array::c_style>;

// The code handle is fixed once the constructor ends, so its readers need no lock. Only the
// decoder and made_for change afterwards, in decoder_for, and both belong to the mutex.
struct Turbo {
  zu_turbo_code_t *c = nullptr;
  std::mutex lock;  // one decode at a time on the cached decoder
  zu_turbo_decoder_t *decoder = nullptr;
  zu_turbo_options_t made_for{};
  // How the code was made, for its repr and its pickles: the interleaver's
  // kind ("lte", "random" or "permutation") and the arguments that matter.
  std::string kind;
  // Stays 0 unless the interleaver is random, so pickles carry no seed that had no effect.
  int seed = 0;
  int puncture = 1;
  bool constituent_set = false;  // even to 13, 15: that takes the general path

  Turbo(int K, py::object interleaver, int seed_, int puncture_, py::object constituent)
      : seed(seed_), puncture(puncture_) {
    const char *me = "zu.TurboCode";
    // None and 'lte' are the same choice. The isinstance test keeps strings out of the array
    // conversion in the other branch.
    if (interleaver.is_none() || py::isinstance<py::str>(interleaver)) {
      kind = interleaver.is_none() ? "lte" : py::str(interleaver).cast<std::string>();
      // An unknown name throws while c is still null, so there is nothing to release yet.
      if (kind == "lte") c = zu_turbo_code_new_lte(K);
      else if (kind == "random") c = zu_turbo_code_new_random(K, zu_uint32_t(seed));
      else throw py::value_error(std::string(me) + ": interleaver must be 'lte', 'random' or a permutation");
    } else {
      kind = "permutation";
      auto p = input<int>(interleaver, 1, "zu.TurboCode: interleaver");
      OwnedVec owner;
      c = zu_turbo_code_new_permutation(static_cast<int *>(to_vec(p, owner, me)));
    }
    if (kind != "random") seed = 0;  // read by the random interleaver alone
    checked_result(c, "zu.TurboCode: the code was refused");
    // Owned here until the constructor has finished: no destructor runs for
    // one that throws, whichever step (or warning turned error) throws.
    std::unique_ptr<zu_turbo_code_t, void (*)(zu_turbo_code_t *)> owned(c, zu_turbo_code_delete);
    // From here to release() the smart pointer is the one owner. The member stays null meanwhile,
    // so the handle never has two owners.
    c = nullptr;
    if (puncture != 1 && puncture != 2)
      throw py::value_error(std::string(me) + ": puncture must be 1 (rate 1/3) or 2 (rate 1/2)");
    if (!constituent.is_none()) {
      // Before the puncturing, which the constituent's tail length shapes.
      int feedback = 0, forward = 0;
      // The cast fails for anything that is not a sequence of two ints. Its error is caught so
      // that the caller sees a ValueError naming the argument and not a conversion error.
      try {
        auto pair = constituent.cast<std::pair<int, int>>();
        feedback = pair.first, forward = pair.second;
      } catch (const py::cast_error &) {
        throw py::value_error(std::string(me) + ": constituent must be a pair (feedback, forward) of octal polynomials");
      }
      // Zero means accepted. On refusal raise_refusal throws and the smart pointer releases the
      // half-configured code.
      if (zu_turbo_code_set_constituent(owned.get(), feedback, forward) != 0)
        raise_refusal(std::string(me) + ": the constituent was refused");
      constituent_set = true;
    }
    // Ones on the diagonal of a 2 x 2 pattern keep one parity bit out of two for each encoder,
    // taken at alternating steps. For K = 40 the frame shrinks from 3 * 40 + 12 = 132 bits to 2 *
    // 40 + 12 = 92; the tail bits are all still sent.
    if (puncture == 2) {
      imat pattern = imat_new_zeros(2, 2);
      if (!pattern) throw std::bad_alloc();
      pattern[0][0] = pattern[1][1] = 1;
      zu_turbo_code_set_puncturing(owned.get(), pattern);
      // The pattern is a plain library matrix without an owner, so it is released right here,
      // before flush_warnings can throw.
      imat_delete(pattern);
    }
    flush_warnings();
    // Handed to the member last, after every step that can throw, because from now on the
    // destructor is responsible for it.
    c = owned.release();
  }
  // A copy would hold the same two handles and release them a second time.
  Turbo(const Turbo &) = delete;
  ~Turbo() {
    // The decoder was built from the code, so it goes first.
    zu_turbo_decoder_delete(decoder);
    zu_turbo_code_delete(c);
  }

  // Returns the cached decoder when the options match, otherwise replaces it. The caller must hold
  // the mutex and keep holding it while it uses the result, since another call with different
  // options deletes this decoder. Only one is cached, so calls that alternate between two sets of
  // options rebuild it each time.
  zu_turbo_decoder_t *decoder_for(const zu_turbo_options_t &o) {
    // Compared field by field. An option added to options_of has to be added here too, or a change
    // of it alone would return a decoder made for the old value.
    if (decoder && made_for.iterations == o.iterations && made_for.algorithm == o.algorithm &&
        made_for.arithmetic == o.arithmetic && made_for.scaling == o.scaling && made_for.stop == o.stop)
      return decoder;
    zu_turbo_decoder_delete(decoder);
    decoder = zu_turbo_decoder_new(c, &o);
    // Recorded even when the new decoder is null. That does no harm, because the test above asks
    // for a decoder first, so the next call tries again.
    made_for = o;
    return decoder;
  }
};

zu_turbo_options_t options_of(int iterations, const std::string &algorithm, const std::string &arithmetic,
                              py::object scaling, const std::string &stop) {
  // Starting from the library's defaults gives a sensible value to any field not set below. Names
  // are checked here, but iterations and the combination of options pass through as given; a
  // refusal then shows up in decode() as a missing decoder or a failing status.
  zu_turbo_options_t o = zu_turbo_options_default();
  o.iterations = iterations;
  if (algorithm == "max-log") o.algorithm = ZU_TURBO_MAX_LOG;
  else if (algorithm == "log-map") o.algorithm = ZU_TURBO_LOG_MAP;
  else throw py::value_error("zu.TurboCode.decode: algorithm must be 'max-log' or 'log-map'");
  if (arithmetic == "float") o.arithmetic = ZU_TURBO_FLOAT;
  else if (arithmetic == "int16") o.arithmetic = ZU_TURBO_INT16;
  else if (arithmetic == "double") o.arithmetic = ZU_TURBO_DOUBLE;
  else throw py::value_error("zu.TurboCode.decode: arithmetic must be 'float', 'int16' or 'double'");
  // Has to follow the choice of algorithm, which decides the default: None becomes 0.75 for
  // max-log and 1.0 for log-map.
  o.scaling = scaling.is_none() ? (o.algorithm == ZU_TURBO_LOG_MAP ? 1.0 : 0.75) : scaling.cast<double>();
  if (stop == "none") o.stop = 0;
  else if (stop == "agree") o.stop = ZU_TURBO_STOP_AGREE;
  else if (stop == "crc24a") o.stop = ZU_TURBO_STOP_CRC24A;
  else if (stop == "crc24b") o.stop = ZU_TURBO_STOP_CRC24B;
  else throw py::value_error("zu.TurboCode.decode: stop must be 'none', 'agree', 'crc24a' or 'crc24b'");
  return o;
}

py::tuple constituent_of(const Turbo &t) {
  int feedback = 0, forward = 0;
  // Asked of the code and not remembered from the arguments, so the property also reports the pair
  // in use when none was given.
  zu_turbo_code_constituent(t.c, &feedback, &forward);
  return py::make_tuple(feedback, forward);
}

py::array_t<int, py::array::c_style> interleaver_of(const Turbo &t) {
  // The library returns a vector for the caller to release, so reading the property builds a new
  // array each time; changing that array does not change the code.
  OwnedVec v(checked_result(zu_turbo_code_interleaver(t.c), "zu.TurboCode.interleaver"));
  return from_vec(static_cast<int *>(v.v));
}

// zu.TurboCode(40, interleaver='random', seed=3, puncture=2), the
// arguments that differ from the defaults; a code of a given permutation
// names it without listing it, in a form not to be evaluated.
std::string describe(const Turbo &t) {
  // K is asked of the code, which knows it whichever way it was made.
  std::string args = std::to_string(zu_turbo_code_k(t.c));
  if (t.kind == "random") args += ", interleaver='random', seed=" + std::to_string(t.seed);
  if (t.kind == "permutation") args += ", interleaver=<a permutation>";
  if (t.puncture != 1) args += ", puncture=" + std::to_string(t.puncture);
  int feedback = 0, forward = 0;
  zu_turbo_code_constituent(t.c, &feedback, &forward);
  // Depends on the flag and not on the values: naming 13, 15 explicitly selects a different
  // decoding path, so the text has to show it for the code to be made again alike.
  if (t.constituent_set) args += ", constituent=(" + octal(feedback) + ", " + octal(forward) + ")";
  const std::string call = "zu.TurboCode(" + args + ")";
  return t.kind == "permutation" ? "<" + call + ">" : call;
}

}  // namespace

void bind_turbo(py::module_ &m) {
  py::class_<Turbo>(m, "TurboCode", R"doc(A turbo code: two 8-state recursive systematic encoders (feedback 13,
parity 15, octal), each terminated by its own 3 tail steps, and an
interleaver: 'lte' (the quadratic permutation polynomial of LTE, K one of
its 188 block sizes 40 .. 6144), 'random' (drawn from seed) or a
permutation of 0 .. K-1. puncture=2 sends every other parity bit of each
encoder (rate K / (2K + 12)). A frame is d0 | d1 | d2 as LTE defines the
streams (zu/turbo.h, docs/coding.md): n = 3K + 12 bits at rate 1/3.

constituent=(feedback, forward) makes both encoders another recursive
systematic code of rate 1/2, e.g. (0o23, 0o33), the 16-state code: M tail
steps each (M the feedback's degree), n = 3K + 4M, decoded on the general
path (doubles, one frame at a time, much slower whatever the arithmetic).)doc")
      .def(py::init([](int K, py::object interleaver, int seed, int puncture, py::object constituent) {
             return new Turbo(K, interleaver, seed, puncture, constituent);
           }),
           py::arg("K"), py::arg("interleaver") = py::none(), py::arg("seed") = 0, py::arg("puncture") = 1,
           py::arg("constituent") = py::none())
      .def("__repr__", &describe)
      .def(py::pickle(
          [](const Turbo &t) -> py::object {
            // A permutation is stored in full. The other kinds are stored by name and drawn up
            // again from K and the seed, which keeps their pickles small.
            const py::object interleaver = t.kind == "permutation" ? py::object(interleaver_of(t)) : py::str(t.kind);
            const py::object constituent = t.constituent_set ? py::object(constituent_of(t)) : py::none();
            // The order and number of these entries are read back by index in the function below,
            // which also checks for 5 of them; both sides have to change together. The cached
            // decoder is left out, as it is rebuilt on demand.
            return py::make_tuple(zu_turbo_code_k(t.c), interleaver, t.seed, t.puncture, constituent);
          },
          [](py::object state) {
            // Restoring goes through the ordinary constructor, so a damaged state meets the same
            // checks as a caller's arguments.
            return restored("zu.TurboCode", [&] {
              const py::tuple s = state_tuple(state, 5, "zu.TurboCode");
              return new Turbo(s[0].cast<int>(), s[1], s[2].cast<int>(), s[3].cast<int>(), s[4]);
            });
          }))
      .def_property_readonly("constituent", &constituent_of,
                             "(feedback, forward): the constituents' polynomials, octal notation.")
      .def_property_readonly("K", [](const Turbo &t) { return zu_turbo_code_k(t.c); })
      .def_property_readonly("n", [](const Turbo &t) { return zu_turbo_code_n(t.c); },
                             "Bits sent per frame, tail included.")
      .def_property_readonly("interleaver", &interleaver_of)
      .def(
          "encode",
          [](Turbo &t, py::object bits) {
            BArr b = input<std::uint8_t>(bits, 1, "zu.TurboCode.encode: bits");
            if (b.size() != zu_turbo_code_k(t.c))
              throw py::value_error("zu.TurboCode.encode: expected " + std::to_string(zu_turbo_code_k(t.c)) +
                                    " bits, got " + std::to_string(b.size()));
            OwnedVec in, out;
            // Encoding keeps the interpreter lock and uses only the code, never the cached
            // decoder, so it does not need the mutex.
            out.v = zu_turbo_encode(t.c, static_cast<byte *>(to_vec(b, in, "zu.TurboCode.encode")));
            checked_result(out.v, "zu.TurboCode.encode: refused");
            return from_vec(static_cast<std::uint8_t *>(out.v));
          },
          py::arg("bits"), "The n bits sent for K information bits (non-zero reads as 1), uint8.")
      .def(
          "decode",
          [](Turbo &t, py::object llr, int iterations, const std::string &algorithm, const std::string &arithmetic,
             py::object scaling, const std::string &stop) {
            // The options are settled first, so a misspelt name is reported before a large array
            // of LLRs is converted.
            const zu_turbo_options_t o = options_of(iterations, algorithm, arithmetic, scaling, stop);
            // The -1 leaves the number of dimensions open, since one frame and a batch are both
            // accepted; the test below narrows it to 1 or 2.
            DArr a = input<double>(llr, -1, "zu.TurboCode.decode: llr");
            const int n = zu_turbo_code_n(t.c), K = zu_turbo_code_k(t.c);
            const bool one = a.ndim() == 1;
            // The order matters: the last side is only looked up once the dimension is known to be
            // 1 or 2, as a 0-D array has none.
            if ((a.ndim() != 1 && a.ndim() != 2) || a.shape(a.ndim() - 1) != n)
              throw py::value_error("zu.TurboCode.decode: llr must be n = " + std::to_string(n) +
                                    " LLRs or frames x n");
            const py::ssize_t frames = one ? 1 : a.shape(0);
            // Keeps frames * K within a 32-bit int, and with it the cast of frames below. At K =
            // 6144 the limit is 2147483647 / 6144, or 349,525 frames. The inner test only guards
            // the division.
            if (frames > INT32_MAX / (K > 0 ? K : 1)) throw std::bad_alloc();
            // The three outputs are allocated before the lock is given up, because creating numpy
            // arrays needs it. A single frame is handled as a batch of one.
            BArr bits(std::vector<py::ssize_t>{frames, py::ssize_t(K)});
            DArr post(std::vector<py::ssize_t>{frames, py::ssize_t(K)});
            py::array_t<int> halves(frames);
            int r;
            {
              // The interpreter lock is given up before waiting for the mutex, and C++ undoes the
              // two in reverse. The other way round, a thread could hold the mutex while waiting
              // for the interpreter lock, and a second one hold the interpreter lock while waiting
              // for the mutex, and neither would move.
              py::gil_scoped_release unlocked;
              std::lock_guard<std::mutex> hold(t.lock);
              zu_turbo_decoder_t *d = t.decoder_for(o);
              // A decoder that could not be made is reported as -1, so both failures meet in
              // checked_status, which runs once the interpreter lock is back.
              r = d ? zu_turbo_decoder_run(d, a.data(), int(frames), bits.mutable_data(), post.mutable_data(),
                                           halves.mutable_data())
                    : -1;
            }
            checked_status(r, "zu.TurboCode.decode: refused");
            // One frame loses its batch axis again: the bits and LLRs become vectors of K, and the
            // count a single number.
            if (one) return py::make_tuple(bits.reshape({py::ssize_t(K)}), post.reshape({py::ssize_t(K)}), halves[py::int_(0)]);
            return py::make_tuple(bits, post, halves);
          },
          py::arg("llr"), py::arg("iterations") = 6, py::arg("algorithm") = "max-log", py::arg("arithmetic") = "float",
          py::arg("scaling") = py::none(), py::arg("stop") = "none",
          R"doc(Iterative decoding of one frame (n LLRs, ln P(0)/P(1)) or of frames x n.

Returns (bits, llr, half_iterations): the K decisions (uint8), the
a-posteriori LLRs of the last half-iteration, and how many half-iterations
ran (an int for one frame, an array for several). algorithm 'max-log' or
'log-map'; arithmetic 'float' (several frames per vector), 'int16' (16-bit
integers, max-log) or 'double' (the reference); scaling of the extrinsic
LLRs (default 0.75 for max-log, 1 for log-map); stop 'none', 'agree' (two
successive half-iterations agree) or 'crc24a' / 'crc24b' (the decisions
pass the CRC of their last 24 bits). Refused options and NaN LLRs raise
ValueError with the library's reason.)doc");

  m.def(
      "crc24",
      [](py::object bits, const std::string &kind) {
        BArr b = input<std::uint8_t>(bits, 1, "zu.crc24: bits");
        if (kind != "a" && kind != "b") throw py::value_error("zu.crc24: kind must be 'a' or 'b'");
        // The bits are read directly from the array, which BArr guarantees to be contiguous bytes;
        // b keeps them alive during the call.
        return zu_crc24(b.data(), std::size_t(b.size()), kind == "a" ? ZU_CRC24A : ZU_CRC24B);
      },
      py::arg("bits"), py::arg("kind") = "a",
      "The 24 parity bits of LTE's CRC24A ('a') or CRC24B ('b') of the bits, p0 in bit 23.");
}

}  // namespace zupy
