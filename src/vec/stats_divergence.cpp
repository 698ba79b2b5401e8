// Kullback-Leibler divergence of a histogram from a model distribution. The
// generalized Gaussian fit differentiates this value numerically, so it must
// stay finite for models whose tails underflow to 0: model probabilities are
// floored at the smallest normal double instead of producing an infinite
// term (and, after one subtraction of two infinities, a NaN gradient).
#include <cfloat>
#include <cmath>

#include "core/storage.hpp"
#include "zu/vec_stats.h"

namespace zu {
namespace {

double kullback_leibler(const double *h, const double *q) {
  idx_t n = length(h);
  double s = 0.0;
  for (idx_t i = 0; i < n; i++) {
    double p = h[i];
    if (!(p > 0.0)) continue;  // 0·log 0 = 0; negative and NaN entries carry no mass
    // `>` is false for NaN, which is floored with the underflowed values.
    double m = q[i] > DBL_MIN ? q[i] : DBL_MIN;
    // One logarithm of the ratio where the ratio is a normal double: it is
    // exact to rounding even where p and m nearly agree, which the
    // difference of two logarithms is not. Where it would overflow (a large
    // count over a floored model) or underflow, the logarithms are taken
    // apart.
    double r = p / m;
    s += p * (r >= DBL_MIN && r <= DBL_MAX ? std::log(r) : std::log(p) - std::log(m));
  }
  return s / std::log(2.0);
}

}  // namespace
}  // namespace zu

extern "C" double vec_distance_kullback_leibler(vec h, vec q) { return zu::kullback_leibler(h, q); }
