// Stationary distributions and entropy rates of Markov chains, checked
// against values worked out here independently of the library: the
// eigenvector of eigenvalue 1 by solving (P - I) d = 0 with sum(d) = 1, and
// the entropy rate as the stationary mix of the columns' entropies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/diagnostic_lines.hpp"
#include "support/matrices.hpp"
#include "support/vectors.hpp"
#include "zu/mat_arith.h"
#include "zu/mat_storage.h"
#include "zu/sourcestats.h"
#include "zu/vec_stats.h"

namespace {

using namespace zu_test;

// Solves (P - I) d = 0 together with d[0] + ... + d[n-1] = 1 by Gaussian
// elimination with partial pivoting: the last equation of P - I (redundant
// for an irreducible chain) is replaced by the sum constraint.
std::vector<double> stationary(const Rows &P) {
  const size_t n = P.size();
  std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
  for (size_t j = 0; j < n; j++)
    for (size_t i = 0; i < n; i++) a[j][i] = P[j][i] - (i == j ? 1.0 : 0.0);
  for (size_t i = 0; i <= n; i++) a[n - 1][i] = 1.0;
  for (size_t c = 0; c < n; c++) {
    size_t p = c;
    for (size_t r = c + 1; r < n; r++)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    std::swap(a[c], a[p]);
    for (size_t r = 0; r < n; r++) {
      if (r == c) continue;
      double f = a[r][c] / a[c][c];
      for (size_t k = c; k <= n; k++) a[r][k] -= f * a[c][k];
    }
  }
  std::vector<double> d(n);
  for (size_t i = 0; i < n; i++) d[i] = a[i][n] / a[i][i];
  return d;
}

// Sum over the states i of d[i] times the entropy of column i, in bits.
double mixed_column_entropy(const Rows &P, const std::vector<double> &d) {
  double h = 0.0;
  for (size_t i = 0; i < d.size(); i++)
    for (size_t j = 0; j < d.size(); j++)
      if (P[j][i] > 0) h -= d[i] * P[j][i] * std::log2(P[j][i]);
  return h;
}

struct Chain {
  const char *name;
  Rows P;
};

// Chains whose powers converge well within 128 steps: the second largest
// eigenvalue modulus is at most 0.65 (0.4, 0.4, 0.55 and 0.64),
// so P^128 is stationary to far below the tolerance.
const Chain kChains[] = {
    {"two states", {{0.9, 0.5}, {0.1, 0.5}}},
    {"three states", {{0.5, 0.2, 0.3}, {0.3, 0.6, 0.1}, {0.2, 0.2, 0.6}}},
    {"three states, mixed", {{0.7, 0.1, 0.2}, {0.2, 0.3, 0.7}, {0.1, 0.6, 0.1}}},
    {"four states, sparse", {{0.6, 0.5, 0.0, 1.0}, {0.4, 0.0, 0.25, 0.0}, {0.0, 0.5, 0.0, 0.0}, {0.0, 0.0, 0.75, 0.0}}},
};

TEST(MarkovSource, StationaryDistributionAndEntropyRateOfKnownChains) {
  for (const auto &c : kChains) {
    SCOPED_TRACE(c.name);
    mat P = make_mat(c.P);
    ASSERT_EQ(is_valid_markov_matrix(P, 1e-12), 1);
    std::vector<double> expected = stationary(c.P);
    vec d = markov_marg_pdf(P);
    ASSERT_EQ(vec_length(d), idx_t(expected.size()));
    for (size_t i = 0; i < expected.size(); i++) EXPECT_NEAR(d[i], expected[i], 1e-12) << "state " << i;
    EXPECT_NEAR(entropy_markov(P), mixed_column_entropy(c.P, expected), 1e-12);
    vec_delete(d);
    mat_delete(P);
  }
}

// Closed form: d = (5/6, 1/6), rate 5/6·H(0.1) + 1/6·H(0.5) = 0.5574963 bits.
TEST(MarkovSource, TwoStateChainInClosedForm) {
  mat P = make_mat({{0.9, 0.5}, {0.1, 0.5}});
  vec d = markov_marg_pdf(P);
  EXPECT_NEAR(d[0], 5.0 / 6, 1e-15);
  EXPECT_NEAR(d[1], 1.0 / 6, 1e-15);
  EXPECT_NEAR(entropy_markov(P), 0.5574963, 1e-7);
  vec_delete(d);
  mat_delete(P);
}

// The normalised row sums of P^128, made from seven squarings with the
// library's matrix product: what the stationary distribution is defined as
// wherever that power has settled.
std::vector<double> row_sums_of_power_128(const Rows &rows) {
  mat power = make_mat(rows);
  for (int k = 0; k < 7; k++) {
    mat next = mat_new_mul(power, power);
    mat_delete(power);
    power = next;
  }
  vec d = mat_rows_sum(power);
  vec_normalize(d, 1.0);
  std::vector<double> r(d, d + vec_length(d));
  vec_delete(d);
  mat_delete(power);
  return r;
}

// What a call prints on the standard error stream.
template <class Call> std::string stderr_of(Call call) {
  testing::internal::CaptureStderr();
  call();
  return testing::internal::GetCapturedStderr();
}

// Chains that have settled by P^128 are not squared further: the result is
// that power's, to the last bit, and nothing is reported.
TEST(MarkovSource, ChainsSettledBy128StepsKeepTheRowSumsOfThatPower) {
  for (const auto &c : kChains) {
    SCOPED_TRACE(c.name);
    mat P = make_mat(c.P);
    vec d = nullptr;
    EXPECT_EQ(stderr_of([&] { d = markov_marg_pdf(P); }), "");
    const std::vector<double> expected = row_sums_of_power_128(c.P);
    for (size_t i = 0; i < expected.size(); i++) EXPECT_EQ(bits(d[i]), bits(expected[i])) << "state " << i;
    vec_delete(d);
    mat_delete(P);
  }
}

// Slow chains, whose P^128 is still far from its limit, against their
// stationary distributions in closed form. For two states leaving with
// probabilities a (from 0) and b (from 1) it is (b, a)/(a + b). For three
// states it follows from the matrix-tree theorem: d[k] is proportional to
// the sum, over the trees of transitions that lead every other state to k,
// of the products of their probabilities, positive terms that round to a
// few ulps. The three-state chain moves in multiples of u = 2^-17, so its
// columns sum to 1 exactly and the trees give (17, 10, 11)/38; its second
// eigenvalues, 1 - 6u ± i·u·sqrt(2), leave P^128 at about (0.334, 0.333,
// 0.333). The entropy rate is the stationary mix of the columns' entropies.
TEST(MarkovSource, SlowChainsAreSquaredOnToTheirStationaryDistribution) {
  const double u = std::ldexp(1.0, -17);
  struct SlowChain {
    const char *name;
    Rows P;
    std::vector<double> stationary;
  } chains[] = {
      {"two states, 1e-4 and 2e-4", {{1 - 1e-4, 2e-4}, {1e-4, 1 - 2e-4}}, {2.0 / 3, 1.0 / 3}},
      // Some fifty squarings; each moves the power by more than rounding.
      {"two states, 1e-15 and 3e-15", {{1 - 1e-15, 3e-15}, {1e-15, 1 - 3e-15}}, {0.75, 0.25}},
      {"three states, multiples of 2^-17",
       {{1 - 3 * u, 4 * u, u}, {u, 1 - 5 * u, 3 * u}, {2 * u, u, 1 - 4 * u}},
       {17.0 / 38, 10.0 / 38, 11.0 / 38}},
  };
  // The trees of the three-state chain, with t(i, j) the probability of
  // moving from i to j, checked against the fractions above.
  {
    const Rows &P = chains[2].P;
    auto t = [&](int i, int j) { return P[j][i]; };
    const double w[3] = {t(1, 0) * t(2, 0) + t(1, 2) * t(2, 0) + t(2, 1) * t(1, 0),
                         t(0, 1) * t(2, 1) + t(0, 2) * t(2, 1) + t(2, 0) * t(0, 1),
                         t(0, 2) * t(1, 2) + t(0, 1) * t(1, 2) + t(1, 0) * t(0, 2)};
    for (int k = 0; k < 3; k++) ASSERT_NEAR(w[k] / (w[0] + w[1] + w[2]), chains[2].stationary[k], 1e-16);
  }
  for (const auto &c : chains) {
    SCOPED_TRACE(c.name);
    mat P = make_mat(c.P);
    vec d = nullptr;
    double rate = 0.0;
    EXPECT_EQ(stderr_of([&] {
                d = markov_marg_pdf(P);
                rate = entropy_markov(P);
              }),
              "");
    ASSERT_EQ(vec_length(d), idx_t(c.stationary.size()));
    // Every sum in the squarings has positive terms, so the small
    // probabilities that set the distribution keep their relative
    // precision: a few ulps, not the 1/(1 - second eigenvalue) that a
    // solver subtracting from the diagonal would lose.
    for (size_t i = 0; i < c.stationary.size(); i++) EXPECT_NEAR(d[i], c.stationary[i], 1e-14) << "state " << i;
    const double exact = mixed_column_entropy(c.P, c.stationary);
    EXPECT_NEAR(rate, exact, 1e-12 * exact);
    vec_delete(d);
    mat_delete(P);
  }
}

// A nearly periodic two-state chain (second eigenvalue -0.95) is 3.6e-6
// from its limit after 128 steps, P^n = Pi + l^n (I - Pi) with
// l = p00 + p11 - 1; three more squarings take it below rounding.
TEST(MarkovSource, NearlyPeriodicChainIsSquaredOnToItsStationaryDistribution) {
  const double p00 = 0.02, p11 = 0.03;
  Rows rows{{p00, 1 - p11}, {1 - p00, p11}};
  mat P = make_mat(rows);
  const double pi0 = (1 - p11) / ((1 - p00) + (1 - p11));
  const std::vector<double> pi{pi0, 1 - pi0};
  vec d = markov_marg_pdf(P);
  for (int j = 0; j < 2; j++) EXPECT_NEAR(d[j], pi[j], 1e-15) << "state " << j;
  EXPECT_NEAR(entropy_markov(P), mixed_column_entropy(rows, pi), 1e-15);
  vec_delete(d);
  mat_delete(P);
}

const char kNoLimit[] = "The powers of the matrix do not converge (a periodic chain, or several closed classes), "
                        "return the normalised row sums of its power 2^";

// Chains whose powers have no limit with equal columns warn, and give the
// normalised row sums of the last power squared, worked out here by hand.
TEST(MarkovSource, ChainsWhosePowersDoNotConvergeWarn) {
  struct Case {
    const char *name;
    Rows P;
    int squarings;                  // behind the power returned
    std::vector<double> row_sums;   // of that power, normalised
    double rate;
  } cases[] = {
      // A 3-cycle: the powers cycle through P, P^2 and I until the last
      // squaring allowed; every one is a permutation, so the result is the
      // uniform distribution, which is stationary, and the rate is 0.
      {"3-cycle", {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, 64, {1.0 / 3, 1.0 / 3, 1.0 / 3}, 0.0},
      // Period 2: state 0 goes to 1 or 2 (0.3, 0.7), both come back. Every
      // even power is P^2 = rows (1, 0, 0), (0, 0.3, 0.3), (0, 0.7, 0.7), so
      // the first squaring past P^128 changes nothing; its row sums
      // (1, 0.6, 1.4)/3 are not the stationary (0.5, 0.15, 0.35), and the
      // rate weighs the entropy of state 0's column, H(0.3), by 1/3.
      {"period 2", {{0, 1, 1}, {0.3, 0, 0}, {0.7, 0, 0}}, 8, {1.0 / 3, 0.2, 1.4 / 3}, 0.8812908992306927 / 3},
      // Two closed classes: every distribution is stationary.
      {"identity", {{1, 0}, {0, 1}}, 8, {0.5, 0.5}, 0.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    mat P = make_mat(c.P);
    vec d = nullptr;
    const std::string warning = kNoLimit + std::to_string(c.squarings);
    std::string err = stderr_of([&] { d = markov_marg_pdf(P); });
    EXPECT_TRUE(testing::internal::RE::FullMatch(err, warning_line("markov_marg_pdf", warning))) << err;
    ASSERT_EQ(vec_length(d), idx_t(c.row_sums.size()));
    for (size_t i = 0; i < c.row_sums.size(); i++) EXPECT_NEAR(d[i], c.row_sums[i], 1e-15) << "state " << i;
    double rate = 0.0;
    err = stderr_of([&] { rate = entropy_markov(P); });
    EXPECT_TRUE(testing::internal::RE::FullMatch(err, warning_line("entropy_markov", warning))) << err;
    EXPECT_NEAR(rate, c.rate, 1e-15);
    vec_delete(d);
    mat_delete(P);
  }
}

// A matrix whose columns are not distributions warns and gives the
// normalised row sums of P^128 as they are; a column sum off 1 by less
// than 1e-9 passes as rounding.
TEST(MarkovSource, MatricesThatAreNotColumnStochasticWarn) {
  const double third = 0.3333333333;  // columns sum to 1 - 1e-10
  struct Case {
    const char *name;
    Rows P;
    bool warns;
  } cases[] = {
      {"negative element", {{1.2, 0.5}, {-0.2, 0.5}}, true},
      {"rows sum to 1 instead", {{0.9, 0.1}, {0.5, 0.5}}, true},
      {"columns sum to 1 - 1e-8", {{0.5, 0.5 - 1e-8}, {0.5 - 1e-8, 0.5}}, true},
      {"columns sum to 1 + 2e-9", {{0.5 + 2e-9, 0.5}, {0.5, 0.5 + 2e-9}}, true},
      {"ten decimals", {{third, third, third}, {third, third, third}, {third, third, third}}, false},
  };
  const std::string warning =
      "The matrix is not column-stochastic (a negative element, or a column sum off 1 by 1e-9 or more), "
      "return the normalised row sums of its power 128";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    mat P = make_mat(c.P);
    vec d = nullptr;
    const std::string err = stderr_of([&] { d = markov_marg_pdf(P); });
    if (c.warns)
      EXPECT_TRUE(testing::internal::RE::FullMatch(err, warning_line("markov_marg_pdf", warning))) << err;
    else
      EXPECT_EQ(err, "");
    const std::vector<double> expected = row_sums_of_power_128(c.P);
    for (size_t i = 0; i < expected.size(); i++) EXPECT_EQ(bits(d[i]), bits(expected[i])) << "state " << i;
    vec_delete(d);
    mat_delete(P);
  }
}

TEST(MarkovSource, NonSquareMatrixWarnsOnceAndGivesNoResult) {
  mat P = make_mat({{0.5, 0.5, 1.0}, {0.5, 0.5, 0.0}});

  testing::internal::CaptureStderr();
  vec d = markov_marg_pdf(P);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(d, vec_null);
  EXPECT_TRUE(testing::internal::RE::FullMatch(
      err, warning_line("markov_marg_pdf", "Numbers of columns and rows don't match, return void vector")))
      << err;

  testing::internal::CaptureStderr();
  double h = entropy_markov(P);
  err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::isnan(h));
  EXPECT_TRUE(testing::internal::RE::FullMatch(err, warning_line("entropy_markov", "Numbers of columns and rows don't match, return NaN")))
      << err;
  mat_delete(P);
}

}  // namespace
