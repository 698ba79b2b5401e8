// Entropy of memoryless sources, source moments and the plausibility checks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/matrices.hpp"
#include "support/vectors.hpp"
#include "zu/mat_storage.h"
#include "zu/sourcestats.h"

namespace {

using namespace zu_test;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

double entropy_of(const std::vector<double> &p) {
  vec v = make(p);
  double h = entropy(v);
  vec_delete(v);
  return h;
}

TEST(Entropy, KnownDistributions) {
  struct Case {
    std::vector<double> p;
    double bits;
  } cases[] = {
      {{0.5, 0.5}, 1.0},
      {{1.0, 0.0}, 0.0},
      {{0.25, 0.25, 0.25, 0.25}, 2.0},
      {{}, 0.0},
      {std::vector<double>(8, 0.125), 3.0},
      // 0.5·1 + 2·0.25·2 bits
      {{0.5, 0.25, 0.25}, 1.5},
      // Elements that are 0, negative or NaN carry nothing.
      {{0.5, 0.0, -0.25, kNaN, 0.5}, 1.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.p.size() << ", expected " << c.bits);
    EXPECT_DOUBLE_EQ(entropy_of(c.p), c.bits);
  }
}

TEST(Entropy, BinarySourceAgreesWithTheGeneralFormula) {
  EXPECT_DOUBLE_EQ(entropy_bin(0.5), 1.0);
  for (double p : {0.0, 1.0, -0.1, 1.5}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(entropy_bin(p), 0.0);
  }
  // -p log2 p - q log2 q, computed here with the C library's own log2.
  for (double p : {1e-9, 0.01, 0.1, 0.3, 0.7, 0.999}) {
    SCOPED_TRACE(p);
    double expected = -p * std::log2(p) - (1 - p) * std::log2(1 - p);
    EXPECT_NEAR(entropy_bin(p), expected, 1e-15);
    EXPECT_NEAR(entropy_bin(p), entropy_of({p, 1 - p}), 1e-15);
    EXPECT_NEAR(entropy_bin(p), entropy_bin(1 - p), 1e-15);
  }
}

TEST(SourceMoments, MeanAndVarianceOfSmallSources) {
  struct Case {
    std::vector<double> pdf, values;
    double mean, variance;
  } cases[] = {
      {{0.5, 0.5}, {0, 2}, 1.0, 1.0},
      // A fair die: 3.5 and 35/12.
      {std::vector<double>(6, 1.0 / 6), {1, 2, 3, 4, 5, 6}, 3.5, 35.0 / 12},
      // A point mass has no spread wherever it sits.
      {{0, 1, 0}, {-4, 7, 9}, 7.0, 0.0},
      {{0.9, 0.1}, {0, 1}, 0.1, 0.09},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "mean " << c.mean);
    vec p = make(c.pdf), x = make(c.values);
    EXPECT_DOUBLE_EQ(source_expectation(p, x), c.mean);
    EXPECT_DOUBLE_EQ(source_expectation(x, p), c.mean);
    EXPECT_NEAR(source_variance(p, x), c.variance, 1e-15);
    vec_delete(p);
    vec_delete(x);
  }
}

TEST(Checks, ProbabilityVectorToleranceIsStrict) {
  struct Case {
    std::vector<double> v;
    double eps;
    int valid;
  } cases[] = {
      {{0.5, 0.4}, 0.05, 0},
      {{0.5, 0.5}, 1e-6, 1},
      {{0.5, 0.25}, 0.25, 0},   // exactly on the tolerance: not within it
      {{0.5, 0.25}, 0.2500001, 1},
      {{1.5, -0.5}, 1e-12, 1},  // the signs are not looked at
      {{0.5, kNaN}, 10.0, 0},   // a NaN sum is never within anything
      {{}, 1.0, 0},             // |1 - 0| = 1 is not below 1
      {{}, 1.5, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.v.size() << ", eps " << c.eps);
    vec v = make(c.v);
    EXPECT_EQ(is_valid_pdf(v, c.eps), c.valid);
    vec_delete(v);
  }
}

TEST(Checks, TransitionMatrixColumnsMustEachSumToOne) {
  struct Case {
    Rows rows;
    idx_t width;
    double eps;
    int valid;
  } cases[] = {
      {{{0.9, 0.5}, {0.1, 0.5}}, -1, 1e-9, 1},
      {{{0.9, 0.5}, {0.1, 0.4}}, -1, 0.05, 0},   // the last column fails
      {{{0.8, 0.5}, {0.1, 0.5}}, -1, 0.05, 0},   // the first column fails
      {{{0.9, 0.5}, {0.1, 0.5}}, -1, 0.0, 0},    // strict: eps 0 accepts nothing
      {{{0.75, 1.0}, {0.0, 0.0}}, -1, 0.25, 0},  // exactly on the tolerance
      {Rows(1), 0, 1e-9, 1},                     // width 0: no column to fail
      {{{kNaN}}, -1, 10.0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "eps " << c.eps << ", first " << c.rows[0].size());
    mat m = make_mat(c.rows, c.width);
    EXPECT_EQ(is_valid_markov_matrix(m, c.eps), c.valid);
    mat_delete(m);
  }
}

}  // namespace
