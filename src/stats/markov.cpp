// Stationary distribution and entropy rate of a first-order Markov chain
// given by its column-stochastic transition matrix (column i is the
// distribution of the next state after state i).
#include <cmath>
#include <limits>

#include "io/diagnostics.hpp"
#include "core/storage.hpp"
#include "zu/diagnostics.h"
#include "zu/mat_arith.h"
#include "zu/sourcestats.h"
#include "zu/vec_stats.h"

namespace zu {
namespace {

bool is_square(double *const *P) { return length(P) == length(P[0]); }

// Seven successive squarings give P^128; for a chain whose powers converge
// every column of it is the stationary distribution, so the row sums are
// proportional to it and one normalisation recovers it.
double *marginal(double **P) {
  if (!is_square(P)) {
    zu_warning("Numbers of columns and rows don't match, return void vector");
    return vec_null;
  }
  // Any step that cannot be made (reported by the allocator) leaves NULL,
  // which every later step passes on.
  mat power = mat_clone(P);
  for (int k = 0; k < 7 && power; k++) {
    mat next = mat_new_mul(power, power);
    mat_delete(power);
    power = next;
  }
  if (!power) return nullptr;
  vec d = mat_rows_sum(power);
  mat_delete(power);
  if (d) vec_normalize(d, 1.0);
  return d;
}

// Without a square matrix there is no stationary distribution to weigh the
// conditional entropies with; the marginal's own warning would name the
// wrong result, so this one says what is returned.
double entropy_rate(double **P) {
  if (!is_square(P)) {
    zu_warning("Numbers of columns and rows don't match, return NaN");
    return std::numeric_limits<double>::quiet_NaN();
  }
  idx_t n = length(P[0]);
  vec d = marginal(P);
  if (!d) return std::numeric_limits<double>::quiet_NaN();
  double s = 0.0;
  for (idx_t i = 0; i < n; i++)
    for (idx_t j = 0; j < n; j++) {
      double x = P[j][i];
      if (x > 0.0) s += d[i] * x * std::log(x);
    }
  vec_delete(d);
  return -s / std::log(2.0);
}

}  // namespace
}  // namespace zu

extern "C" {

vec markov_marg_pdf(mat P) { const zu::Entry entered(__func__); return zu::marginal(P); }
double entropy_markov(mat P) { const zu::Entry entered(__func__); return zu::entropy_rate(P); }

}  // extern "C"
