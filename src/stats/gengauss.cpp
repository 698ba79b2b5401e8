// Generalized Gaussian sources: the discrete distribution over a set of
// symbol values, and the fit of its scale and shape to a histogram by a
// damped finite-difference gradient descent on the Kullback-Leibler
// divergence.
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/storage.hpp"
#include "zu/diagnostics.h"
#include "zu/gengauss.h"
#include "zu/vec_stats.h"

namespace zu {
namespace {

// The constants of the descent by their bit patterns. The threshold is one
// unit in the last place above the double nearest to 1e-7 (zu/gengauss.h
// says why); a decimal literal would silently round to the neighbour.
const double kIncrement = std::bit_cast<double>(std::uint64_t(0x3DDB7CDFD9D7BDBB));  // 1e-10
const double kThreshold = std::bit_cast<double>(std::uint64_t(0x3E7AD7F29ABCAF49));  // 1e-7 + 1 ulp
constexpr int kPasses = 5;

double gen_gaussian(double scale, double shape, double x) {
  return std::exp(-std::pow(std::fabs(x) / scale, shape));
}

double *pdf(const double *x, double scale, double shape) {
  idx_t n = length(x);
  double *p = new_set(0.0, n);
  if (!p) return p;  // out of memory: NULL, already reported
  for (idx_t i = 0; i < n; i++) p[i] = gen_gaussian(scale, shape, x[i]);
  vec_normalize(p, 1.0);
  return p;
}

// One evaluation: the model is built, compared and released at once.
double divergence(double *h, const double *x, double scale, double shape) {
  double *p = pdf(x, scale, shape);
  if (!p) return std::nan("");  // stops the descent: no comparison holds
  double d = vec_distance_kullback_leibler(h, p);
  vec_delete(p);
  return d;
}

void fit(double *h, const double *x, double *scale, double *shape) {
  // The divergence pairs bin i with value i: a bin without a value would be
  // compared with memory past the model.
  if (length(h) > length(x)) {
    zu_warning("source_estim_GG_from_histo: the histogram has %d bins for %d symbol values", int(length(h)),
               int(length(x)));
    return;
  }
  // The law has a positive scale and shape, and the step sizes are a tenth
  // of the start: from anything else the descent runs off (to a negative
  // scale, or NaN) and returns what it reached.
  double a = *scale, b = *shape;
  if (!(a > 0.0 && b > 0.0 && std::isfinite(a) && std::isfinite(b))) {
    zu_warning("source_estim_GG_from_histo: the start (scale %g, shape %g) is not positive and finite", a, b);
    return;
  }
  double da = a / 10.0, db = b / 10.0;
  double D = divergence(h, x, a, b);
  for (int pass = 0; pass < kPasses; pass++) {
    double P;
    do {
      double ga = (divergence(h, x, a + kIncrement, b) - D) / kIncrement;
      double gb = (divergence(h, x, a, b + kIncrement) - D) / kIncrement;
      a = a - ga * da;
      b = b - gb * db;
      P = D;
      D = divergence(h, x, a, b);
    } while (P > D + kThreshold);
    da /= 2.0;
    db /= 2.0;
  }
  *scale = a;
  *shape = b;
}

}  // namespace
}  // namespace zu

extern "C" {

vec source_pdf_GG(vec x, double scale, double shape) { return zu::pdf(x, scale, shape); }
void source_estim_GG_from_histo(vec h, vec x, double *scale, double *shape) { zu::fit(h, x, scale, shape); }

}  // extern "C"
