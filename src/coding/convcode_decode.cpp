// Viterbi decoding of a convolutional code: the most likely label sequence
// over the code's own trellis tables, mapped back to input symbols and bits.
#include <algorithm>
#include <cstdint>

#include "coding/convcode.hpp"
#include "coding/trellis.hpp"
#include "core/storage.hpp"
#include "mat/mat_storage.hpp"
#include "zu/convcode.h"
#include "zu/diagnostics.h"
#include "zu/trellis.h"

namespace {

using zu::convcode::to_bits;
using zu::convcode::unknown_symbols;

// The decoded symbols, or T symbols NULL_INDEX (with a warning naming the
// caller) when the metrics lack rows or no path is possible.
ivec decode_symbols(const char *me, zu_convolutional_code_t *c, mat metrics) {
  const zu::trellis::Shape sh = zu::trellis::shape_of(metrics, c->next_state);
  const zu::trellis::Inputs tables{c->branch_weights, c->start_metrics, c->end_metrics, nullptr, nullptr};
  if (!zu::trellis::usable(me, metrics, c->next_state, tables, sh)) return unknown_symbols(sh.T);
  // The code's own start metrics allow only state 0, but they are public
  // and a caller may open other states: each decoded label is mapped back
  // to its input from the state the path itself is in at that step.
  int start = NULL_INDEX;
  ivec symbols = zu::trellis::logviterbi_path(metrics, c->next_state, c->branch_weights, c->start_metrics,
                                              c->end_metrics, c->input, &start);
  if (symbols && start == NULL_INDEX && sh.T > 0)
    zu_warning("%s: every path through the trellis has likelihood 0", me);
  return symbols;
}

}  // namespace

extern "C" {

ivec zu_viterbi_decode_symbolic(zu_convolutional_code_t *code, mat metrics) {
  return decode_symbols("zu_viterbi_decode_symbolic", code, metrics);
}

bvec zu_viterbi_decode(zu_convolutional_code_t *code, mat metrics) {
  // Checked before decoding: a frame whose bits no vector can hold is not
  // worth the trellis search.
  const int k = code->k;
  const idx_t steps = zu::width(zu::untyped(metrics));
  if (std::int64_t(steps) * k > INT32_MAX) {
    zu_warning("zu_viterbi_decode: %d steps of %d bits do not fit in one vector", int(steps), k);
    return nullptr;
  }
  ivec symbols = decode_symbols("zu_viterbi_decode", code, metrics);
  if (!symbols) return nullptr;
  const idx_t T = std::min(zu::length(symbols), steps);
  bvec bits = zu::alloc<byte>(T * k);
  if (bits) to_bits(symbols, T, k, bits);
  zu::vec_free(symbols);
  return bits;
}

idx_t zu_viterbi_decode_symbolic_into(zu_convolutional_code_t *code, mat metrics, int *symbols) {
  ivec decoded = decode_symbols("zu_viterbi_decode_symbolic_into", code, metrics);
  if (!decoded) return -1;
  const idx_t T = zu::length(decoded);
  std::copy(decoded, decoded + T, symbols);
  zu::vec_free(decoded);
  return T;
}

idx_t zu_viterbi_decode_into(zu_convolutional_code_t *code, mat metrics, byte *bits) {
  const int k = code->k;
  const idx_t steps = zu::width(zu::untyped(metrics));
  if (std::int64_t(steps) * k > INT32_MAX) {
    zu_warning("zu_viterbi_decode_into: %d steps of %d bits do not fit in one vector", int(steps), k);
    return -1;
  }
  ivec symbols = decode_symbols("zu_viterbi_decode_into", code, metrics);
  if (!symbols) return -1;
  const idx_t T = std::min(zu::length(symbols), steps);
  to_bits(symbols, T, k, bits);
  zu::vec_free(symbols);
  return T * k;
}

}  // extern "C"
