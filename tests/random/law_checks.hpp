// Acceptance checks of samplers against the exact law of their distribution:
// every check is a z-score, so one tolerance serves all, and a check is
// strong when a wrong law gives a large z with the same number of draws.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace law {

// P(|X| > t) for a standard normal X.
inline double normal_two_sided_tail(double t) { return std::erfc(t / std::sqrt(2.0)); }

// The z-score of `count` successes in n trials of probability p.
inline double binomial_z(double count, double n, double p) {
  return (count - n * p) / std::sqrt(n * p * (1 - p));
}

// The z-score of a chi-square statistic with df degrees of freedom, by
// Wilson and Hilferty's cube-root transformation (good to a few hundredths
// of a z for df of 4 and more).
inline double chi_square_z(double chi2, double df) {
  double a = 2.0 / (9.0 * df);
  return (std::cbrt(chi2 / df) - (1 - a)) / std::sqrt(a);
}

// Pearson's chi-square of counts against cell probabilities that sum to 1.
inline double chi_square(const std::vector<double> &counts, const std::vector<double> &p) {
  double n = 0;
  for (double c : counts) n += c;
  double chi2 = 0;
  for (std::size_t i = 0; i < counts.size(); i++) {
    double e = n * p[i];
    chi2 += (counts[i] - e) * (counts[i] - e) / e;
  }
  return chi2;
}

struct Statistic {
  std::string name;
  double z;
};

// Tail probabilities of |X| at several thresholds out to 4.5, and the first
// four moments, of n draws from a sampler that claims the standard normal
// law. Each statistic is a z-score under that law: the k-th moment's sample
// mean has variance (E X^2k - (E X^k)^2) / n, with E X^2 = 1, E X^4 = 3,
// E X^6 = 15, E X^8 = 105.
template <class Draw>
std::vector<Statistic> normal_law_statistics(Draw draw, std::int64_t n) {
  const double thresholds[] = {0.5, 1.0, 2.0, 3.0, 3.5, 3.654152885361009, 4.0, 4.5};
  constexpr int kThresholds = sizeof thresholds / sizeof thresholds[0];
  std::int64_t beyond[kThresholds] = {};
  double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
  for (std::int64_t k = 0; k < n; k++) {
    double x = draw(), a = std::fabs(x), x2 = x * x;
    s1 += x;
    s2 += x2;
    s3 += x2 * x;
    s4 += x2 * x2;
    for (int t = 0; t < kThresholds && a > thresholds[t]; t++) beyond[t]++;
  }
  double dn = double(n);
  std::vector<Statistic> out;
  for (int t = 0; t < kThresholds; t++)
    out.push_back({"P(|x| > " + std::to_string(thresholds[t]) + ")",
                   binomial_z(double(beyond[t]), dn, normal_two_sided_tail(thresholds[t]))});
  out.push_back({"mean", s1 / dn * std::sqrt(dn)});
  out.push_back({"E x^2", (s2 / dn - 1) / std::sqrt(2 / dn)});
  out.push_back({"E x^3", s3 / dn / std::sqrt(15 / dn)});
  out.push_back({"E x^4", (s4 / dn - 3) / std::sqrt(96 / dn)});
  return out;
}

// The largest |z| of a set of statistics, and a line naming them all.
inline double largest_z(const std::vector<Statistic> &stats) {
  double m = 0;
  for (const Statistic &s : stats) m = std::fmax(m, std::fabs(s.z));
  return m;
}
inline std::string describe(const std::vector<Statistic> &stats) {
  std::string line;
  for (const Statistic &s : stats) line += s.name + ": z = " + std::to_string(s.z) + "\n";
  return line;
}

}  // namespace law
