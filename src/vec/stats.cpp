// Sums, means, variances, covariance, norms, normalisation and extremes of
// vectors. The loops run in index order: the floating-point results are part
// of the contract, so nothing here may be reassociated.
#include <cmath>
#include <limits>

#include "stats.hpp"
#include "zu/vec_stats.h"

namespace zu {
namespace {

// Element i of the result is the sum of v[0] to v[i]: {1, 2, 3} gives {1, 3, 6}.
template <class E> E *cum_sum(const E *v) {
  idx_t n = length(v);
  E *r = alloc<E>(n);
  if (!r) return r;
  // The first element is copied, not added to zero, so a leading -0.0 keeps its sign. The guard
  // covers the empty vector.
  if (n > 0) r[0] = v[0];
  for (idx_t i = 1; i < n; i++) {
    // Ints take the checked addition, which is given a message for each direction of overflow; the
    // other types use sum_step.
    if constexpr (std::is_same_v<E, int>)
      r[i] = checked_add(r[i - 1], v[i], "underflow in vec_cum_sum", "overflow in vec_cum_sum");
    else
      r[i] = sum_step(r[i - 1], v[i]);
  }
  return r;
}

// Compensated summation: c holds what the last addition rounded away, and the next term is
// corrected by it. For 1e16, 1, 1 the first 1 is lost and c becomes -1, so the next term counts as
// 2 and the result is 1e16 + 2, where a plain sum stays at 1e16.
double sum_robust(const double *v) {
  idx_t n = length(v);
  if (n == 0) return 0.0;
  double s = v[0], c = 0.0;
  for (idx_t i = 1; i < n; i++) {
    double y = v[i] - c;
    double t = s + y;
    // Algebraically this is zero, so any simplification of the expression would remove the
    // correction.
    c = (t - s) - y;
    s = t;
  }
  return s;
}

// The p-th root of the sum of p-th powers of magnitudes: {3, 4} with p = 2 gives 5. Ints become
// double before the absolute value, so INT_MIN has a proper magnitude.
template <class E> double norm(const E *v, double p) {
  double s = 0.0;
  idx_t n = length(v);
  for (idx_t i = 0; i < n; i++) s += std::pow(std::fabs(double(v[i])), p);
  return std::pow(s, 1.0 / p);
}

// For nr = 1 the divisor is the signed sum, not the sum of magnitudes: {-1, 3} gives 2, not 4.
// Dividing by it makes the elements add up to 1, apart from rounding.
double normalize_divisor(const double *v, double nr) {
  return nr == 1.0 ? sum(v) : norm(v, nr);
}

// Extremes: the running value changes only on a strict improvement, so ties
// keep the first occurrence and NaN is never taken.
template <class E, bool Max> constexpr E extreme_start() {
  if constexpr (std::is_same_v<E, double>)
    return Max ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  else
    return Max ? INT_MIN : INT_MAX;
}

// If no element beats the starting value, as in an empty or all-NaN vector, that value is returned
// with NULL_INDEX as the position.
template <bool Max, class E> E extreme(const E *v, idx_t *where) {
  E best = extreme_start<E, Max>();
  idx_t at = NULL_INDEX, n = length(v);
  for (idx_t i = 0; i < n; i++)
    if (Max ? v[i] > best : v[i] < best) {
      best = v[i];
      at = i;
    }
  if (where) *where = at;
  return best;
}

template <bool Max, class E> idx_t extreme_index(const E *v) {
  idx_t at;
  // at needs no initial value: extreme writes it whenever the pointer is not null.
  extreme<Max>(v, &at);
  return at;
}

}  // namespace
}  // namespace zu

extern "C" {

// ---- sums ----
double vec_sum(vec v) { return zu::sum(v); }
double vec_sum_robust(vec v) { return zu::sum_robust(v); }
int ivec_sum(ivec v) { return zu::sum(v); }
cplx cvec_sum(cvec v) { return zu::sum(v); }

double vec_sum_sqr(vec v) {
  double s = 0.0;
  idx_t n = zu::length(v);
  for (idx_t i = 0; i < n; i++) s += v[i] * v[i];
  return s;
}

double vec_sum_between(vec v, idx_t i1, idx_t i2) {
  return zu::sum_between(v, zu::resolve_end(i1, zu::length(v)), zu::resolve_end(i2, zu::length(v)));
}
int ivec_sum_between(ivec v, idx_t i1, idx_t i2) {
  return zu::sum_between(v, zu::resolve_end(i1, zu::length(v)), zu::resolve_end(i2, zu::length(v)));
}
cplx cvec_sum_between(cvec v, idx_t i1, idx_t i2) {
  return zu::sum_between(v, zu::resolve_end(i1, zu::length(v)), zu::resolve_end(i2, zu::length(v)));
}

vec vec_cum_sum(vec v) { return zu::cum_sum(v); }
ivec ivec_cum_sum(ivec v) { return zu::cum_sum(v); }
cvec cvec_cum_sum(cvec v) { return zu::cum_sum(v); }

// ---- means and spreads ----
double vec_mean(vec v) { return zu::sum(v) / double(zu::length(v)); }
// An empty vector gives 0.0 / 0.0, which is NaN.
double vec_mean_robust(vec v) { return zu::sum_robust(v) / double(zu::length(v)); }
// The total is formed as an int first; only the division is in double, so {1, 2} gives 1.5.
double ivec_mean(ivec v) { return double(zu::sum(v)) / double(zu::length(v)); }

// One pass collects the sum and the sum of squares. {1, 2, 3} gives 6 and 14, then (14 - 36 / 3) /
// 2 = 1. A single element divides by n - 1 = 0 and has no finite result.
double vec_variance(vec v) {
  idx_t n = zu::length(v);
  double s1 = 0.0, s2 = 0.0;
  for (idx_t i = 0; i < n; i++) {
    s1 += v[i];
    s2 += v[i] * v[i];
  }
  return (s2 - s1 * s1 / double(n)) / double(n - 1);
}

// Two passes: the mean is taken off first, then a running mean a and a sum of squares q are
// updated over the deviations. For {1, 2, 3}, q goes 0, 0.5, 2 and the result is 2 / 2 = 1. An
// empty vector skips the loop and returns 0.
double vec_variance_robust(vec v) {
  idx_t n = zu::length(v);
  double m = vec_mean_robust(v), a = 0.0, q = 0.0, r = 0.0;
  for (idx_t i = 1; i <= n; i++) {
    double d = v[i - 1] - m;
    double e = a + (d - a) / double(i);
    // Needs both the old running mean a and the new one e, so a may be replaced only afterwards.
    q = q + (d - a) * (d - e);
    a = e;
    r = q / double(n - 1);
  }
  return r;
}

// Divides by n, where the variances divide by n - 1: {1, 2, 3} with itself gives 2/3, not 1. The
// loop runs over the length of v1, so v2 must be at least as long.
double vec_cov(vec v1, vec v2) {
  idx_t n = zu::length(v1);
  double m1 = vec_mean(v1), m2 = vec_mean(v2), s = 0.0;
  for (idx_t i = 0; i < n; i++) s += (v1[i] - m1) * (v2[i] - m2);
  // Multiplying by the reciprocal can differ from s / n in the last bit, so the two forms are not
  // interchangeable.
  return s * (1.0 / double(n));
}

// ---- norms and normalisation ----
double vec_norm(vec v, double n) { return zu::norm(v, n); }
double ivec_norm(ivec v, int n) { return zu::norm(v, double(n)); }

void vec_normalize(vec v, double nr) {
  double s = zu::normalize_divisor(v, nr);
  // A zero divisor leaves v unchanged.
  if (s == 0.0) return;
  idx_t n = zu::length(v);
  for (idx_t i = 0; i < n; i++) v[i] /= s;
}

vec vec_new_normalize(vec v, double nr) {
  double s = zu::normalize_divisor(v, nr);
  idx_t n = zu::length(v);
  vec r = zu::alloc<double>(n);
  if (!r) return r;
  // Unlike the in-place version, a zero divisor gives equal shares: four zeros become 0.25 each.
  for (idx_t i = 0; i < n; i++) r[i] = s == 0.0 ? 1.0 / double(n) : v[i] / s;
  return r;
}

// ---- extremes ----
double vec_min(vec v) { return zu::extreme<false>(v, nullptr); }
double vec_max(vec v) { return zu::extreme<true>(v, nullptr); }
int ivec_min(ivec v) { return zu::extreme<false>(v, nullptr); }
int ivec_max(ivec v) { return zu::extreme<true>(v, nullptr); }
idx_t vec_min_index(vec v) { return zu::extreme_index<false>(v); }
idx_t vec_max_index(vec v) { return zu::extreme_index<true>(v); }
idx_t ivec_min_index(ivec v) { return zu::extreme_index<false>(v); }
idx_t ivec_max_index(ivec v) { return zu::extreme_index<true>(v); }

}  // extern "C"
