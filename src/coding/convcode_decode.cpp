// Viterbi decoding of a convolutional code: the most likely label sequence
// over the code's own trellis tables, mapped back to input symbols and bits.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/storage.hpp"
#include "mat/mat_storage.hpp"
#include "zu/convcode.h"
#include "zu/diagnostics.h"
#include "zu/trellis.h"

namespace {

// T symbols NULL_INDEX: the answer when no path can be mapped back.
ivec unknown_symbols(idx_t T) {
  ivec r = zu::alloc<int>(T);
  if (r) std::fill(r, r + T, int(NULL_INDEX));
  return r;
}

// The start state of the decoded path. The labels alone fix the path once its
// start is known; the code's own start metrics allow only state 0, but they
// are public and a caller may open other states. Every state whose start
// metric is finite and from which each label is a branch is a candidate, and
// the one with the largest path weight (start metric, branch weights, end
// metric: the metrics of the labels are the same for every candidate) wins,
// the lowest on a tie. NULL_INDEX when no state fits the labels.
int start_state(zu_convolutional_code_t *c, const int *labels, idx_t T) {
  int best = NULL_INDEX;
  double best_weight = -std::numeric_limits<double>::infinity();
  for (int s0 = 0; s0 < c->nb_states; s0++) {
    double w = c->start_metrics[s0];
    if (!(w > -std::numeric_limits<double>::infinity())) continue;
    int state = s0;
    idx_t t = 0;
    for (; t < T; t++) {
      const int l = labels[t];
      if (l < 0 || l >= c->nb_outputs || c->next_state[l][state] == NULL_INDEX) break;
      w += c->branch_weights[l][state];
      state = c->next_state[l][state];
    }
    if (t < T) continue;
    w += c->end_metrics[state];
    if (best == NULL_INDEX || w > best_weight) {
      best = s0;
      best_weight = w;
    }
  }
  return best;
}

// The decoded symbols, or T symbols NULL_INDEX (with a warning naming the
// caller) when the metrics lack rows or no path is possible.
ivec decode_symbols(const char *me, zu_convolutional_code_t *c, mat metrics) {
  const idx_t rows = zu::height(zu::untyped(metrics)), T = zu::width(zu::untyped(metrics));
  if (rows < c->nb_outputs) {
    zu_warning("%s: the metric matrix has %d rows for %d labels", me, rows, c->nb_outputs);
    return unknown_symbols(T);
  }
  ivec labels = logviterbi(metrics, c->next_state, c->branch_weights, c->start_metrics, c->end_metrics);
  if (!labels) return nullptr;
  const idx_t decoded = zu::length(labels);
  if (decoded > 0 && labels[0] == NULL_INDEX) {
    zu_warning("%s: every path through the trellis has likelihood 0", me);
    return labels;
  }
  int state = start_state(c, labels, decoded);
  if (state == NULL_INDEX) {
    zu_warning("%s: no state the start metrics allow begins the decoded path", me);
    std::fill(labels, labels + decoded, int(NULL_INDEX));
    return labels;
  }
  // From its start state on, every label is a branch of the state reached.
  for (idx_t t = 0; t < decoded; t++) {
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
  if (bits)
    for (idx_t t = 0; t < T; t++)
      for (int j = 0; j < k; j++)
        bits[t * k + j] = symbols[t] == NULL_INDEX ? 0 : byte((symbols[t] >> (k - 1 - j)) & 1);
  zu::vec_free(symbols);
  return bits;
}

}  // extern "C"
