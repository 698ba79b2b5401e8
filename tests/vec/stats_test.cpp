// Vector statistics: sums and their overflow warnings, means, variances,
// covariance, norms, normalisation, extremes, k-selection and medians.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/diagnostic_lines.hpp"
#include "support/vectors.hpp"
#include "zu/vec_stats.h"

namespace {

using namespace zu_test;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Counts newlines. Together with the count of expected warnings this shows that nothing else was
// printed, provided each warning takes one line.
int count_lines(const std::string &err) { return int(std::count(err.begin(), err.end(), '\n')); }

// ---------------------------------------------------------------- sums

TEST(VecSums, PlainSumsRunInIndexOrderAndEmptyGivesZero) {
  // 1e16 + 1 rounds back to 1e16, so index order gives 0 and any other
  // grouping of these terms would give 1 or 2.
  vec v = make({1e16, 1.0, -1e16, 1.0});
  // The running sum goes 1e16, 1e16, 0, 1: the first 1 is lost in rounding and the last one is
  // added to 0.
  EXPECT_EQ(vec_sum(v), 1.0);
  // Both bounds are inclusive, so 0..2 covers the first three terms and stops before the last 1.
  EXPECT_EQ(vec_sum_between(v, 0, 2), 0.0);
  vec_delete(v);

  EXPECT_EQ(vec_sum(vec_null), 0.0);
  EXPECT_EQ(vec_sum_sqr(vec_null), 0.0);
  EXPECT_EQ(ivec_sum(ivec_null), 0);
  cplx z = cvec_sum(cvec_null);
  EXPECT_EQ(z.r, 0.0);
  EXPECT_EQ(z.i, 0.0);
  EXPECT_EQ(vec_sum_robust(vec_null), 0.0);  // chosen: like vec_sum
}

TEST(VecSums, CompensatedSumKeepsTheSmallTerms) {
  // One followed by ten terms of 1e-16: each plain addition rounds back to 1.
  std::vector<double> x(11, 1e-16);
  x[0] = 1.0;
  vec v = make(x);
  long double exact = 0.0L;  // 64-bit mantissa: exact for these terms
  for (double t : x) exact += t;
  // 1e-16 is less than half the gap between 1 and the next double (about 2.2e-16), so every plain
  // addition leaves 1 unchanged. The ten terms together make 1e-15, several gaps, which the
  // compensated sum has to keep.
  EXPECT_EQ(vec_sum(v), 1.0);
  EXPECT_EQ(vec_sum_robust(v), double(exact));
  EXPECT_NE(vec_sum_robust(v), 1.0);
  // The mean divides the compensated sum by the length 11, with the same rounding as the division
  // written here.
  EXPECT_EQ(vec_mean_robust(v), double(exact) / 11.0);
  vec_delete(v);

  vec one = make({-2.5});
  EXPECT_EQ(vec_sum_robust(one), -2.5);
  vec_delete(one);
}

// Both bounds are inclusive and end stands for the last position: {2, end} gives 4 + 8 + 16 = 28,
// {end, end} the last element, and {1, 1} a single one. An upper bound below the lower one is an
// empty range with sum 0.
TEST(VecSums, SumBetweenAcceptsEndAndEmptyRanges) {
  vec v = make({1, 2, 4, 8, 16});
  struct Case {
    idx_t i1, i2;
    double sum;
  } cases[] = {{2, end, 28}, {0, end, 31}, {3, 2, 0}, {end, end, 16}, {1, 1, 2}, {0, 3, 15}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.i1 << ".." << c.i2);
    EXPECT_EQ(vec_sum_between(v, c.i1, c.i2), c.sum);
  }
  vec_delete(v);

  ivec iv = make_i({1, 2, 4, 8});
  EXPECT_EQ(ivec_sum_between(iv, 1, end), 14);
  EXPECT_EQ(ivec_sum_between(iv, 2, 1), 0);
  ivec_delete(iv);

  cvec cv = cvec_new(3);
  cv[0] = cplx_new(1, 1);
  cv[1] = cplx_new(2, -3);
  cv[2] = cplx_new(4, 0.5);
  // The parts are summed separately: 2 + 4 = 6 for the real part and -3 + 0.5 = -2.5 for the
  // imaginary part.
  cplx s = cvec_sum_between(cv, 1, end);
  EXPECT_EQ(s.r, 6.0);
  EXPECT_EQ(s.i, -2.5);
  s = cvec_sum(cv);
  EXPECT_EQ(s.r, 7.0);
  EXPECT_EQ(s.i, -1.5);
  s = cvec_sum_between(cv, 2, 1);
  EXPECT_EQ(s.r, 0.0);
  EXPECT_EQ(s.i, 0.0);
  cvec_delete(cv);
}

TEST(VecSums, SumOfSquares) {
  vec v = make({1, -2, 3});
  EXPECT_EQ(vec_sum_sqr(v), 14.0);
  vec_delete(v);
}

struct IntSumCase {
  std::vector<int> x;
  int sum;
  // How many warnings of each kind the sum must print, one for each time the running sum crosses
  // the upper or the lower limit of int.
  int overflows, underflows;
};

TEST(VecSums, IntSumWrapsAndWarnsAtEachCrossing) {
  // In the fourth case INT_MAX + INT_MAX wraps to -2 with one overflow, and adding INT_MAX again
  // gives INT_MAX - 2 without a crossing. In the fifth the sum runs INT_MAX, INT_MIN, -1, INT_MAX
  // - 1, INT_MIN, so the first and the last addition overflow.
  const IntSumCase cases[] = {
      {{INT_MAX, 1}, INT_MIN, 1, 0},
      {{INT_MIN, -1}, INT_MAX, 0, 1},
      {{INT_MAX, 1, -1}, INT_MAX, 1, 1},  // over, then back under
      {{INT_MAX, INT_MAX, INT_MAX}, INT_MAX - 2, 1, 0},
      {{INT_MAX, 1, INT_MAX, INT_MAX, 2}, INT_MIN, 2, 0},
      {{INT_MAX, -1, 1}, INT_MAX, 0, 0},   // reaches INT_MAX exactly
      {{INT_MIN, 1, -1}, INT_MIN, 0, 0},   // reaches INT_MIN exactly
      {{5, -3, 7}, 9, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "case with sum " << c.sum);
    ivec v = make_i(c.x);
    // Only one capture of stderr can be active at a time, so each one is read back before the next
    // begins.
    testing::internal::CaptureStderr();
    int s = ivec_sum(v);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s, c.sum);
    EXPECT_EQ(count_warnings(err, "overflow in ivec_sum"), c.overflows);
    EXPECT_EQ(count_warnings(err, "underflow in ivec_sum"), c.underflows);
    // The line total must equal the expected warnings, so any additional output fails the case.
    EXPECT_EQ(count_lines(err), c.overflows + c.underflows);

    // The partial sum over the whole range warns the same way.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ivec_sum_between(v, 0, end), c.sum);
    // The text must be identical, so the warnings of the ranged sum name ivec_sum too.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), err);

    // The mean divides the wrapped sum.
    testing::internal::CaptureStderr();
    // For {INT_MAX, 1} the expected mean is INT_MIN / 2.0, not half the true sum, and the sum's
    // warning is printed once.
    EXPECT_EQ(ivec_mean(v), double(c.sum) / double(c.x.size()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), err);
    ivec_delete(v);
  }
}

TEST(VecSums, IntCumulativeSumWrapsWithItsOwnTexts) {
  ivec v = make_i({INT_MAX, 1, -2, INT_MIN});
  testing::internal::CaptureStderr();
  ivec c = ivec_cum_sum(v);
  std::string err = testing::internal::GetCapturedStderr();
  // The steps are INT_MAX; plus 1 wraps to INT_MIN (overflow); minus 2 wraps to INT_MAX - 1
  // (underflow); plus INT_MIN gives -2 within range.
  EXPECT_EQ(contents(c), (std::vector<int>{INT_MAX, INT_MIN, INT_MAX - 1, -2}));
  // The message names vec_cum_sum although the int version was called, so the match depends on
  // that exact text.
  EXPECT_EQ(count_warnings(err, "overflow in vec_cum_sum"), 1);
  EXPECT_EQ(count_warnings(err, "underflow in vec_cum_sum"), 1);
  EXPECT_EQ(count_lines(err), 2);
  ivec_delete(c);
  ivec_delete(v);
}

TEST(VecSums, CumulativeSums) {
  vec v = make({1e16, 1, 1, -1e16});
  vec c = vec_cum_sum(v);
  // Each 1 is lost against 1e16, so the last entry is 0; a compensated running sum would give 2
  // there.
  EXPECT_EQ(contents(c), (std::vector<double>{1e16, 1e16, 1e16, 0}));
  vec_delete(c);
  vec_delete(v);

  vec e = vec_cum_sum(vec_null);
  EXPECT_EQ(vec_length(e), 0);
  vec_delete(e);

  cvec cv = cvec_new(3);
  cv[0] = cplx_new(1, 2);
  cv[1] = cplx_new(-1, 1);
  cv[2] = cplx_new(0.5, -4);
  cvec cc = cvec_cum_sum(cv);
  ASSERT_EQ(cvec_length(cc), 3);
  const double re[] = {1, 0, 0.5}, im[] = {2, 3, -1};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(cc[i].r, re[i]);
    EXPECT_EQ(cc[i].i, im[i]);
  }
  cvec_delete(cc);
  cvec_delete(cv);
}

// ---------------------------------------------------------------- spreads

TEST(VecSpreads, SmallExactCases) {
  vec v = make({1, 2, 3, 4});
  // The squared deviations from 2.5 add up to 5. The variance divides them by n - 1 = 3, whereas
  // the covariance below divides by n = 4 and gives 1.25. The variances are compared with a small
  // tolerance, since 5/3 has no exact double.
  EXPECT_DOUBLE_EQ(vec_variance(v), 5.0 / 3.0);
  EXPECT_DOUBLE_EQ(vec_variance_robust(v), 5.0 / 3.0);
  EXPECT_EQ(vec_cov(v, v), 1.25);
  EXPECT_EQ(vec_mean(v), 2.5);
  vec w = make({4, 3, 2, 1});
  EXPECT_EQ(vec_cov(v, w), -1.25);
  vec_delete(w);
  vec_delete(v);

  ivec iv = make_i({1, 2, 4});
  // The division is done in floating point; an integer division would give 2.
  EXPECT_EQ(ivec_mean(iv), 7.0 / 3.0);
  ivec_delete(iv);
}

TEST(VecSpreads, DivisionsByZeroLengthAreNotGuarded) {
  EXPECT_TRUE(std::isnan(vec_mean(vec_null)));
  EXPECT_TRUE(std::isnan(vec_mean_robust(vec_null)));  // chosen: 0/0
  // With n = 0 the updating formula is 0 / (0 - 1), which compares equal to 0, while the means
  // divide 0 by 0 and give NaN.
  EXPECT_EQ(vec_variance_robust(vec_null), 0.0);
  vec one = make({3});
  // A single element has no deviation and n - 1 = 0, so both variances are 0 / 0.
  EXPECT_TRUE(std::isnan(vec_variance(one)));
  EXPECT_TRUE(std::isnan(vec_variance_robust(one)));
  vec_delete(one);
}

TEST(VecSpreads, OnePassAndUpdatingVariancesFollowTheirFormulas) {
  // A large offset makes the two formulas differ: the one-pass formula
  // cancels catastrophically, the updating one stays close to 5/3.
  vec v = make({1e9 + 1, 1e9 + 2, 1e9 + 3, 1e9 + 4});
  EXPECT_NEAR(vec_variance_robust(v), 5.0 / 3.0, 1e-6);

  // Bit-exact references written out here, term by term.
  std::mt19937 gen(7);
  std::normal_distribution<double> nd(3.0, 2.0);
  std::vector<double> x(257);
  for (auto &t : x) t = nd(gen);
  vec r = make(x);
  double n = double(x.size()), s1 = 0, s2 = 0;
  for (double t : x) {
    s1 += t;
    s2 += t * t;
  }
  // The comparison is exact, so the library has to use this same order of operations; regrouping
  // the terms can change the last bits.
  EXPECT_EQ(vec_variance(r), (s2 - s1 * s1 / n) / (n - 1));

  // a is the running mean of the deviations from m, and q the sum of their squares about it. For
  // 1, 2, 3, 4 with m = 2.5, a runs -1.5, -1, -0.5, 0 and q runs 0, 0.5, 2, 5, which gives 5/3.
  double m = vec_mean_robust(r), a = 0, q = 0;
  for (size_t i = 1; i <= x.size(); i++) {
    double d = x[i - 1] - m, e = a + (d - a) / double(i);
    // This product needs both the old mean a and the new mean e, so a is replaced only afterwards.
    q += (d - a) * (d - e);
    a = e;
  }
  EXPECT_EQ(vec_variance_robust(r), q / (n - 1));
  vec_delete(r);
  vec_delete(v);
}

// ---------------------------------------------------------------- norms

TEST(VecNorms, PowerSums) {
  vec v = make({3, -4});
  EXPECT_EQ(vec_norm(v, 2), 5.0);
  EXPECT_EQ(vec_norm(v, 1), 7.0);
  // For order 0.5 the absolute values are raised to 0.5 and summed, and the outer exponent is 1 /
  // 0.5 = 2.
  EXPECT_EQ(vec_norm(v, 0.5), std::pow(std::sqrt(3.0) + std::sqrt(4.0), 2.0));
  vec_delete(v);
  ivec iv = make_i({-3, 4});
  EXPECT_EQ(ivec_norm(iv, 2), 5.0);
  EXPECT_EQ(ivec_norm(iv, 1), 7.0);
  ivec_delete(iv);
}

struct NormalizeCase {
  std::vector<double> x;
  double nr;
  // The expected results of the in-place and the allocating form; an empty fresh means that both
  // forms must agree.
  std::vector<double> in_place, fresh;
};

TEST(VecNorms, NormalizeInPlaceAndNew) {
  // With order 1 the elements are divided by their sum with its sign, so {1, -3} flips signs. When
  // the divisor is 0, the in-place form leaves the vector as it is and the new form returns 1/n
  // everywhere. Order 1.0000001 is not 1 and must match the general power formula bit for bit.
  const NormalizeCase cases[] = {
      {{1, -3}, 1, {-0.5, 1.5}, {-0.5, 1.5}},  // signed sum -2
      {{1, -1}, 1, {1, -1}, {0.5, 0.5}},       // zero sum: unchanged / uniform
      {{3, 4}, 2, {0.6, 0.8}, {0.6, 0.8}},
      {{0, 0, 0}, 2, {0, 0, 0}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
      {{2, 6}, 1.0000001, {2 / std::pow(std::pow(2.0, 1.0000001) + std::pow(6.0, 1.0000001), 1 / 1.0000001),
                           6 / std::pow(std::pow(2.0, 1.0000001) + std::pow(6.0, 1.0000001), 1 / 1.0000001)},
       {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "nr " << c.nr << " first " << c.x[0]);
    vec v = make(c.x);
    // w has to be made before v is normalised in place, or it would start from values already
    // scaled.
    vec w = vec_new_normalize(v, c.nr);
    EXPECT_EQ(contents(v), c.x);  // the new form leaves v alone
    if (!c.fresh.empty()) {
      EXPECT_EQ(contents(w), c.fresh);
    }
    vec_normalize(v, c.nr);
    EXPECT_EQ(contents(v), c.in_place);
    if (c.fresh.empty()) {
      EXPECT_EQ(contents(w), c.in_place);
    }
    vec_delete(w);
    vec_delete(v);
  }
}

// ---------------------------------------------------------------- extremes

struct ExtremeCase {
  std::vector<double> x;
  double min, max;
  // Position of the first element that reaches the extreme, or NULL_INDEX if none improved on the
  // starting value.
  idx_t min_at, max_at;
};

TEST(VecExtremes, StrictImprovementFromInfinity) {
  // The minimum starts at +infinity and the maximum at -infinity, and only a strictly better
  // element replaces them. Ties therefore keep the first position, NaN never wins because its
  // comparisons are false, and {inf, inf} has no minimum position although its minimum is
  // +infinity.
  const ExtremeCase cases[] = {
      {{2, 1, 1}, 1, 2, 1, 0},
      {{}, kInf, -kInf, NULL_INDEX, NULL_INDEX},
      {{kInf, kInf}, kInf, kInf, NULL_INDEX, 0},
      {{-kInf, 3}, -kInf, 3, 0, 1},
      {{kNaN, 5, kNaN, 5, -1}, -1, 5, 4, 1},
      {{kNaN}, kInf, -kInf, NULL_INDEX, NULL_INDEX},
      {{0.0, -0.0}, 0.0, 0.0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.x.size() << " min " << c.min);
    vec v = make(c.x);
    EXPECT_EQ(vec_min(v), c.min);
    EXPECT_EQ(vec_max(v), c.max);
    EXPECT_EQ(vec_min_index(v), c.min_at);
    EXPECT_EQ(vec_max_index(v), c.max_at);
    vec_delete(v);
  }
}

TEST(VecExtremes, IntsStartFromTheLimits) {
  EXPECT_EQ(ivec_min(ivec_null), INT_MAX);
  EXPECT_EQ(ivec_max(ivec_null), INT_MIN);
  EXPECT_EQ(ivec_min_index(ivec_null), NULL_INDEX);
  ivec v = make_i({INT_MIN, 4, 9, 9, INT_MAX});
  EXPECT_EQ(ivec_min(v), INT_MIN);
  EXPECT_EQ(ivec_max(v), INT_MAX);
  EXPECT_EQ(ivec_min_index(v), 0);
  EXPECT_EQ(ivec_max_index(v), 4);
  v[4] = 1;
  // With the last element lowered to 1 the largest value is 9, at 2 and 3, and the first position
  // is reported.
  EXPECT_EQ(ivec_max_index(v), 2);
  v[0] = INT_MAX;
  v[1] = INT_MAX;
  // The vector is now INT_MAX, INT_MAX, 9, 9, 1; the leading elements only equal the starting
  // value and so are passed over.
  EXPECT_EQ(ivec_min_index(v), 4);
  ivec_delete(v);
  ivec only = make_i({INT_MIN, INT_MIN});
  EXPECT_EQ(ivec_max_index(only), NULL_INDEX);  // never beats the start
  EXPECT_EQ(ivec_max(only), INT_MIN);
  ivec_delete(only);
}

// ---------------------------------------------------------------- k-selection

// The selection as a literal recursive merge with a fresh vector per node,
// kept independent of the library's one-pass implementation.
template <class E> std::vector<idx_t> merge_select(const std::vector<E> &v, int k, idx_t a, idx_t b, bool max) {
  if (b < a) return {};
  // A single element is returned whatever k is, so this reference is valid only for k of at least
  // 1.
  if (a == b) return {a};
  // The split point is part of the expected result: comparisons with NaN are not a proper order,
  // so a different tree could select different positions.
  idx_t mid = (a + b) / 2;
  std::vector<idx_t> L = merge_select(v, k, a, mid, max), R = merge_select(v, k, mid + 1, b, max);
  size_t total = std::min<size_t>(size_t(k), L.size() + R.size()), il = 0, ir = 0;
  std::vector<idx_t> out;
  while (out.size() < total) {
    // On a tie, or when either value is NaN, the comparison is false and the right half goes
    // first. For {5, 1, 4, 1, 3} the halves offer the 1 at position 1 and the 1 at position 3, so
    // the two smallest come out as 3, 1.
    bool take_left;
    if (il == L.size()) take_left = false;
    else if (ir == R.size()) take_left = true;
    else take_left = max ? v[L[il]] > v[R[ir]] : v[L[il]] < v[R[ir]];
    out.push_back(take_left ? L[il++] : R[ir++]);
  }
  return out;
}

TEST(VecSelect, SmallExamples) {
  vec v = make({5, 1, 4, 1, 3});
  vec r = vec_k_min(v, 3);
  EXPECT_EQ(contents(r), (std::vector<double>{1, 1, 3}));
  vec_delete(r);
  // A k beyond the length returns all elements in sorted order.
  r = vec_k_min(v, 10);
  EXPECT_EQ(contents(r), (std::vector<double>{1, 1, 3, 4, 5}));
  vec_delete(r);
  ivec p = vec_k_min_index(v, 2);
  EXPECT_EQ(contents(p), (std::vector<int>{3, 1}));  // equal values: later position first
  ivec_delete(p);
  vec_delete(v);

  vec w = make({2, 7, 7});
  p = vec_k_max_index(w, 2);
  EXPECT_EQ(contents(p), (std::vector<int>{2, 1}));
  ivec_delete(p);
  vec_delete(w);

  ivec iv = make_i({3, -1, 8});
  ivec q = ivec_k_max(iv, 7);
  EXPECT_EQ(contents(q), (std::vector<int>{8, 3, -1}));
  // The capacity is also limited by the number of elements, 3, and does not follow the requested
  // 7.
  EXPECT_EQ(ivec_length_max(q), 3);
  ivec_delete(q);
  ivec_delete(iv);
}

TEST(VecSelect, EmptyRangesAndNonPositiveCounts) {
  vec v = make({4, 2, 9});
  struct Case {
    int k;
    idx_t a, b;
  } cases[] = {{0, 0, 2}, {-3, 0, 2}, {0, 1, 1}, {-1, 2, 2}, {3, 2, 1}, {INT_MIN, 0, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "k " << c.k << " range " << c.a << ".." << c.b);
    vec r = vec_k_min_between(v, c.k, c.a, c.b);
    EXPECT_EQ(vec_length(r), 0);
    EXPECT_NE(r, vec_null);  // a new vector the caller may delete
    vec_delete(r);
    ivec p = vec_k_max_index_between(v, c.k, c.a, c.b);
    EXPECT_EQ(ivec_length(p), 0);
    ivec_delete(p);
  }
  vec r = vec_k_max(vec_null, 4);
  EXPECT_EQ(vec_length(r), 0);
  vec_delete(r);
  vec_delete(v);
}

// Every form against the literal merge, on data with many ties (and NaN for
// doubles), over sub-ranges and counts on both sides of any internal cut-over.
class VecSelectAgainstMerge : public testing::TestWithParam<bool> {};

TEST_P(VecSelectAgainstMerge, AllFormsMatch) {
  const bool with_nan = GetParam();
  std::mt19937 gen(with_nan ? 11 : 5);
  for (int trial = 0; trial < 60; trial++) {
    // The first 40 trials stay within 40 elements and the last 20 reach up to 2000, so k ranges
    // from far below to far above the length.
    idx_t n = idx_t(std::uniform_int_distribution<int>(1, trial < 40 ? 40 : 2000)(gen));
    std::vector<double> x(static_cast<size_t>(n));
    std::vector<int> xi(static_cast<size_t>(n));
    for (idx_t i = 0; i < n; i++) {
      // Only 13 different values occur, so nearly every selection has to settle ties.
      xi[i] = std::uniform_int_distribution<int>(-6, 6)(gen);
      x[i] = xi[i] * 0.5;
      if (with_nan && std::uniform_int_distribution<int>(0, 5)(gen) == 0) x[i] = kNaN;
    }
    // -0.0 ties with 0 but has other bits, so the bit comparison below shows whether the element
    // itself was copied.
    if (trial % 7 == 0) x[0] = -0.0;
    vec v = make(x);
    ivec iv = make_i(xi);
    idx_t a = std::uniform_int_distribution<idx_t>(0, n - 1)(gen);
    // b is drawn from a upwards, so the range has at least one element, as the reference selection
    // expects.
    idx_t b = std::uniform_int_distribution<idx_t>(a, n - 1)(gen);
    if (trial % 3 == 0) a = 0, b = n - 1;
    for (int k : {1, 2, 3, 10, 63, 64, 65, 200, 1000, 3000}) {
      for (bool max : {false, true}) {
        SCOPED_TRACE(testing::Message() << "n " << n << " range " << a << ".." << b << " k " << k
                                        << (max ? " max" : " min"));
        std::vector<idx_t> want = merge_select(x, k, a, b, max);
        ivec p = max ? vec_k_max_index_between(v, k, a, b) : vec_k_min_index_between(v, k, a, b);
        vec r = max ? vec_k_max_between(v, k, a, b) : vec_k_min_between(v, k, a, b);
        EXPECT_EQ(contents(p), want);
        ASSERT_EQ(size_t(vec_length(r)), want.size());
        for (size_t i = 0; i < want.size(); i++)  // bit patterns: NaN and -0.0 too
          EXPECT_EQ(std::memcmp(&r[i], &x[size_t(want[i])], sizeof(double)), 0) << i;
        ivec_delete(p);
        vec_delete(r);

        std::vector<idx_t> want_i = merge_select(xi, k, a, b, max);
        ivec pi = max ? ivec_k_max_index_between(iv, k, a, b) : ivec_k_min_index_between(iv, k, a, b);
        ivec ri = max ? ivec_k_max_between(iv, k, a, b) : ivec_k_min_between(iv, k, a, b);
        EXPECT_EQ(contents(pi), want_i);
        // The expected values are read through the selected positions, which ties the value form
        // to the index form.
        std::vector<int> vals;
        for (idx_t at : want_i) vals.push_back(xi[size_t(at)]);
        EXPECT_EQ(contents(ri), vals);
        ivec_delete(pi);
        ivec_delete(ri);
      }
    }
    // The plain forms are the whole range.
    ivec p = vec_k_min_index(v, 5), q = vec_k_min_index_between(v, 5, 0, n - 1);
    EXPECT_EQ(contents(p), contents(q));
    ivec_delete(p);
    ivec_delete(q);
    p = ivec_k_max_index(iv, 70);
    EXPECT_EQ(contents(p), merge_select(xi, 70, 0, n - 1, true));
    ivec_delete(p);
    vec_delete(v);
    ivec_delete(iv);
  }
}

INSTANTIATE_TEST_SUITE_P(Data, VecSelectAgainstMerge, testing::Values(false, true),
                         [](const auto &info) { return info.param ? "WithNaN" : "Ordered"; });

TEST(VecSelect, SelectionStaysInsideTheRange) {
  // Elements outside a..b must not be read into the result even when they
  // are better; under ASan a read past b of a range ending the vector fails.
  vec v = make({-100, 5, 3, 8, -100});
  // The range holds 5, 3, 8, so the two smallest are 3 and 5, although -100 lies just outside at
  // either end.
  vec r = vec_k_min_between(v, 2, 1, 3);
  EXPECT_EQ(contents(r), (std::vector<double>{3, 5}));
  vec_delete(r);
  ivec p = vec_k_max_index_between(v, 100, 1, 4);
  // k exceeds the four elements of 1..4, so all are listed from the largest down: 8, 5, 3, -100.
  EXPECT_EQ(contents(p), (std::vector<int>{3, 1, 2, 4}));
  ivec_delete(p);
  vec_delete(v);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- medians

TEST(VecMedian, MeanOfTheMiddlePair) {
  // An even length averages the two middle values: 1 2 3 10 gives (2 + 3) / 2 = 2.5. An odd length
  // has a single middle value, so the infinity in the last case does not affect the median.
  struct Case {
    std::vector<double> x;
    double median;
  } cases[] = {{{3, 1, 2, 10}, 2.5}, {{5, -1, 3}, 3}, {{7}, 7}, {{2, 1}, 1.5}, {{-kInf, 1, 2}, 1}};
  for (const auto &c : cases) {
    vec v = make(c.x);
    EXPECT_EQ(vec_median(v), c.median);
    EXPECT_EQ(contents(v), c.x);  // the vector itself is not sorted
    vec_delete(v);
  }
}

TEST(VecMedian, IntMedianTruncatesAndNeverOverflows) {
  struct Case {
    std::vector<int> x;
    // The mean of the middle pair is cut toward zero: 1.5 gives 1, -1.5 gives -1, and INT_MIN with
    // INT_MAX has mean -0.5 and gives 0. Rounding down would give -2 and -1 for the last two.
    int median;
  } cases[] = {
      {{1, 2}, 1},
      {{-1, -2}, -1},
      {{4, 9, 1}, 4},
      {{INT_MAX, INT_MAX}, INT_MAX},  // chosen: exact, the sum is not wrapped
      {{INT_MIN, INT_MIN}, INT_MIN},
      {{INT_MAX, INT_MAX - 1}, INT_MAX - 1},
      {{INT_MIN, INT_MAX}, 0},
  };
  for (const auto &c : cases) {
    ivec v = make_i(c.x);
    EXPECT_EQ(ivec_median(v), c.median) << c.x[0] << ", " << c.x[1];
    ivec_delete(v);
  }
}

TEST(VecMedian, EmptyVectorWarnsAndGivesZero) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(vec_median(vec_null), 0.0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_warnings(err, "vec_median: Undefined median value for vector of size 0. Return 0.\n"), 1);
  // The message carries its own newline and a second one follows it, so the output ends with an
  // empty line.
  EXPECT_EQ(err.substr(err.size() - 2), "\n\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ivec_median(ivec_null), 0);
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_warnings(err, "ivec_median: Undefined median value for vector of size 0. Return 0.\n"), 1);
  EXPECT_EQ(err.substr(err.size() - 2), "\n\n");
}

TEST(VecMedian, NaNDoesNotBreakTheSort) {
  // The sort puts NaN after every number; the median is read from the two
  // middle positions of the sorted clone, inside it.
  vec v = make({kNaN, 3, kNaN, 1, 2});
  EXPECT_EQ(vec_median(v), 3.0);  // sorted: 1 2 3 NaN NaN
  vec_delete(v);
  // Both middle elements are NaN here, so the median is NaN as well.
  vec w = make({kNaN, kNaN});
  EXPECT_TRUE(std::isnan(vec_median(w)));
  vec_delete(w);
}

}  // namespace
