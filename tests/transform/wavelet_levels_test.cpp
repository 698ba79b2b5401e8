// The whole 1D and 2D transforms at every vector level the machine has,
// held bit for bit to the same transforms on the scalar kernel: every
// scheme, forward and inverse, lengths and picture sides that are tiny (1,
// 2, 3), odd, and no multiple of 4 or 8, several levels, and pictures large
// enough for the results to be streamed past the caches (from rows that are
// 16-byte aligned and from rows that are not). Each run must have chosen
// the kernel of its level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/at_level.hpp"
#include "transform/lifting.hpp"
#include "zu/wavelet.h"
#include "zu/wavelet2D.h"

namespace {

using zu::cpu::Level;

const double kThreePairSteps[] = {-0.75, 0.3, 0.5, 0.125, -1.25, 0.375};
const zu_wavelet_lifting_t kThreePairs = {6, 1.3, kThreePairSteps};

struct Scheme {
  const char *name;
  const zu_wavelet_lifting_t *lifting;
};
const Scheme kSchemes[] = {{"5/3", zu_wavelet_lifting_53}, {"9/7", zu_wavelet_lifting_97}, {"three pairs", &kThreePairs}};

std::vector<double> samples(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> u(-255.0, 255.0);
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = i % 13 == 4 ? -0.0 : u(g);
  return x;
}

bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

class WaveletLevels : public zu_test::AtLevel {
 protected:
  // f() run on the scalar kernel, then at this test's level; where f lifts
  // anything (`lifts`), each run must have chosen the kernel of its level
  // (the scalar run in between, so no earlier answer can stand in). The
  // two answers.
  template <class F>
  std::pair<std::vector<double>, std::vector<double>> scalar_and_here(bool lifts, F f) {
    zu::cpu::limit(Level::scalar);
    std::vector<double> expected = f();
    if (lifts) {
      EXPECT_STREQ(zu::lifting::last_kernel(), "scalar");
    }
    zu::cpu::limit(GetParam());
    std::vector<double> got = f();
    if (lifts) {
      EXPECT_STREQ(zu::lifting::last_kernel(), zu::cpu::name(GetParam()));
    }
    return {expected, got};
  }
};

std::vector<double> dwt(const std::vector<double> &x, const zu_wavelet_lifting_t *l, int levels, bool fwd) {
  vec v = vec_new(idx_t(x.size()));
  if (!x.empty()) std::memcpy(v, x.data(), x.size() * sizeof(double));
  vec t = fwd ? zu_dwt(v, l, levels) : zu_idwt(v, l, levels);
  std::vector<double> r(t, t + vec_length(t));
  vec_delete(v);
  vec_delete(t);
  return r;
}

TEST_P(WaveletLevels, OneDimensionalMatchesTheScalarKernel) {
  const std::size_t lengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 100, 1023, 1025, 4099};
  unsigned seed = 1;
  for (const Scheme &s : kSchemes)
    for (std::size_t n : lengths)
      for (int levels : {1, 2, 3, 5}) {
        const std::string where = std::string(s.name) + " L=" + std::to_string(n) + " levels=" + std::to_string(levels);
        const std::vector<double> x = samples(n, seed++);
        const auto [ef, gf] = scalar_and_here(n > 1, [&] { return dwt(x, s.lifting, levels, true); });
        EXPECT_TRUE(same_bits(ef, gf)) << "forward " << where;
        const auto [ei, gi] = scalar_and_here(n > 1, [&] { return dwt(ef, s.lifting, levels, false); });
        EXPECT_TRUE(same_bits(ei, gi)) << "inverse " << where;
      }
}

// The 2D transforms of a W x H picture held in one block, through
// zu_dwt2D/zu_idwt2D (rows of a matrix) or the into forms (rows right after
// each other, so odd widths leave rows off the 16-byte grid).
std::vector<double> dwt2D(const std::vector<double> &x, idx_t W, idx_t H, const zu_wavelet_lifting_t *l, int levels,
                          bool fwd, bool into) {
  std::vector<double> r(x.size());
  if (into) {
    zu_wavelet2D_t *w = zu_wavelet2D_new(l, levels);
    const int rc = fwd ? zu_wavelet2D_transform_into(w, x.data(), r.data(), W, H)
                       : zu_wavelet2D_itransform_into(w, x.data(), r.data(), W, H);
    EXPECT_EQ(rc, 0);
    zu_wavelet2D_delete(w);
    return r;
  }
  mat m = mat_new(H, W);
  for (idx_t y = 0; y < H; ++y) std::memcpy(m[y], x.data() + y * W, std::size_t(W) * sizeof(double));
  mat t = fwd ? zu_dwt2D(m, l, levels) : zu_idwt2D(m, l, levels);
  for (idx_t y = 0; y < H; ++y) std::memcpy(r.data() + y * W, t[y], std::size_t(W) * sizeof(double));
  mat_delete(m);
  mat_delete(t);
  return r;
}

TEST_P(WaveletLevels, TwoDimensionalMatchesTheScalarKernel) {
  struct Size {
    idx_t W, H;
  };
  const Size sizes[] = {{1, 1}, {2, 3}, {3, 2}, {1, 9}, {9, 1}, {5, 7}, {9, 7}, {16, 12}, {17, 33}, {31, 9}, {64, 48}, {100, 75}, {257, 130}};
  unsigned seed = 100;
  for (const Scheme &s : kSchemes)
    for (const Size &z : sizes)
      for (int levels : {1, 2, 3, 5}) {
        const std::string where = std::string(s.name) + " " + std::to_string(z.W) + "x" + std::to_string(z.H) +
                                  " levels=" + std::to_string(levels);
        const std::vector<double> x = samples(std::size_t(z.W * z.H), seed++);
        const bool into = seed % 2 == 0;
        const auto [ef, gf] = scalar_and_here(z.W * z.H > 1, [&] { return dwt2D(x, z.W, z.H, s.lifting, levels, true, into); });
        EXPECT_TRUE(same_bits(ef, gf)) << "forward " << where;
        const auto [ei, gi] = scalar_and_here(z.W * z.H > 1, [&] { return dwt2D(ef, z.W, z.H, s.lifting, levels, false, into); });
        EXPECT_TRUE(same_bits(ei, gi)) << "inverse " << where;
      }
}

// Results of more than 8 MiB leave through streaming stores: an odd width in
// one block (rows mostly off the 16-byte grid) and an even one in a matrix.
TEST_P(WaveletLevels, LargePicturesMatchTheScalarKernel) {
  for (const bool into : {true, false}) {
    const idx_t W = into ? 1031 : 1030, H = 1029;
    const std::vector<double> x = samples(std::size_t(W * H), 7);
    const auto [ef, gf] = scalar_and_here(true, [&] { return dwt2D(x, W, H, zu_wavelet_lifting_97, 3, true, into); });
    EXPECT_TRUE(same_bits(ef, gf)) << "forward, width " << W;
    const auto [ei, gi] = scalar_and_here(true, [&] { return dwt2D(ef, W, H, zu_wavelet_lifting_97, 3, false, into); });
    EXPECT_TRUE(same_bits(ei, gi)) << "inverse, width " << W;
  }
}

// Bit for bit, except that a NaN need only meet a NaN: its sign and payload
// are the processor's pick between two NaN operands, in the operand order
// each kernel's compiled form happens to have (docs/wavelets.md).
bool same_values(const std::vector<double> &a, const std::vector<double> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::isnan(a[i]) ? !std::isnan(b[i]) : std::memcmp(&a[i], &b[i], sizeof(double)) != 0) return false;
  return true;
}
std::size_t nans(const std::vector<double> &x) { return std::size_t(std::count_if(x.begin(), x.end(), [](double v) { return std::isnan(v); })); }

// Inputs with NaNs of both signs and infinities of both signs among the
// numbers: every result that is a number has the scalar kernel's bits, and
// every NaN of the scalar kernel is a NaN here (and no other result is).
TEST_P(WaveletLevels, NotANumberStaysNotANumberAndTheRestKeepsItsBits) {
  const auto with_nans = [](std::size_t n, unsigned seed) {
    std::vector<double> x = samples(n, seed);
    for (std::size_t i = 0; i < n; ++i) {
      if (i % 97 == 13) x[i] = std::nan("");
      if (i % 89 == 5) x[i] = -std::nan("");
      if (i % 101 == 7) x[i] = i % 2 ? HUGE_VAL : -HUGE_VAL;
    }
    return x;
  };
  std::size_t nan_results = 0, number_results = 0;
  unsigned seed = 500;
  for (const Scheme &s : kSchemes)
    for (int levels : {1, 3}) {
      const std::string where = std::string(s.name) + " levels=" + std::to_string(levels);
      const std::vector<double> x = with_nans(4099, seed++);
      const auto [ef, gf] = scalar_and_here(true, [&] { return dwt(x, s.lifting, levels, true); });
      EXPECT_TRUE(same_values(ef, gf)) << "1D forward " << where;
      const auto [ei, gi] = scalar_and_here(true, [&] { return dwt(x, s.lifting, levels, false); });
      EXPECT_TRUE(same_values(ei, gi)) << "1D inverse " << where;
      for (const bool into : {false, true}) {
        const idx_t W = 67, H = 45;
        const std::vector<double> p = with_nans(std::size_t(W * H), seed++);
        const auto [ef2, gf2] = scalar_and_here(true, [&] { return dwt2D(p, W, H, s.lifting, levels, true, into); });
        EXPECT_TRUE(same_values(ef2, gf2)) << "2D forward " << where;
        const auto [ei2, gi2] = scalar_and_here(true, [&] { return dwt2D(p, W, H, s.lifting, levels, false, into); });
        EXPECT_TRUE(same_values(ei2, gi2)) << "2D inverse " << where;
        nan_results += nans(ef2) + nans(ei2);
        number_results += 2 * p.size() - nans(ef2) - nans(ei2);
      }
      nan_results += nans(ef) + nans(ei);
      number_results += 2 * x.size() - nans(ef) - nans(ei);
    }
  // Both kinds of result are there to compare.
  EXPECT_GT(nan_results, 1000u);
  EXPECT_GT(number_results, 1000u);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, WaveletLevels, zu_test::every_level(), zu_test::level_name);

}  // namespace
