// BPSK over additive white Gaussian noise: the noise level of an Eb/N0 and
// the label metrics a trellis decoder takes from the values received.
#include <cmath>
#include <cstdint>

#include "zu/channel.h"
#include "zu/diagnostics.h"
#include "zu/mat_storage.h"
#include "zu/vec_storage.h"

// With unit-energy symbols, Eb is 1/rate and the noise variance is N0/2, so sigma² = 1 / (2 · rate
// · 10^(dB/10)). At 0 dB and rate 0.5 that gives sigma = 1.
extern "C" double zu_awgn_sigma(double ebn0_db, double rate) {
  // The negated test also refuses a NaN rate.
  if (!(rate > 0.0 && rate <= 1.0)) return std::nan("");
  return std::sqrt(1.0 / (2.0 * rate * std::pow(10.0, ebn0_db / 10.0)));
}

extern "C" void zu_bpsk_awgn_label_metrics(vec received, int n, double sigma, mat metrics) {
  const char *me = "zu_bpsk_awgn_label_metrics";
  if (!received || !metrics) {
    zu_warning("%s: the received values and the metrics must be vectors and matrices", me);
    return;
  }
  // Checked before the shifts below, which need 1 << n to fit an int.
  if (n < 1 || n > 30) {
    zu_warning("%s: %d bits per label is not in 1 .. 30", me, n);
    return;
  }
  if (!(sigma > 0.0)) {
    zu_warning("%s: the noise level %g is not positive", me, sigma);
    return;
  }
  const idx_t labels = mat_height(metrics), steps = mat_width(metrics);
  if (labels != (idx_t(1) << n)) {
    zu_warning("%s: %d rows of metrics for %d-bit labels, not %d", me, int(labels), n, 1 << n);
    return;
  }
  // Multiplied in 64 bits, since steps times n can exceed an int.
  if (int64_t(vec_length(received)) != int64_t(steps) * n) {
    zu_warning("%s: %d values received for %d steps of %d bits", me, int(vec_length(received)), int(steps), n);
    return;
  }
  const double scale = 1.0 / (2.0 * sigma * sigma);
  for (idx_t t = 0; t < steps; t++) {
    const double *r = received + int64_t(t) * n;
    for (idx_t l = 0; l < labels; l++) {
      double d = 0.0;
      for (int j = 0; j < n; j++) {
        // The label's most significant bit comes first, 0 sent as +1: with n = 2, label 1 expects
        // +1, -1.
        const double x = ((l >> (n - 1 - j)) & 1) ? -1.0 : 1.0;
        const double e = r[j] - x;
        d += e * e;
      }
      // The Gaussian log-likelihood without its normalising term, which is equal for all labels
      // and so leaves their ranking unchanged.
      metrics[l][t] = -d * scale;
    }
  }
}
