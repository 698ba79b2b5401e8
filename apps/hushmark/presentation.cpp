/*
 * Turns seeds into a picture order and a stream of starting coefficients, each from a generator of
 * its own, so drawing one does not shift the other.
 */
#include "hushmark/presentation.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace hushmark {

std::uint32_t fresh_seed() { return std::uint32_t(std::random_device()()); }

namespace {

// Uniform in [0, n) for 1 <= n <= 2^32 - 1, by rejection: written out rather
// than std::uniform_int_distribution, whose draws differ between standard
// libraries.
std::uint32_t below(std::mt19937 &g, std::uint32_t n) {
  // The largest multiple of n up to 2^32, which keeps the remainder unbiased: for n = 3 only x =
  // 4294967295 is drawn again.
  const std::uint64_t limit = ((std::uint64_t(1) << 32) / n) * n;
  for (;;) {
    const std::uint64_t x = g();
    if (x < limit) return std::uint32_t(x % n);
  }
}

}  // namespace

std::vector<int> shuffled_order(int count, std::uint32_t seed) {
  std::vector<int> order(std::size_t(std::max(count, 0)));
  std::iota(order.begin(), order.end(), 1);
  std::mt19937 g(seed);
  for (std::size_t i = order.size(); i-- > 1;) std::swap(order[i], order[below(g, std::uint32_t(i + 1))]);
  return order;
}

double RandomStarts::draw() {
  const std::uint32_t a = generator_() >> 5, b = generator_() >> 6;
  const double u = (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
  const double x = std::exp(std::log(range_.low) + u * (std::log(range_.high) - std::log(range_.low)));
  // Rounding in exp and log can land just outside the range at its ends.
  return std::clamp(x, range_.low, range_.high);
}

Start RandomStarts::next() {
  const double acoef = draw();
  return {acoef, draw()};
}

}  // namespace hushmark
