// zu_rand and the ziggurat normal variates: tables, golden values of the
// published steps, and the distribution.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "random/variates.hpp"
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

// The tables recomputed here from r and v by the construction rule.
struct Ziggurat {
  std::uint32_t kn[256];
  double wn[256], fn[256];
  Ziggurat() {
    const double r = 3.6554204190269, v = 0.0049287609634868, m = 4294967296.0;
    double x[256];
    double q = v / std::exp(-r * r / 2);
    x[255] = r;
    for (int i = 254; i >= 1; i--)
      x[i] = std::sqrt(-2 * std::log(v / x[i + 1] + std::exp(-x[i + 1] * x[i + 1] / 2)));
    kn[0] = std::uint32_t(std::floor(r / q * m));
    kn[1] = 0;
    for (int i = 2; i < 256; i++) kn[i] = std::uint32_t(std::floor(x[i - 1] / x[i] * m));
    wn[0] = q / m;
    fn[0] = 1;
    for (int i = 1; i < 256; i++) {
      wn[i] = x[i] / m;
      fn[i] = std::exp(-x[i] * x[i] / 2);
    }
  }
};

TEST(Ziggurat, TablesFollowTheConstruction) {
  Ziggurat z;
  for (int i = 0; i < 256; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(zu::zkn[i], z.kn[i]);
    // A libm may differ in the last bit of exp or log.
    EXPECT_NEAR(zu::zwn[i], z.wn[i], 1e-14 * z.wn[i]);
    EXPECT_NEAR(zu::zfn[i], z.fn[i], 1e-14 * z.fn[i]);
  }
}

TEST(Ziggurat, TablesAgreeWithThePublishedValues) {
  // Published to 14 digits, about 3e-12 relative from a double computation.
  struct Entry {
    const double *table;
    int i;
    double value;
  };
  const Entry entries[] = {
      {zu::zwn, 0, 9.1478851695481e-10},  {zu::zwn, 1, 5.0115208832011e-11},
      {zu::zwn, 255, 8.5109388898754e-10}, {zu::zfn, 0, 1.0},
      {zu::zfn, 1, 0.97710143059782},      {zu::zfn, 255, 0.0012544610762767},
  };
  for (const Entry &e : entries) EXPECT_NEAR(e.table[e.i], e.value, 4e-12 * e.value) << e.i;
  EXPECT_EQ(zu::zkn[0], 3995918566u);
  EXPECT_EQ(zu::zkn[1], 0u);  // the top block never accepts at once
  EXPECT_EQ(zu::zkn[2], 3230394625u);
  EXPECT_EQ(zu::zkn[3], 3660926751u);
  EXPECT_EQ(zu::zkn[254], 4134068812u);
  EXPECT_EQ(zu::zkn[255], 4053578179u);
}

TEST(Normal, GoldenValuesOfTheDefaultSeed) {
  const double golden[] = {1.053924675, 0.392109567, 2.406130100, 1.242597024, -0.118915022,
                           -2.306758865};
  zu_seed(5489);
  for (double g : golden) EXPECT_NEAR(zu_randn(), g, 5e-10);
}

TEST(Normal, WedgeAndImmediateAcceptanceAfterSeedOne) {
  zu_seed(1);
  double x[6];
  for (double &v : x) v = zu_randn();
  EXPECT_NEAR(x[2], 0.000418111, 5e-10);  // block 255, accepted at once
  EXPECT_NEAR(x[5], 1.567900403, 5e-10);  // wedge of block 133
}

TEST(Normal, FirstTailDrawAfterSeedZero) {
  // Only the tail step gives magnitudes beyond r.
  zu_seed(0);
  for (int k = 1; k < 998; k++) ASSERT_LT(std::fabs(zu_randn()), zu::kZigguratR) << k;
  double x = zu_randn();
  EXPECT_NEAR(x, -3.695943947, 5e-10);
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
