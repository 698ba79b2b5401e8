// Stationary distribution and entropy rate of a first-order Markov chain
// given by its column-stochastic transition matrix (column i is the
// distribution of the next state after state i).
#include <algorithm>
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

// Seven squarings give P^128, the power every chain starts from; a chain
// whose power has not settled by then is squared on, at most up to P^(2^64).
// A chain that leaves a state with probability 2^-53 per step (the least
// whose complement a double tells from 1) settles by P^(2^57).
constexpr int kFirstSquarings = 7;
constexpr int kMaxSquarings = 64;

// A column is a distribution when no element is negative and its sum is 1
// within this tolerance: loose enough for probabilities written with ten
// decimals or estimated from counts, tight enough that a column off by a
// typing slip is caught.
constexpr double kColumnSumTolerance = 1e-9;

// A power has settled when every row varies by at most this across the
// columns: the stationary distribution is a mix of the columns of every
// power, so it then lies within this of the normalised row sums. Rounding
// keeps the rows of a settled power some 1e-15 apart, far inside it.
constexpr double kSettled = 1e-12;

// A squaring that moves no element by more than this has reached a power
// that is its own square. A chain that is merely slow still moves each
// squaring by about 128 times its smallest way out of a state, at least
// 1.4e-14 for a probability of 2^-53, so it is not mistaken for one.
constexpr double kUnchanged = 1e-14;

bool is_square(double *const *P) { return length(P) == length(P[0]); }

bool is_stochastic(double *const *P) {
  if (!is_valid_markov_matrix(const_cast<mat>(P), kColumnSumTolerance)) return false;
  const idx_t n = length(P);
  for (idx_t j = 0; j < n; j++)
    if (std::any_of(P[j], P[j] + n, [](double x) { return x < 0.0; })) return false;
  return true;
}

// The largest spread, over the rows, between the largest and the smallest
// element of a row: 0 once every column holds the same distribution.
double row_spread(double *const *M) {
  const idx_t n = length(M);
  double spread = 0.0;
  for (idx_t j = 0; j < n; j++) {
    auto [lo, hi] = std::minmax_element(M[j], M[j] + n);
    spread = std::max(spread, *hi - *lo);
  }
  return spread;
}

double largest_difference(double *const *A, double *const *B) {
  const idx_t n = length(A);
  double d = 0.0;
  for (idx_t j = 0; j < n; j++)
    for (idx_t i = 0; i < n; i++) d = std::max(d, std::fabs(A[j][i] - B[j][i]));
  return d;
}

// Each squaring rounds the column sums a little away from 1, and the next
// one doubles that: after some fifty squarings the sums would overflow or
// vanish. Dividing each column by its sum holds them at 1.
void normalise_columns(double **M) {
  const idx_t n = length(M);
  for (idx_t i = 0; i < n; i++) {
    const double s = mat_col_sum(M, i);
    for (idx_t j = 0; j < n; j++) M[j][i] /= s;
  }
}

// Replaces `power` by its square; NULL (the allocator has reported) stays.
void square(mat &power) {
  mat next = mat_new_mul(power, power);
  mat_delete(power);
  power = next;
}

// Squares a stochastic chain's power on until its columns agree, counting
// the squarings behind it. False when the power stops short of that: its
// square equals it (a chain of period 2 or 4, or one with several closed
// classes, whose powers have a limit that is not one distribution
// repeated), or the last squaring allowed has been made (a chain of another
// period, whose powers cycle).
bool settle(mat &power, int &squarings) {
  while (power && row_spread(power) > kSettled) {
    if (squarings == kMaxSquarings) return false;
    mat next = mat_new_mul(power, power);
    squarings++;
    if (next) normalise_columns(next);
    const bool unchanged = next && largest_difference(next, power) <= kUnchanged;
    mat_delete(power);
    power = next;
    if (unchanged && row_spread(power) > kSettled) return false;
  }
  return true;
}

// The row sums of a power in which every column is the stationary
// distribution are proportional to it, so one normalisation recovers it.
double *marginal(double **P) {
  if (!is_square(P)) {
    zu_warning("Numbers of columns and rows don't match, return void vector");
    return vec_null;
  }
  // Any step that cannot be made (reported by the allocator) leaves NULL,
  // which every later step passes on.
  mat power = mat_clone(P);
  for (int k = 0; k < kFirstSquarings && power; k++) square(power);
  if (power && !is_stochastic(P)) {
    zu_warning("The matrix is not column-stochastic (a negative element, or a column sum off 1 by 1e-9 or "
               "more), return the normalised row sums of its power 128");
  } else if (int squarings = kFirstSquarings; power && !settle(power, squarings)) {
    zu_warning("The powers of the matrix do not converge (a periodic chain, or several closed classes), "
               "return the normalised row sums of its power 2^%d",
               squarings);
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
