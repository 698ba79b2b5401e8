// The closed forms bersim's points are read against, held to the published
// closed forms of uncoded Gray QAM, to numerical integration over the
// fading and to brute force over error patterns.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>

#include "bersim/theory.hpp"

namespace {

using namespace bersim;

double Q(double x) { return 0.5 * std::erfc(x / std::sqrt(2.0)); }
double from_db(double db) { return std::pow(10.0, db / 10.0); }

// The integral of f(u) u^(d-1) e^-u / (d-1)! over u >= 0 (the Gamma(d)
// law of the sum of d gains |h|^2 ~ Exp(1)), by Simpson's rule over
// v = sqrt(u) in [0, 9]: the error rates go as sqrt(u) near 0, which the
// change of variable makes smooth.
double over_fading(const std::function<double(double)> &f, int d = 1) {
  constexpr int kSteps = 20000;
  const double h = 9.0 / kSteps;
  double sum = 0;
  for (int i = 1; i <= kSteps; ++i) {
    const double v = i * h, u = v * v, w = i == kSteps ? 1 : (i % 2 ? 4 : 2);
    sum += w * f(u) * 2 * v * std::exp((d - 1) * std::log(u) - u - std::lgamma(d));
  }
  return sum * h / 3;
}

TEST(BersimTheory, UncodedGrayQamIsThePublishedClosedForm) {
  for (double db : {0.0, 3.0, 6.0, 10.0, 14.0}) {
    const double g = from_db(db), a = std::sqrt(0.8 * g), b = std::sqrt(2.0 / 7.0 * g);
    const struct {
      int q;
      double expected;
    } cases[] = {
        {1, Q(std::sqrt(2 * g))},
        {2, Q(std::sqrt(2 * g))},
        {4, (3 * Q(a) + 2 * Q(3 * a) - Q(5 * a)) / 4},
        // Cho and Yoon's exact form for Gray 64-QAM.
        {6, (7 * Q(b) + 6 * Q(3 * b) - Q(5 * b) + Q(9 * b) - Q(13 * b)) / 12},
    };
    for (const auto &c : cases)
      EXPECT_NEAR(uncoded_ber(c.q, Channel::awgn, db), c.expected, 1e-12 * c.expected) << c.q << " bits, " << db;
  }
  // The code's rate lowers the energy of each bit sent.
  EXPECT_DOUBLE_EQ(uncoded_ber(1, Channel::awgn, 5.0, 0.5), Q(std::sqrt(from_db(5.0))));
}

TEST(BersimTheory, UncodedOverRayleighFadingIsTheMeanOverTheGains) {
  for (double db : {0.0, 5.0, 15.0, 30.0}) {
    const double g = from_db(db);
    const double bpsk = (1 - std::sqrt(g / (1 + g))) / 2;
    EXPECT_NEAR(uncoded_ber(1, Channel::rayleigh, db), bpsk, 1e-12 * bpsk) << db;
    EXPECT_NEAR(uncoded_ber(2, Channel::rayleigh, db), bpsk, 1e-12 * bpsk) << db;
    EXPECT_EQ(uncoded_ber(4, Channel::block_rayleigh, db), uncoded_ber(4, Channel::rayleigh, db));
    for (int q : {4, 6}) {
      const double integrated = over_fading([&](double u) { return uncoded_ber(q, Channel::awgn, db + 10 * std::log10(u)); });
      EXPECT_NEAR(uncoded_ber(q, Channel::rayleigh, db), integrated, 1e-6 * integrated) << q << " bits, " << db;
    }
  }
}

TEST(BersimTheory, PairwiseErrorsOfSoftAndHardDecisions) {
  for (double db : {0.0, 4.0, 10.0}) {
    const double g = from_db(db) / 2;  // rate 1/2
    EXPECT_DOUBLE_EQ(pairwise_error_soft_awgn(7, db, 0.5), Q(std::sqrt(7 * from_db(db))));
    // d bits faded independently: the Gamma(d) law of their summed gains.
    for (int d : {1, 2, 5, 12}) {
      const double integrated = over_fading([&](double u) { return Q(std::sqrt(2 * g * u)); }, d);
      EXPECT_NEAR(pairwise_error_soft_rayleigh(d, db, 0.5), integrated, 1e-6 * integrated) << d << ", " << db;
    }
  }
  // Every pattern of wrong bits among d, ties counted as half.
  for (double p : {0.01, 0.2, 0.5}) {
    for (int d : {1, 2, 5, 6, 11}) {
      double brute = 0;
      for (unsigned wrong = 0; wrong < (1u << d); ++wrong) {
        const int e = std::popcount(wrong);
        const double weight = 2 * e > d ? 1.0 : 2 * e == d ? 0.5 : 0.0;
        brute += weight * std::pow(p, e) * std::pow(1 - p, d - e);
      }
      EXPECT_NEAR(pairwise_error_hard(d, p), brute, 1e-13) << d << ", " << p;
    }
  }
}

}  // namespace
