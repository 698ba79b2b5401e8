// zu_rand and the ziggurat normal variates: tables, golden values of the
// published steps, and the distribution.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "random/variates.hpp"
#include "random/ziggurat_reference.hpp"
#include "zu/random.h"

namespace {

TEST(Uniform, IsRealTwoOfTheStream) {
  zu_seed(0);
  EXPECT_DOUBLE_EQ(zu_rand(), 0.548813502304256);
  std::mt19937 ref(2024);  // same algorithm: an independent reference
  zu_seed(2024);
  for (int k = 0; k < 1500; k++) {
    double u = zu_rand();
    ASSERT_EQ(u, ref() / 4294967296.0) << k;
    ASSERT_LT(u, 1.0);
  }
}

// The ziggurat's two constants: the tail's start and the common area of the
// 256 blocks.
constexpr double kR = 3.654152885361009, kV = 0.004928673233974655;
using reference::density;

TEST(Ziggurat, EveryBlockHasTheSameArea) {
  // The base block is the rectangle r f(r) plus the tail beyond r, whose
  // area is sqrt(pi / 2) erfc(r / sqrt 2); the top block spans x[1] by
  // 1 - f(x[1]). Both must be v, or the law is wrong near r (a pair that
  // meets only the recursion sends too many base-block draws to the tail).
  long double r = kR, pi = 3.14159265358979323846264338327950288L;
  long double base = r * std::exp(-r * r / 2) + std::sqrt(pi / 2) * std::erfc(r / std::sqrt(2.0L));
  EXPECT_NEAR(double(base), kV, 1e-15);
  reference::Ziggurat z(kR, kV);
  EXPECT_NEAR(z.x[1] * (1 - density(z.x[1])), kV, 1e-14);
  EXPECT_EQ(zu::kZigguratR, kR);
  EXPECT_EQ(zu::kZigguratInvR, 1 / kR);
}

TEST(Ziggurat, TablesFollowTheConstruction) {
  reference::Ziggurat z(kR, kV);
  for (int i = 0; i < 256; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(zu::zkn[i], z.kn[i]);
    // A libm may differ in the last bit of exp or log.
    EXPECT_NEAR(zu::zwn[i], z.wn[i], 1e-14 * z.wn[i]);
    EXPECT_NEAR(zu::zfn[i], z.fn[i], 1e-14 * z.fn[i]);
  }
}

TEST(Ziggurat, TablesAgreeWithALongDoubleConstruction) {
  // The same rule in long double (x[1] and the entries below), so the
  // stored doubles carry no error beyond double rounding of a 254-step
  // recursion.
  long double x[256];
  x[255] = kR;
  for (int i = 254; i >= 1; i--)
    x[i] = std::sqrt(-2 * std::log(kV / x[i + 1] + std::exp(-x[i + 1] * x[i + 1] / 2)));
  const long double m = 4294967296.0L;
  for (int i : {1, 2, 3, 128, 254, 255}) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(zu::zwn[i], double(x[i] / m), 1e-13 * zu::zwn[i]);
    EXPECT_NEAR(zu::zfn[i], double(std::exp(-x[i] * x[i] / 2)), 1e-13 * zu::zfn[i]);
  }
  EXPECT_NEAR(zu::zwn[0], double(kV / std::exp(-(long double)kR * kR / 2) / m), 1e-15 * zu::zwn[0]);
  EXPECT_EQ(zu::zkn[0], 4013152258u);
  EXPECT_EQ(zu::zkn[1], 0u);  // the top block never accepts at once
  EXPECT_EQ(zu::zkn[2], 3230394767u);
  EXPECT_EQ(zu::zkn[255], 4054164659u);
}

// Golden values printed by tests/random/ziggurat_reference.py, a transcription
// in Python of MT19937 and of the ziggurat that shares no code or table with
// the library.
TEST(Normal, GoldenValuesOfAnIndependentTranscription) {
  struct Case {
    int seed;
    double values[6];
  };
  const Case cases[] = {
      {5489, {1.0539157269180313, 0.39208684986679371, 2.4060397501607147, 1.2425850475902351,
              -0.11891417646343916, -2.306702474929748}},
      {1, {-0.36417324599173589, -1.0767134306386439, 0.00041796595531541511, -0.20459857307244408,
           0.64532499081832861, 1.5678843577139019}},
  };
  for (const Case &c : cases) {
    zu_seed(c.seed);
    for (double g : c.values) EXPECT_NEAR(zu_randn(), g, 1e-15) << c.seed;
  }
}

TEST(Normal, FirstTailDrawAfterSeedZero) {
  // Only the tail step gives magnitudes beyond r; the transcription's first
  // tail draw after seed 0 is the 998th variate.
  zu_seed(0);
  for (int k = 1; k < 998; k++) ASSERT_LT(std::fabs(zu_randn()), zu::kZigguratR) << k;
  double x = zu_randn();
  EXPECT_NEAR(x, -3.6946904698459697, 1e-15);
}

TEST(Normal, ImmediateAcceptanceUsesOneWord) {
  // Follow the stream by hand: every draw that passes the first test is
  // u * zwn[i] with the sign of bit 11 and takes exactly one word.
  std::mt19937 ref(31337);
  zu_seed(31337);
  int checked = 0;
  for (int k = 0; k < 2000; k++) {
    std::uint32_t u = ref();
    unsigned i = u & 255u;
    if (u >= zu::zkn[i]) break;  // the next draw takes more words
    double x = double(u) * zu::zwn[i];
    ASSERT_EQ(zu_randn(), (u & 0x800u) ? x : -x) << k;
    checked++;
  }
  EXPECT_GT(checked, 10);
}

TEST(Normal, DistributionIsStandardNormal) {
  // Counts in 16 cells between the quantiles of the normal law, one draw
  // pattern fixed by the seed; chi-square with 15 degrees of freedom stays
  // far below 50 for a correct sampler (p < 1e-5 above it).
  const int n = 1 << 20;
  const int cells = 16;
  auto Phi = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
  zu_seed(12345);
  double sum = 0, sum2 = 0;
  long count[cells] = {};
  long tail = 0;
  const double edge = 4.0;
  for (int k = 0; k < n; k++) {
    double x = zu_randn();
    sum += x;
    sum2 += x * x;
    if (std::fabs(x) > zu::kZigguratR) tail++;
    int c = int(std::floor((std::max(-edge, std::min(edge - 1e-12, x)) + edge) / (2 * edge / cells)));
    count[c]++;
  }
  double mean = sum / n, var = sum2 / n - mean * mean;
  EXPECT_NEAR(mean, 0.0, 5.0 / std::sqrt(double(n)));
  EXPECT_NEAR(var, 1.0, 5.0 * std::sqrt(2.0 / n));
  double chi2 = 0;
  for (int c = 0; c < cells; c++) {
    double lo = -edge + c * (2 * edge / cells), hi = lo + 2 * edge / cells;
    double p = (c == 0 ? Phi(hi) : c == cells - 1 ? 1 - Phi(lo) : Phi(hi) - Phi(lo));
    double e = p * n;
    chi2 += (count[c] - e) * (count[c] - e) / e;
  }
  EXPECT_LT(chi2, 50.0);
  // Beyond r: 2 (1 - Phi(r)) of the draws, about 270 here.
  double expect_tail = 2 * (1 - Phi(zu::kZigguratR)) * n;
  EXPECT_NEAR(double(tail), expect_tail, 5 * std::sqrt(expect_tail));
}

}  // namespace
