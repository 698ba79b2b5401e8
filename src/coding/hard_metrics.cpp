// Hard-decision input: Hamming label metrics for the Viterbi decoders and
// binary-symmetric-channel LLRs for the soft-in soft-out decoder, both
// leaving erased bits out.
#include "zu/hard_decision.h"

#include <cmath>
#include <cstdint>

#include "coding/label_metrics.hpp"
#include "zu/diagnostics.h"

extern "C" {

void zu_hard_label_metrics(bvec received, bvec erased, int n, mat metrics) {
  const char *me = "zu_hard_label_metrics";
  if (!received || !metrics) {
    zu_warning("%s: the received bits and the metrics must be vectors and matrices", me);
    return;
  }
  if (!zu::coding::label_metrics_fit(me, bvec_length(received), erased, n, metrics)) return;
  zu::coding::fill_label_metrics(n, erased, 1.0,
                                 [received](std::int64_t i, int b) { return (received[i] != 0) != (b != 0) ? 1.0 : 0.0; },
                                 metrics);
}

vec zu_llr_hard_bits(bvec received, bvec erased, double p) {
  const char *me = "zu_llr_hard_bits";
  if (!received) {
    zu_warning("%s: no bits", me);
    return nullptr;
  }
  if (!(p >= 0.0 && p <= 1.0)) {
    zu_warning("%s: the crossover probability %g is not in [0, 1]", me, p);
    return nullptr;
  }
  const idx_t n = bvec_length(received);
  if (erased && bvec_length(erased) != n) {
    zu_warning("%s: %d erasure marks for %d bits", me, int(bvec_length(erased)), int(n));
    return nullptr;
  }
  vec llr = vec_new(n);
  if (!llr) return nullptr;
  // log1p keeps the LLR of a small p exact: ln((1 - p) / p) = log1p(-p) - ln p.
  const double zero = std::log1p(-p) - std::log(p);
  for (idx_t i = 0; i < n; i++) llr[i] = erased && erased[i] ? 0.0 : received[i] ? -zero : zero;
  return llr;
}

}  // extern "C"
