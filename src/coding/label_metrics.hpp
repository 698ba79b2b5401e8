// Label metrics from per-bit costs, shared by the BPSK metrics (of every
// position, or of those not erased) and the Hamming metrics of hard bits:
// the metric of label l at step t is minus the sum of the costs of its bits
// over the step's positions that are not erased, times a scale.
#pragma once

#include <cstdint>

#include "zu/diagnostics.h"
#include "zu/mat_storage.h"
#include "zu/vec_storage.h"

namespace zu::coding {

// True when `values` received values (with `erased` marks, or none) make
// the label metrics of n-bit labels in `metrics`; otherwise warns, naming
// the caller, and returns false.
inline bool label_metrics_fit(const char *me, idx_t values, bvec erased, int n, mat metrics) {
  if (n < 1 || n > 30) {
    zu_warning("%s: %d bits per label is not in 1 .. 30", me, n);
    return false;
  }
  const idx_t labels = mat_height(metrics), steps = mat_width(metrics);
  if (labels != (idx_t(1) << n)) {
    zu_warning("%s: %d rows of metrics for %d-bit labels, not %d", me, int(labels), n, 1 << n);
    return false;
  }
  if (std::int64_t(values) != std::int64_t(steps) * n) {
    zu_warning("%s: %d values received for %d steps of %d bits", me, int(values), int(steps), n);
    return false;
  }
  if (erased && bvec_length(erased) != values) {
    zu_warning("%s: %d erasure marks for %d values", me, int(bvec_length(erased)), int(values));
    return false;
  }
  return true;
}

// metrics[l][t] = -(sum over positions i = t*n + j not erased of
// cost(i, bit n-1-j of l)) * scale, the j terms added in order. cost(i, b)
// is the cost of sending bit b where value i was received.
template <class Cost> void fill_label_metrics(int n, const byte *erased, double scale, Cost cost, mat metrics) {
  const idx_t labels = mat_height(metrics), steps = mat_width(metrics);
  for (idx_t t = 0; t < steps; t++) {
    const std::int64_t first = std::int64_t(t) * n;
    for (idx_t l = 0; l < labels; l++) {
      double d = 0.0;
      for (int j = 0; j < n; j++)
        if (!erased || !erased[first + j]) d += cost(first + j, (l >> (n - 1 - j)) & 1);
      metrics[l][t] = -d * scale;
    }
  }
}

// The cost of BPSK bit b (0 sent as +1, 1 as -1) where r was received: the
// squared distance e e, e = r - x.
inline double bpsk_cost(double r, int b) {
  const double e = r - (b ? -1.0 : 1.0);
  return e * e;
}

}  // namespace zu::coding
