// Sampling from a density by rejection: draw order, range, distribution and
// the densities the rejection cannot serve.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "zu/random.h"
#include "zu/vec_storage.h"

namespace {

double flat(double, zu_args_t) { return 1.0; }
double tent(double x, zu_args_t) { return 1.0 - std::fabs(x); }
double falling(double x, zu_args_t) { return 1.0 - x; }
double rising(double x, zu_args_t) { return 1.0 + x; }
double scaled(double x, zu_args_t args) { return *static_cast<double *>(args) * (1.0 - x); }
double spike_at_zero(double x, zu_args_t) { return x == 0.0 ? 1.0 : 0.0; }
double constant_of(double, zu_args_t args) { return *static_cast<double *>(args); }

TEST(RandPdf, EachAttemptDrawsXThenTheLevel) {
  // A flat density accepts the first attempt: x comes from the first word,
  // the level from the second, and the third word is next in the stream.
  std::mt19937 ref(11);
  zu_seed(11);
  double x = zu_randpdf(-3, 5, flat, nullptr);
  double u = ref() / 4294967296.0;
  EXPECT_EQ(x, -3 + u * 8);
  ref();
  EXPECT_EQ(mt19937_rand_int32(), ref());
}

TEST(RandPdf, ValuesStayInTheHalfOpenInterval) {
  zu_seed(4);
  for (int k = 0; k < 20000; k++) {
    double x = zu_randpdf(-1, 1, tent, nullptr);
    ASSERT_GE(x, -1.0);
    ASSERT_LT(x, 1.0);
  }
}

TEST(RandPdf, FollowsTheDensity) {
  // Density 2 (1 - x) on [0, 1): mean 1/3, P(x < 1/2) = 3/4. The scale of the
  // density (handed through args) does not matter.
  double scale = 7.5;
  const int n = 200000;
  zu_seed(8);
  double sum = 0;
  int below = 0;
  for (int k = 0; k < n; k++) {
    double x = zu_randpdf(0, 1, scaled, &scale);
    sum += x;
    below += x < 0.5;
  }
  double sd_mean = std::sqrt(1.0 / 18 / n);
  EXPECT_NEAR(sum / n, 1.0 / 3, 5 * sd_mean);
  EXPECT_NEAR(double(below) / n, 0.75, 5 * std::sqrt(0.75 * 0.25 / n));
}

TEST(RandPdf, DensityAboveTheEnvelopeIsClipped) {
  // 1 + x on [0, 1) exceeds pdf(0) = 1 everywhere: every attempt is
  // accepted, so the draws are uniform (mean 1/2, not 5/9).
  const int n = 200000;
  zu_seed(9);
  double sum = 0;
  for (int k = 0; k < n; k++) sum += zu_randpdf(0, 1, rising, nullptr);
  EXPECT_NEAR(sum / n, 0.5, 5 * std::sqrt(1.0 / 12 / n));
  zu_seed(10);
  sum = 0;
  for (int k = 0; k < n; k++) sum += zu_randpdf(0, 1, falling, nullptr);
  EXPECT_NEAR(sum / n, 1.0 / 3, 5 * std::sqrt(1.0 / 18 / n));
}

TEST(RandPdf, EnvelopeThatIsNotPositiveWarnsWithoutDrawing) {
  for (double at_zero : {0.0, -1.0, double(NAN), double(INFINITY)}) {
    SCOPED_TRACE(at_zero);
    zu_seed(12);
    testing::internal::CaptureStderr();
    double x = zu_randpdf(-1, 1, constant_of, &at_zero);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::isnan(x));
    EXPECT_NE(err.find("## ZU Warning"), std::string::npos);
    EXPECT_NE(err.find("zu_randpdf: the density at 0 is not a positive finite number"),
              std::string::npos);
    EXPECT_EQ(mt19937_rand_int32(), std::mt19937(12)());  // nothing drawn
  }
}

TEST(RandPdf, DensityNeverAboveTheLevelGivesUp) {
  // Positive at 0 only, and 0 is not in [2, 3): no attempt can succeed.
  zu_seed(13);
  testing::internal::CaptureStderr();
  double x = zu_randpdf(2, 3, spike_at_zero, nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::isnan(x));
  EXPECT_NE(err.find("zu_randpdf: no draw accepted in 16777216 attempts"), std::string::npos);
}

}  // namespace

namespace {

vec probabilities(std::vector<double> p) {
  vec v = vec_new(idx_t(p.size()));
  for (std::size_t k = 0; k < p.size(); k++) v[k] = p[k];
  return v;
}

// The symbol for a draw x by a linear scan of the running sums: the number
// of boundaries p0 + ... + pj at or below x.
int scan(const std::vector<double> &p, double x) {
  int k = 0;
  double c = 0;
  for (double pj : p) {
    c += pj;
    if (c <= x) k++;
  }
  return k;
}

TEST(RandMemoryless, InvertsTheCumulativeSums) {
  const std::vector<std::vector<double>> cases = {
      {0.5, 0.5},
      {0.2, 0.3},  // total 0.5: draws of 0.5 and above give 2
      {0.1, 0.2, 0.3, 0.4},
      {0.3, 0, 0.7},
      {0, 0, 1},
      {1},
      {0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.5},
  };
  for (const auto &p : cases) {
    vec v = probabilities(p);
    std::mt19937 ref(606);  // the same stream, independently
    zu_seed(606);
    for (int t = 0; t < 3000; t++) {
      double x = ref() / 4294967296.0;
      ASSERT_EQ(zu_rand_memoryless(v), scan(p, x)) << "draw " << x;
    }
    vec_delete(v);
  }
}

TEST(RandMemoryless, DrawOnABoundaryGoesToTheSymbolAbove) {
  zu_seed(0);
  const double x = 2357136044.0 / 4294967296.0;  // first zu_rand() after seed 0
  vec v = probabilities({x, 1 - x});
  EXPECT_EQ(zu_rand_memoryless(v), 1);
  vec_delete(v);
  zu_seed(0);
  v = probabilities({x});  // the draw reaches the total
  EXPECT_EQ(zu_rand_memoryless(v), 1);
  vec_delete(v);
}

TEST(RandMemoryless, ZeroProbabilityIsNeverDrawn) {
  vec v = probabilities({0.25, 0, 0.5, 0, 0.25});
  int count[6] = {};
  const int n = 100000;
  zu_seed(7);
  for (int t = 0; t < n; t++) count[zu_rand_memoryless(v)]++;
  EXPECT_EQ(count[1], 0);
  EXPECT_EQ(count[3], 0);
  EXPECT_EQ(count[5], 0);
  const double sd = std::sqrt(n * 0.25 * 0.75);
  EXPECT_NEAR(count[0], n * 0.25, 5 * sd);
  EXPECT_NEAR(count[2], n * 0.5, 5 * std::sqrt(n * 0.25));
  EXPECT_NEAR(count[4], n * 0.25, 5 * sd);
  vec_delete(v);
}

TEST(RandMemoryless, EmptyVectorGivesZeroAfterOneDraw) {
  zu_seed(3);
  EXPECT_EQ(zu_rand_memoryless(vec_null), 0);
  vec e = vec_new(0);
  EXPECT_EQ(zu_rand_memoryless(e), 0);
  vec_delete(e);
  std::mt19937 ref(3);
  ref(), ref();
  EXPECT_EQ(mt19937_rand_int32(), ref());
}

}  // namespace
