// Kullback-Leibler divergence: its value in bits, zero probabilities on
// either side, and unnormalised histograms.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "support/vectors.hpp"
#include "zu/vec_stats.h"

namespace {

using namespace zu_test;

double kl(const std::vector<double> &h, const std::vector<double> &q) {
  vec a = make(h), b = make(q);
  double d = vec_distance_kullback_leibler(a, b);
  vec_delete(a);
  vec_delete(b);
  return d;
}

TEST(KullbackLeibler, ValuesInBits) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> h, q;
    double bits;
  } cases[] = {
      {{0.5, 0.5}, {0.5, 0.5}, 0.0},
      {{}, {}, 0.0},
      // 0.5·log2(0.5/0.25) + 0.5·log2(0.5/0.75) = 0.5 - 0.5·log2(1.5)
      {{0.5, 0.5}, {0.25, 0.75}, 0.5 - 0.5 * std::log2(1.5)},
      {{0.25, 0.75}, {0.5, 0.5}, 0.25 * std::log2(0.5) + 0.75 * std::log2(1.5)},
      // Where h is 0 (or negative, or NaN) nothing is added, whatever q holds.
      {{1.0, 0.0}, {0.5, 0.5}, 1.0},
      {{1.0, 0.0, -0.5, kNaN}, {0.25, 0.0, 0.5, 0.25}, 2.0},
      // The second vector may be longer; only the length of h counts.
      {{1.0}, {0.125, 0.875}, 3.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "expected " << c.bits);
    EXPECT_NEAR(kl(c.h, c.q), c.bits, 1e-15);
  }
}

// A model without mass where the histogram has some costs what the smallest
// normal double would: 1022 bits per unit of mass instead of infinity.
TEST(KullbackLeibler, ZeroModelProbabilitiesStayFinite) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  for (double q0 : {0.0, 1e-320, DBL_MIN / 2, kNaN, -0.25, DBL_MIN}) {
    SCOPED_TRACE(q0);
    EXPECT_NEAR(kl({1.0}, {q0}), 1022.0, 1e-9);
    EXPECT_NEAR(kl({0.5, 0.5}, {q0, 1.0}), 0.5 * (-1.0 + 1022.0) + 0.5 * -1.0, 1e-9);
  }
  // Just above the floor the value is still a little lower, and it keeps
  // falling as the model gives the symbol more mass.
  double previous = kl({1.0}, {DBL_MIN});
  for (double q0 : {4 * DBL_MIN, 1e-300, 1e-100, 1e-10, 0.5}) {
    double d = kl({1.0}, {q0});
    EXPECT_LT(d, previous) << q0;
    previous = d;
  }
}

// Counts instead of frequencies: D(c·h || q) = c·(D(h || q) + log2 c) for h
// summing to 1. Large counts over a floored model must not overflow the
// quotient h/q.
TEST(KullbackLeibler, UnnormalisedHistograms) {
  std::vector<double> h{0.25, 0.5, 0.25}, q{0.2, 0.6, 0.2};
  const double d = kl(h, q);
  for (double c : {3.0, 1000.0, 1e12}) {
    SCOPED_TRACE(c);
    std::vector<double> counts{c * h[0], c * h[1], c * h[2]};
    EXPECT_NEAR(kl(counts, q) / c, d + std::log2(c), 1e-12);
  }
  EXPECT_NEAR(kl({1e6, 0.0}, {0.0, 1.0}), 1e6 * (std::log2(1e6) + 1022.0), 1e-3);
}

}  // namespace
