// Bit log-likelihood ratios: from BPSK values received over Gaussian noise,
// to hard decisions, and from the label probabilities of bcjr.
#include <cmath>
#include <cstdint>

#include "zu/diagnostics.h"
#include "zu/mat_storage.h"
#include "zu/siso.h"
#include "zu/vec_storage.h"

extern "C" {

// With 0 sent as +1 and 1 as -1, the log ratio ((r + 1)^2 - (r - 1)^2) / (2 sigma^2) reduces to 2
// r / sigma^2, so one factor serves the whole vector: sigma = 0.5 gives 8, and r = -0.25 becomes
// -2, which favours bit 1.
vec zu_llr_bpsk_awgn(vec received, double sigma) {
  if (!received || !(sigma > 0.0) || !std::isfinite(sigma)) {
    zu_warning("zu_llr_bpsk_awgn: needs received values and a positive, finite noise level (not %g)", sigma);
    return nullptr;
  }
  const idx_t n = vec_length(received);
  vec llr = vec_new(n);
  if (!llr) return nullptr;
  const double scale = 2.0 / (sigma * sigma);
  for (idx_t i = 0; i < n; i++) llr[i] = scale * received[i];
  return llr;
}

bvec zu_llr_hard_decisions(vec llr) {
  if (!llr) {
    zu_warning("zu_llr_hard_decisions: no LLRs");
    return nullptr;
  }
  const idx_t n = vec_length(llr);
  bvec bits = bvec_new(n);
  if (!bits) return nullptr;
  // A zero LLR, such as an erased position carries, decides 0; so does NaN, since its comparison
  // is false.
  for (idx_t i = 0; i < n; i++) bits[i] = llr[i] < 0.0 ? 1 : 0;
  return bits;
}

vec zu_llr_from_label_probabilities(mat app, int n) {
  const char *me = "zu_llr_from_label_probabilities";
  if (!app || n < 1 || n > 30) {
    zu_warning("%s: needs label probabilities and 1 .. 30 bits per label (not %d)", me, n);
    return nullptr;
  }
  const idx_t labels = mat_height(app), T = mat_width(app);
  if (labels != (idx_t(1) << n)) {
    zu_warning("%s: %d rows of probabilities for %d-bit labels, not %d", me, int(labels), n, 1 << n);
    return nullptr;
  }
  // The product is tested in 64 bits before T * n is formed as a vector length.
  if (std::int64_t(T) * n > INT32_MAX) {
    zu_warning("%s: %d steps of %d bits do not fit in one vector", me, int(T), n);
    return nullptr;
  }
  vec llr = vec_new(T * n);
  if (!llr) return nullptr;
  for (idx_t t = 0; t < T; t++)
    for (int j = 0; j < n; j++) {
      double p0 = 0.0, p1 = 0.0;
      // Bit j of a label has weight 2^(n-1-j): for n = 2, label 2 (binary 10) adds to p1 at j = 0
      // and to p0 at j = 1.
      for (idx_t l = 0; l < labels; l++) ((l >> (n - 1 - j)) & 1 ? p1 : p0) += app[l][t];
      // A factor common to a column of app cancels here, so columns need not sum to 1. If only p1
      // is zero the LLR is +infinity; if both are, it is NaN.
      llr[std::int64_t(t) * n + j] = std::log(p0) - std::log(p1);
    }
  return llr;
}

}  // extern "C"
