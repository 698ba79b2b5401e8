// Viterbi decoding of a convolutional code: the most likely label sequence
// over the code's own trellis tables, mapped back to input symbols and bits.
#include <algorithm>

#include "core/storage.hpp"
#include "mat/mat_storage.hpp"
#include "zu/convcode.h"
#include "zu/diagnostics.h"
#include "zu/trellis.h"

namespace {

// The decoded symbols, or T symbols NULL_INDEX (with a warning naming the
// caller) when the metrics lack rows or no path is possible.
ivec decode_symbols(const char *me, zu_convolutional_code_t *c, mat metrics) {
  const idx_t rows = zu::height(zu::untyped(metrics)), T = zu::width(zu::untyped(metrics));
  if (rows < c->nb_outputs) {
    zu_warning("%s: the metric matrix has %d rows for %d labels", me, rows, c->nb_outputs);
    ivec r = zu::alloc<int>(T);
    if (r) std::fill(r, r + T, int(NULL_INDEX));
    return r;
  }
  ivec labels = logviterbi(metrics, c->next_state, c->branch_weights, c->start_metrics, c->end_metrics);
  if (!labels) return nullptr;
  if (T > 0 && labels[0] == NULL_INDEX) {
    zu_warning("%s: every path through the trellis has likelihood 0", me);
    return labels;
  }
  // The path starts in state 0 (the only state of finite start metric), so
  // every label is a branch of the state reached so far.
  int state = 0;
  for (idx_t t = 0; t < T; t++) {
    const int l = labels[t];
    labels[t] = c->input[l][state];
    state = c->next_state[l][state];
  }
  return labels;
}

}  // namespace

extern "C" {

ivec zu_viterbi_decode_symbolic(zu_convolutional_code_t *code, mat metrics) {
  return decode_symbols("zu_viterbi_decode_symbolic", code, metrics);
}

bvec zu_viterbi_decode(zu_convolutional_code_t *code, mat metrics) {
  ivec symbols = decode_symbols("zu_viterbi_decode", code, metrics);
  if (!symbols) return nullptr;
  const idx_t T = zu::length(symbols);
  const int k = code->k;
  bvec bits = zu::alloc<byte>(T * k);
  if (bits)
    for (idx_t t = 0; t < T; t++)
      for (int j = 0; j < k; j++)
        bits[t * k + j] = symbols[t] == NULL_INDEX ? 0 : byte((symbols[t] >> (k - 1 - j)) & 1);
  zu::vec_free(symbols);
  return bits;
}

}  // extern "C"
