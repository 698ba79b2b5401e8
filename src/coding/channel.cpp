// BPSK over additive white Gaussian noise: the noise level of an Eb/N0 and
// the label metrics a trellis decoder takes from the values received.
#include <cmath>
#include <cstdint>

#include "coding/label_metrics.hpp"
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
  if (n < 1 || n > 30) {
    zu_warning("%s: %d bits per label is not in 1 .. 30", me, n);
    return;
  }
  if (!(sigma > 0.0)) {
    zu_warning("%s: the noise level %g is not positive", me, sigma);
    return;
  }
  if (!zu::coding::label_metrics_fit(me, vec_length(received), nullptr, n, metrics)) return;
  zu::coding::fill_label_metrics(n, nullptr, 1.0 / (2.0 * sigma * sigma),
                                 [received](std::int64_t i, int b) { return zu::coding::bpsk_cost(received[i], b); },
                                 metrics);
}
