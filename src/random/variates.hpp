// Uniform and normal variates on the process-wide generator, inline so that
// the vector and matrix fillers loop without a call per element.
#pragma once

#include <bit>
#include <cstdint>

#include "mt19937.hpp"

namespace zu {

// The ziggurat tables (see ziggurat_tables.cpp for how they are built).
extern const std::uint32_t zkn[256];  // immediate-acceptance thresholds
extern const double zwn[256];         // scale from a 32-bit draw to the candidate
extern const double zfn[256];         // density at the outer edge of each block

// Start of the tail and its reciprocal (the double nearest 1/r), as the tail
// step uses them.
constexpr double kZigguratR = 3.654152885361009;
constexpr double kZigguratInvR = 0.27366123732975828;

// A uniform double in [0, 1): one 32-bit output times 2^-32.
inline double uniform() { return rand_real2(); }

// The tail and wedge steps of the ziggurat for the rejected draw u, and the
// new draws they lead to from g's stream; returns the variate.
double normal_slow(Generator &g, std::uint32_t u);
inline double normal_slow(std::uint32_t u) { return normal_slow(generator, u); }

// x when bit 11 of u is set, else -x. The sign bit is flipped without a
// branch: bit 11 is a coin toss no predictor can learn.
inline double apply_sign(std::uint32_t u, double x) {
  std::uint64_t flip = std::uint64_t(((u >> 11) & 1u) ^ 1u) << 63;
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) ^ flip);
}

// A standard normal variate from g's stream. Most draws end at the first
// test with one generator word, one table lookup and one multiplication.
inline double normal(Generator &g) {
  std::uint32_t u = rand_int32(g);
  unsigned i = u & 255u;
  if (u < zkn[i]) return apply_sign(u, double(u) * zwn[i]);
  return normal_slow(g, u);
}
inline double normal() { return normal(generator); }

}  // namespace zu
