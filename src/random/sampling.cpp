// Draws from distributions the caller supplies: a density on an interval by
// rejection, and a discrete distribution by inverting its cumulative sums.
#include <cmath>
#include <limits>

#include "variates.hpp"
#include "zu/diagnostics.h"
#include "zu/random.h"
#include "zu/vec_stats.h"
#include "zu/vec_storage.h"

namespace {

// Attempts before zu_randpdf gives up. A density accepted at a rate of 1e-5
// fails once in about e^168 calls; one that never exceeds the drawn level
// costs a fraction of a second before the warning.
constexpr long kMaxAttempts = 1L << 24;

}  // namespace

extern "C" {

double zu_randpdf(double a, double b, zu_function_t pdf, zu_args_t args) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double max = pdf(0, args);
  if (!(max > 0) || std::isinf(max)) {
    zu_warning("zu_randpdf: the density at 0 is not a positive finite number");
    return nan;
  }
  for (long k = 0; k < kMaxAttempts; k++) {
    double x = a + zu::uniform() * (b - a);
    double y = zu::uniform() * max;
    if (pdf(x, args) > y) return x;
  }
  zu_warning("zu_randpdf: no draw accepted in %d attempts", int(kMaxAttempts));
  return nan;
}

int zu_rand_memoryless(vec pdf) {
  idx_t n = vec_length(pdf);
  // 0, p0, p0 + p1, ..., total: symbol k owns [pdfcs[k], pdfcs[k + 1]).
  vec pdfcs = _vec_ins(vec_cum_sum(pdf), 0, 0.0);
  double x = zu::uniform();
  idx_t s = 0, e = n;
  while (s + 1 < e) {
    idx_t h = (s + e) / 2;
    if (pdfcs[h] > x) e = h;
    else s = h;
  }
  int k = pdfcs[e] > x ? s : e;
  vec_delete(pdfcs);
  return k;
}

}  // extern "C"
