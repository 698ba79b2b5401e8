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
#include "zu/mat_storage.h"
#include "zu/sourcestats.h"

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

// A nearly periodic two-state chain (second eigenvalue -0.95) has not yet
// converged after 128 steps: P^n = Pi + l^n (I - Pi) with l = p00 + p11 - 1,
// so the normalised row sums of P^128 are d[j] = pi[j] + l^128 (1 - 2 pi[j]) / 2.
// That pins down the power: the distance from pi is 3.6e-6 after 128 steps,
// about 1e-4 after 64 and 5e-9 after 256.
TEST(MarkovSource, NearlyPeriodicChainGivesTheRowSumsOfThe128thPower) {
  const double p00 = 0.02, p11 = 0.03, l = p00 + p11 - 1;
  Rows rows{{p00, 1 - p11}, {1 - p00, p11}};
  mat P = make_mat(rows);
  const double pi0 = (1 - p11) / ((1 - p00) + (1 - p11));
  const double pi[2] = {pi0, 1 - pi0};
  const double l128 = std::pow(l, 128);
  vec d = markov_marg_pdf(P);
  for (int j = 0; j < 2; j++) {
    EXPECT_NEAR(d[j], pi[j] + l128 * (1 - 2 * pi[j]) / 2, 1e-13) << "state " << j;
    EXPECT_GT(std::fabs(d[j] - pi[j]), 1e-6);  // visibly not yet stationary
  }
  std::vector<double> dv(d, d + 2);
  EXPECT_NEAR(entropy_markov(P), mixed_column_entropy(rows, dv), 1e-13);
  vec_delete(d);
  mat_delete(P);
}

TEST(MarkovSource, DeterministicCycleHasNoEntropy) {
  // A 3-cycle: P^128 = P^2 is a permutation, every row sums to 1.
  mat P = make_mat({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}});
  vec d = markov_marg_pdf(P);
  for (int i = 0; i < 3; i++) EXPECT_DOUBLE_EQ(d[i], 1.0 / 3);
  EXPECT_EQ(entropy_markov(P), 0.0);
  vec_delete(d);
  mat_delete(P);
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
