// The order and the starting points a session presents its pictures with:
// the order a permutation fixed by its seed, following the published MT19937
// stream (so a recorded seed gives the same order everywhere) and every
// order equally likely; the starts within their range, log-uniform, and the
// same for the same seed.
#include "hushmark/presentation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <vector>

using hushmark::RandomStarts;
using hushmark::shuffled_order;
using hushmark::Start;
using hushmark::StartRange;

namespace {

// Pearson's statistic of counts against equal expected counts.
double chi_square(const std::vector<long> &counts) {
  const double total = std::accumulate(counts.begin(), counts.end(), 0.0), expected = total / double(counts.size());
  double sum = 0;
  for (long c : counts) sum += (double(c) - expected) * (double(c) - expected) / expected;
  return sum;
}

TEST(Presentation, AShuffleIsAPermutationFixedByItsSeed) {
  for (int count : {0, 1, 2, 5, 48}) {
    std::vector<int> places(static_cast<std::size_t>(count));
    std::iota(places.begin(), places.end(), 1);
    std::map<std::vector<int>, int> seen;
    for (std::uint32_t seed : {0u, 1u, 2u, 7u, 5489u, 4294967295u}) {
      const std::vector<int> order = shuffled_order(count, seed);
      EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), places.begin(), places.end())) << seed;
      EXPECT_EQ(shuffled_order(count, seed), order);
      ++seen[order];
    }
    if (count >= 5) {
      EXPECT_EQ(seen.size(), 6u) << "six seeds, six orders of " << count;
    }
  }
}

// Worked out from the published outputs of MT19937 seeded with 5489
// (3499211612, 581869302, 3890346734, 3586334585): j = 3499211612 mod 5 = 2,
// 581869302 mod 4 = 2, 3890346734 mod 3 = 2, 3586334585 mod 2 = 1. The
// longer ones by the same steps over numpy's MT19937 (legacy seeding is
// init_genrand). A change here would give recorded seeds other orders.
TEST(Presentation, AShuffleFollowsThePublishedStream) {
  EXPECT_EQ(shuffled_order(5, 5489), (std::vector<int>{1, 2, 4, 5, 3}));
  EXPECT_EQ(shuffled_order(10, 2026), (std::vector<int>{5, 9, 7, 2, 8, 4, 10, 3, 1, 6}));
  EXPECT_EQ(shuffled_order(48, 7),
            (std::vector<int>{24, 8,  22, 15, 3,  28, 45, 30, 19, 6,  20, 38, 25, 46, 14, 13,
                              43, 10, 40, 21, 47, 48, 11, 5,  33, 31, 35, 17, 39, 4,  26, 41,
                              2,  7,  23, 37, 9,  1,  44, 29, 27, 42, 34, 36, 12, 18, 32, 16}));
}

// Over 24000 seeds each of the 24 orders of four pictures comes about 1000
// times: Pearson's statistic (23 degrees of freedom) stays below 49.7, its
// 0.1 % point (it is 29.4). Swapping with any place instead of the places up
// to i, the usual mistake, makes some orders far likelier than others: the
// statistic is then over 6000.
TEST(Presentation, EveryOrderIsEquallyLikely) {
  std::map<std::vector<int>, long> counts;
  for (std::uint32_t seed = 0; seed < 24000; ++seed) ++counts[shuffled_order(4, seed)];
  ASSERT_EQ(counts.size(), 24u);
  std::vector<long> c;
  for (const auto &[order, n] : counts) c.push_back(n);
  EXPECT_LT(chi_square(c), 49.7);
}

TEST(Presentation, StartsAreLogUniformWithinTheirRange) {
  const StartRange range;  // 2e-7 to 2e-3: four decades
  RandomStarts starts(2026, range);
  constexpr int kBins = 20, kPictures = 10000;
  std::vector<long> acoef(kBins), bcoef(kBins);
  for (int k = 0; k < kPictures; ++k) {
    const Start s = starts.next();
    ASSERT_GE(s.acoef, range.low);
    ASSERT_LE(s.acoef, range.high);
    ASSERT_GE(s.bcoef, range.low);
    ASSERT_LE(s.bcoef, range.high);
    ++acoef[std::min(kBins - 1, int(kBins * std::log10(s.acoef / range.low) / 4))];
    ++bcoef[std::min(kBins - 1, int(kBins * std::log10(s.bcoef / range.low) / 4))];
  }
  // 19 degrees of freedom: 43.8 is the 0.1 % point.
  EXPECT_LT(chi_square(acoef), 43.8) << chi_square(acoef);
  EXPECT_LT(chi_square(bcoef), 43.8) << chi_square(bcoef);
}

// The first starts of seed 5489, computed from numpy's MT19937 with the
// formula of presentation.hpp; the same seed gives them again, a range of
// one point gives that point.
TEST(Presentation, StartsFollowTheirSeed) {
  RandomStarts starts(5489, StartRange{});
  const Start first = starts.next(), second = starts.next();
  EXPECT_NEAR(first.acoef, 0.0003630151425317331, 1e-18);
  EXPECT_NEAR(first.bcoef, 0.0008398422984100664, 1e-18);
  EXPECT_NEAR(second.acoef, 6.441355384326911e-07, 1e-21);
  EXPECT_NEAR(second.bcoef, 0.0009006030641021372, 1e-18);
  RandomStarts again(5489, StartRange{});
  const Start repeated = again.next();
  EXPECT_EQ(repeated.acoef, first.acoef);
  EXPECT_EQ(repeated.bcoef, first.bcoef);
  RandomStarts point(1, StartRange{3e-5, 3e-5});
  const Start s = point.next();
  EXPECT_EQ(s.acoef, 3e-5);
  EXPECT_EQ(s.bcoef, 3e-5);
}

}  // namespace
