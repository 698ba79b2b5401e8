// The bootstrap interval of a group's median threshold, held to the exact
// law of the bootstrap: with one value per observer, the median of a
// resample of n observers lies at or below the k-th smallest value exactly
// when at least (n + 1) / 2 of the n draws fall among the k smallest, a
// binomial event of probability k / n per draw.
#include "hushmark-report/median_interval.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace hushmark_report;

namespace {

// P(median of a resample <= k-th smallest of n distinct values), n odd.
double median_at_most(int n, int k) {
  double p = double(k) / n, sum = 0, choose = 1;  // choose = C(n, j)
  for (int j = 0; j <= n; ++j) {
    if (j >= (n + 1) / 2) sum += choose * std::pow(p, j) * std::pow(1 - p, n - j);
    choose = choose * (n - j) / (j + 1);
  }
  return sum;
}

// The rank whose value the bootstrap's q point falls on, and how many
// standard deviations of the resampled fraction separate q from the law's
// steps on either side of that rank.
struct Point {
  int rank;
  double margin;
};
Point exact_point(int n, double q) {
  const double sd = std::sqrt(q * (1 - q) / kBootstrapResamples);
  int k = 1;
  while (median_at_most(n, k) <= q) ++k;
  return {k, std::min(median_at_most(n, k) - q, q - (k > 1 ? median_at_most(n, k - 1) : 0)) / sd};
}

TEST(MedianInterval, EndsWhereTheExactBootstrapLawPutsThem) {
  for (const int n : {7, 11, 13}) {
    std::vector<std::vector<double>> observers;
    for (int k = 1; k <= n; ++k) observers.push_back({0.1 * k * k});  // uneven gaps, in shuffled order below
    std::swap(observers[0], observers[n - 1]);
    std::swap(observers[1], observers[n / 2]);
    const Point low = exact_point(n, 0.025), high = exact_point(n, 0.975);
    ASSERT_GT(low.margin, 4) << n << " observers put the lower end too near a step of the law";
    ASSERT_GT(high.margin, 4) << n;
    const Interval i = median_interval(observers);
    EXPECT_DOUBLE_EQ(i.low, 0.1 * low.rank * low.rank) << n << " observers";
    EXPECT_DOUBLE_EQ(i.high, 0.1 * high.rank * high.rank) << n << " observers";
    // Seeded: the same interval every time.
    const Interval again = median_interval(observers);
    EXPECT_EQ(again.low, i.low);
    EXPECT_EQ(again.high, i.high);
  }
}

// Observers are resampled, not accepted pictures: one who accepted nine
// times does not outweigh the others nine to one. A resample without that
// observer (probability 8/27) has a median of 5 or 9 (4/27 each), so the
// interval reaches 9; resampling the eleven values one by one would almost
// never leave the nine ones behind and give [1, 1].
TEST(MedianInterval, ResamplesObserversWithAllTheirValues) {
  const Interval i = median_interval({std::vector<double>(9, 1.0), {5.0}, {9.0}});
  EXPECT_EQ(i.low, 1);
  EXPECT_EQ(i.high, 9);
}

TEST(MedianInterval, NoIntervalBelowTwoMeasuredObservers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const std::vector<std::vector<double>> &observers :
       std::vector<std::vector<std::vector<double>>>{{}, {{1, 2, 3}}, {{1, 2}, {nan}}, {{nan}, {nan, nan}}}) {
    const Interval i = median_interval(observers);
    EXPECT_TRUE(std::isnan(i.low) && std::isnan(i.high)) << observers.size() << " observers";
  }
  // Values that were not measured are left out, not taken as values.
  const Interval i = median_interval({{2, nan}, {4}});
  EXPECT_EQ(i.low, 2);
  EXPECT_EQ(i.high, 4);
}

}  // namespace
