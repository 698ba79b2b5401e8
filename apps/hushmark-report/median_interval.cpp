#include "hushmark-report/median_interval.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "hushmark-report/tables.hpp"

namespace hushmark_report {

namespace {

struct Value {
  double value;
  std::size_t observer;
};

// The value of rank `rank` (from 0) in the pool where observer o's values
// are taken copies[o] times; `sorted` holds every value once, ascending.
double pooled_rank(const std::vector<Value> &sorted, const std::vector<std::uint64_t> &copies, std::uint64_t rank) {
  std::uint64_t below = 0;
  for (const Value &v : sorted) {
    below += copies[v.observer];
    if (below > rank) return v.value;
  }
  return sorted.back().value;
}

}  // namespace

Interval median_interval(const std::vector<std::vector<double>> &observers) {
  std::vector<Value> sorted;
  std::vector<std::uint64_t> sizes;
  for (const std::vector<double> &values : observers) {
    const std::size_t before = sorted.size();
    for (double v : values)
      if (!std::isnan(v)) sorted.push_back({v, sizes.size()});
    if (sorted.size() > before) sizes.push_back(sorted.size() - before);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (sizes.size() < 2) return {nan, nan};
  std::sort(sorted.begin(), sorted.end(), [](const Value &a, const Value &b) { return a.value < b.value; });
  // Raw generator words scaled to an index, not std::uniform_int_distribution,
  // whose draws differ between standard libraries: the figure is the same
  // wherever it is made.
  std::mt19937 words(kBootstrapSeed);
  const std::uint64_t n = sizes.size();
  std::vector<std::uint64_t> copies(n);
  std::vector<double> medians;
  medians.reserve(kBootstrapResamples);
  for (int r = 0; r < kBootstrapResamples; ++r) {
    std::fill(copies.begin(), copies.end(), 0);
    std::uint64_t pooled = 0;
    for (std::uint64_t k = 0; k < n; ++k) {
      const std::uint64_t drawn = (std::uint64_t(words()) * n) >> 32;
      ++copies[drawn];
      pooled += sizes[drawn];
    }
    // The median as sorted_quantile takes it: position (pooled - 1) / 2,
    // between two ranks when the pool is even.
    const std::uint64_t low = (pooled - 1) / 2;
    const double at_low = pooled_rank(sorted, copies, low);
    medians.push_back(pooled % 2 ? at_low : 0.5 * (at_low + pooled_rank(sorted, copies, low + 1)));
  }
  std::sort(medians.begin(), medians.end());
  return {sorted_quantile(medians, 0.025), sorted_quantile(medians, 0.975)};
}

}  // namespace hushmark_report
