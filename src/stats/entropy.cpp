// Entropy of memoryless sources and their first two moments.
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/storage.hpp"
#include "zu/sourcestats.h"
#include "zu/vec_arith.h"

namespace zu {
namespace {

// 1/ln 2, by its bit pattern so that no decimal rounding can change it.
const double kInvLn2 = std::bit_cast<double>(std::uint64_t(0x3FF71547652B82FE));

double entropy(const double *p) {
  idx_t n = length(p);
  double s = 0.0;
  for (idx_t i = 0; i < n; i++)
    if (p[i] > 0.0) s -= p[i] * std::log(p[i]);  // `>` also leaves out NaN
  return s / std::log(2.0);
}

double entropy_bin(double p) {
  if (p <= 0.0 || p >= 1.0) return 0.0;
  double q = 1.0 - p;
  return -p * (std::log(p) * kInvLn2) - q * (std::log(q) * kInvLn2);
}

double variance(const double *pdf, const double *values) {
  double m = vec_inner_product(const_cast<double *>(pdf), const_cast<double *>(values));
  idx_t n = length(values);
  double s = 0.0;
  for (idx_t i = 0; i < n; i++) {
    double d = values[i] - m;
    s += pdf[i] * (d * d);
  }
  return s;
}

}  // namespace
}  // namespace zu

extern "C" {

double entropy(vec pdf) { return zu::entropy(pdf); }
double entropy_bin(double p) { return zu::entropy_bin(p); }
double source_expectation(vec a, vec b) { return vec_inner_product(b, a); }
double source_variance(vec pdf, vec values) { return zu::variance(pdf, values); }

}  // extern "C"
