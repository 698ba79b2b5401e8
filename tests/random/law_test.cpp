// The variates held to the exact laws of their distributions: tail
// probabilities and moments of the normal variates, chi-square tests of the
// uniform variates and of sampling from given distributions. Every check is
// a z-score under the claimed law with a fixed seed; the draws are enough to
// see a 1 % error in P(|x| > 2) at 18 sd, and the 6.6 % excess beyond the
// tail's start that a base block of the wrong width makes at 8 sd, which the
// tests show on a sampler with that fault.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "random/law_checks.hpp"
#include "random/ziggurat_reference.hpp"
#include "zu/generator.h"
#include "zu/random.h"
#include "zu/vec_storage.h"

namespace {

// Beyond this a statistic is a failure: under the right law each check
// passes with probability 1 - 6e-7.
constexpr double kLargestZ = 5.0;
constexpr std::int64_t kNormalDraws = std::int64_t(1) << 26;

// The ziggurat with the pair first published with the method: its
// recursion holds but its base block is too wide.
constexpr double kOldR = 3.6554204190269, kOldV = 0.0049287609634868;
constexpr double kR = 3.654152885361009, kV = 0.004928673233974655;

TEST(NormalLaw, ProcessWideVariatesFollowTheNormalLaw) {
  zu_seed(20270103);
  auto stats = law::normal_law_statistics([] { return zu_randn(); }, kNormalDraws);
  EXPECT_LT(law::largest_z(stats), kLargestZ) << law::describe(stats);
}

TEST(NormalLaw, OwnGeneratorsFollowTheNormalLaw) {
  zu_generator_t *g = zu_generator_new(77);
  ASSERT_NE(g, nullptr);
  std::vector<double> block(4096);
  std::size_t next = block.size();
  auto draw = [&] {
    if (next == block.size()) {
      zu_generator_randn(g, block.data(), block.size());
      next = 0;
    }
    return block[next++];
  };
  auto stats = law::normal_law_statistics(draw, kNormalDraws);
  zu_generator_delete(g);
  EXPECT_LT(law::largest_z(stats), kLargestZ) << law::describe(stats);
}

TEST(NormalLaw, TheChecksSeeABaseBlockOfTheWrongWidth) {
  // The same algorithm on the old pair, with as many draws: the tail beyond
  // r carries 6.6 % of the base block's draws too many.
  reference::Ziggurat old(kOldR, kOldV);
  std::mt19937 words(20270103);
  auto stats = law::normal_law_statistics([&] { return old.draw(words); }, kNormalDraws);
  EXPECT_GT(law::largest_z(stats), kLargestZ) << law::describe(stats);
}

TEST(NormalLaw, TheLibraryDrawsWhatTheReferenceDraws) {
  // The reference on the library's pair, fed the same MT19937 words, gives
  // the library's variates: whatever the checks above see, they see in the
  // algorithm as written out, tails and wedges included.
  reference::Ziggurat zig(kR, kV);
  std::mt19937 words(4242);
  zu_seed(4242);
  int beyond_r = 0;
  for (int k = 0; k < 1000000; k++) {
    double x = zig.draw(words);
    ASSERT_EQ(zu_randn(), x) << k;
    beyond_r += std::fabs(x) > kR;
  }
  EXPECT_GT(beyond_r, 100);  // the tail step was taken
}

TEST(UniformLaw, CellsOfTheUnitIntervalAndOfPairsAreEquallyLikely) {
  // 4096 cells of [0, 1), and 64 x 64 cells of successive pairs (a serial
  // test: a stream whose neighbours depend on each other fails it).
  const int cells = 4096, n = 1 << 24;
  std::vector<double> single(cells), pairs(cells), p(cells, 1.0 / cells);
  zu_seed(99);
  for (int k = 0; k < n; k++) {
    double a = zu_rand(), b = zu_rand();
    single[int(a * cells)]++;
    single[int(b * cells)]++;
    pairs[int(a * 64) * 64 + int(b * 64)]++;
  }
  EXPECT_LT(std::fabs(law::chi_square_z(law::chi_square(single, p), cells - 1)), kLargestZ);
  EXPECT_LT(std::fabs(law::chi_square_z(law::chi_square(pairs, p), cells - 1)), kLargestZ);
  // The statistic's power: the same counts against a law that moves 1 % of
  // the mass from the upper half to the lower half fail it.
  std::vector<double> skewed(cells);
  for (int c = 0; c < cells; c++) skewed[c] = (c < cells / 2 ? 1.01 : 0.99) / cells;
  EXPECT_GT(law::chi_square_z(law::chi_square(single, skewed), cells - 1), 2 * kLargestZ);
}

// Cell probabilities of a density on [a, b) cut into equal cells, by
// Simpson's rule on 64 panels a cell.
template <class F>
std::vector<double> cell_probabilities(F density, double a, double b, int cells) {
  std::vector<double> p(cells);
  double total = 0, width = (b - a) / cells;
  for (int c = 0; c < cells; c++) {
    const int panels = 64;
    double h = width / panels, lo = a + c * width, s = 0;
    for (int j = 0; j <= panels; j++) s += density(lo + j * h) * (j == 0 || j == panels ? 1 : (j % 2 ? 4 : 2));
    p[c] = s * h / 3;
    total += p[c];
  }
  for (double &v : p) v /= total;
  return p;
}

double gaussian(double x, zu_args_t) { return std::exp(-x * x / 2); }
double wave(double x, zu_args_t) { return 1 + std::sin(3 * x); }

TEST(SampledLaw, DensitySamplingFollowsTheDensityClippedAtItsValueAtZero) {
  struct Case {
    const char *name;
    zu_function_t pdf;
    double a, b;
    double (*law)(double);  // the density of the draws, up to a factor
  };
  const Case cases[] = {
      // Below pdf(0) everywhere: the truncated density itself.
      {"truncated normal", gaussian, -3, 2, [](double x) { return std::exp(-x * x / 2); }},
      // Above pdf(0) = 1 on half the interval: drawn as if clipped at 1.
      {"clipped wave", wave, -2, 2, [](double x) { return std::fmin(1 + std::sin(3 * x), 1.0); }},
  };
  const int cells = 64, n = 1 << 21;
  zu_seed(5);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> counts(cells);
    for (int k = 0; k < n; k++) {
      double x = zu_randpdf(c.a, c.b, c.pdf, nullptr);
      ASSERT_TRUE(x >= c.a && x < c.b) << x;
      counts[std::min(cells - 1, int((x - c.a) / (c.b - c.a) * cells))]++;
    }
    auto p = cell_probabilities(c.law, c.a, c.b, cells);
    EXPECT_LT(std::fabs(law::chi_square_z(law::chi_square(counts, p), cells - 1)), kLargestZ);
    if (c.pdf == wave) {
      // Without the clipping the law is another one, and the test sees it.
      auto unclipped = cell_probabilities([](double x) { return 1 + std::sin(3 * x); }, c.a, c.b, cells);
      EXPECT_GT(law::chi_square_z(law::chi_square(counts, unclipped), cells - 1), 2 * kLargestZ);
    }
  }
}

TEST(SampledLaw, MemorylessSymbolsFollowTheirProbabilities) {
  // A zero entry is never drawn; with a total below 1 the remainder goes
  // to the index past the end.
  struct Case {
    std::vector<double> p;
    std::vector<double> law;  // one cell per symbol, and one for n
  };
  const Case cases[] = {
      {{0.1, 0.2, 0.3, 0.15, 0.25}, {0.1, 0.2, 0.3, 0.15, 0.25, 0}},
      {{0.25, 0, 0.5, 0.05, 0.2}, {0.25, 0, 0.5, 0.05, 0.2, 0}},
      {{0.2, 0.3, 0.1}, {0.2, 0.3, 0.1, 0.4}},
  };
  const int n = 1 << 22;
  zu_seed(31);
  for (const Case &c : cases) {
    vec pdf = vec_new(idx_t(c.p.size()));
    for (std::size_t i = 0; i < c.p.size(); i++) pdf[i] = c.p[i];
    std::vector<double> counts(c.law.size());
    for (int k = 0; k < n; k++) counts[zu_rand_memoryless(pdf)]++;
    vec_delete(pdf);
    std::vector<double> seen, law;
    for (std::size_t i = 0; i < c.law.size(); i++) {
      if (c.law[i] == 0) {
        EXPECT_EQ(counts[i], 0) << "symbol " << i;
        continue;
      }
      seen.push_back(counts[i]);
      law.push_back(c.law[i]);
    }
    double chi2 = law::chi_square(seen, law);
    // Few cells: Wilson and Hilferty is rough below 4 degrees of freedom,
    // so hold the statistic to the chi-square quantile of p = 1e-6 (at
    // most 35.9 for 1 to 5 degrees of freedom).
    EXPECT_LT(chi2, 35.9);
    // Power: a law with the first probability 1 % larger is refused.
    std::vector<double> off = law;
    off[0] *= 1.01;
    off[1] -= law[0] * 0.01;
    EXPECT_GT(law::chi_square(seen, off), 35.9);
  }
}

}  // namespace
