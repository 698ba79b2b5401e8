// Closed forms of uncoded error rates and of pairwise error probabilities.
#include "theory.hpp"

#include <bit>
#include <cmath>

namespace bersim {

namespace {

double from_db(double db) { return std::pow(10.0, db / 10.0); }

// E Q(|h| t) over the gains of the channel, t >= 0 (+infinity included):
// Q(t) itself without fading; with Rayleigh fading (1 - t / sqrt(2 + t^2))
// / 2, written without the difference of two numbers near 1.
double mean_tail(double t, Channel channel) {
  if (channel == Channel::awgn) return q_function(t);
  const double r = std::sqrt(2.0 + t * t);
  return 1.0 / (r * (r + t));
}

// The probability that a level of amplitude a (in units of half the
// distance between neighbours) is received in the interval (lo, hi] that
// does not hold it, x = that unit over the noise's sigma: the difference of
// two tails on the interval's side, so that no probability is taken as the
// difference of two numbers near 1.
double interval_probability(double a, double lo, double hi, double x, Channel channel) {
  if (lo >= a) return mean_tail((lo - a) * x, channel) - mean_tail((hi - a) * x, channel);
  return mean_tail((a - hi) * x, channel) - mean_tail((a - lo) * x, channel);
}

// log C(n, k).
double log_binomial(int n, int k) { return std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0); }

}  // namespace

double q_function(double x) { return 0.5 * std::erfc(x / std::sqrt(2.0)); }

double uncoded_ber(int bits_per_symbol, Channel channel, double ebn0_db, double rate) {
  // One axis of m bits and L levels carries the bit errors of the whole
  // constellation: the axes are alike and independent.
  const int m = bits_per_symbol == 1 ? 1 : bits_per_symbol / 2, levels = 1 << m;
  const double axis_energy = (double(levels) * levels - 1.0) / 3.0;  // of the amplitudes L-1-2k
  const double energy = bits_per_symbol == 1 ? axis_energy : 2.0 * axis_energy;
  const double n0 = 1.0 / (bits_per_symbol * rate * from_db(ebn0_db));
  const double x = 1.0 / std::sqrt(energy) / std::sqrt(n0 / 2.0);
  double wrong_bits = 0.0;
  for (int k = 0; k < levels; ++k) {
    const double a = levels - 1 - 2 * k;
    for (int j = 0; j < levels; ++j) {
      if (j == k) continue;
      // Level j is decided in (L - 2 - 2j, L - 2j], unbounded at the ends.
      const double hi = j == 0 ? HUGE_VAL : levels - 2 * j, lo = j == levels - 1 ? -HUGE_VAL : levels - 2 - 2 * j;
      const unsigned gray_k = unsigned(k ^ (k >> 1)), gray_j = unsigned(j ^ (j >> 1));
      wrong_bits += std::popcount(gray_k ^ gray_j) * interval_probability(a, lo, hi, x, channel);
    }
  }
  return wrong_bits / (double(levels) * m);
}

double pairwise_error_soft_awgn(int d, double ebn0_db, double rate) {
  return q_function(std::sqrt(2.0 * d * rate * from_db(ebn0_db)));
}

double pairwise_error_soft_rayleigh(int d, double ebn0_db, double rate) {
  const double g = rate * from_db(ebn0_db), mu = std::sqrt(g / (1.0 + g));
  const double wrong = 1.0 / ((1.0 + g) * (1.0 + mu)) / 2.0;  // (1 - mu) / 2, without the difference
  double sum = 0.0;
  for (int j = 0; j < d; ++j) sum += std::exp(log_binomial(d - 1 + j, j) + j * std::log((1.0 + mu) / 2.0));
  return std::pow(wrong, d) * sum;
}

double pairwise_error_hard(int d, double p) {
  if (p <= 0) return 0.0;
  double sum = 0.0;
  for (int e = d / 2 + 1; e <= d; ++e) sum += std::exp(log_binomial(d, e) + e * std::log(p) + (d - e) * std::log1p(-p));
  if (d % 2 == 0) sum += 0.5 * std::exp(log_binomial(d, d / 2) + d / 2 * (std::log(p) + std::log1p(-p)));
  return sum;
}

}  // namespace bersim
