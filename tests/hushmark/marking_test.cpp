// Subband marking: the rectangles (held to the bands the 2D transform itself
// makes, at odd and even sizes), the three curves and their arithmetic, the
// noise field, and the prepared marker against the literal marking bit for
// bit.
#include "hushmark/marking.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "core/cpu.hpp"
#include "support/vectors.hpp"
#include "zu/random.h"
#include "zu/wavelet2D.h"

using hushmark::Rect;
using hushmark::subband_rect;

namespace {

struct Matrix {
  mat m;
  Matrix(idx_t h, idx_t w) : m(mat_new(h, w)) {}
  ~Matrix() { mat_delete(m); }
  operator mat() const { return m; }
};

bool same(const Rect &a, const Rect &b) {
  return a.row0 == b.row0 && a.row1 == b.row1 && a.col0 == b.col0 && a.col1 == b.col1;
}

TEST(SubbandRect, QuadrantsAtOddAndEvenSizes) {
  struct Case {
    idx_t w, h;
    int level, orientation;
    Rect rect;
  } cases[] = {
      {512, 512, 2, 1, {0, 128, 128, 256}},
      {512, 512, 2, 2, {128, 256, 128, 256}},
      {512, 512, 2, 3, {128, 256, 0, 128}},
      {512, 512, 3, 4, {0, 64, 0, 64}},
      {640, 480, 1, 1, {0, 240, 320, 640}},
      // A level of 5 samples keeps 3 low-pass ones: the high band is columns 3 and 4.
      {5, 4, 1, 1, {0, 2, 3, 5}},
      {7, 4, 1, 1, {0, 2, 4, 7}},
      {9, 9, 2, 2, {3, 5, 3, 5}},  // 9 -> 5 -> 3
      // 517 rows keep 259 low-pass ones: the band starts at row 259, not 258.
      {333, 517, 1, 3, {259, 517, 0, 167}},
      {512, 512, 1, 0, {}},
      {512, 512, 1, 5, {}},
      // Levels of 0 or less would reach past the edges: kept inside.
      {8, 6, 0, 1, {0, 6, 8, 8}},
      {8, 6, 0, 4, {0, 6, 0, 8}},
      {8, 6, -3, 2, {6, 6, 8, 8}},
      // Far past the size the low-pass block is one coefficient.
      {8, 6, 40, 4, {0, 1, 0, 1}},
      {8, 6, 2147483647, 1, {0, 1, 1, 1}},
  };
  for (const Case &c : cases) {
    const Rect r = subband_rect(c.w, c.h, c.level, c.orientation);
    EXPECT_TRUE(same(r, c.rect)) << c.w << "x" << c.h << " level " << c.level << " orientation " << c.orientation
                                 << ": rows " << r.row0 << ".." << r.row1 << " columns " << r.col0 << ".." << r.col1;
  }
}

// The bands as the transform makes them, told apart by what they hold. A
// picture that varies from row to row only (constant along each row) has
// nothing in a band that is high-pass along the rows (orientations 1 and
// 2), and everything else of it is a random mixture, not 0; one that varies
// from column to column only has nothing in the bands high-pass along the
// columns (2 and 3). So each coefficient's band follows from the two
// transforms alone: 1 zero in the first only, 2 in both, 3 in the second
// only, and the top-left block in neither. The rectangles of every level and
// orientation must cover the matrix once and agree with that at every
// coefficient, at odd and even sizes and every level the transform takes.
// The layout is the 2D transform's whatever its lifting; the 5/3 lifting's
// steps (-1/2 and 1/4) make the details of a constant line exactly 0, where
// the 9/7's rounded constants leave some 1e-8 of it.
TEST(SubbandRect, TheBandsOfTheTransform) {
  std::mt19937 g(7);
  std::uniform_real_distribution<double> u(1, 2);
  auto banded = [&](idx_t h, idx_t w, bool by_row, int levels) {
    Matrix m(h, w);
    std::vector<double> values(std::size_t(by_row ? h : w));
    for (double &v : values) v = u(g);
    for (idx_t i = 0; i < h; ++i)
      for (idx_t j = 0; j < w; ++j) m.m[i][j] = values[std::size_t(by_row ? i : j)];
    return zu_dwt2D(m, zu_wavelet_lifting_53, levels);
  };
  // A random mixture of doubles is never exactly 0.
  auto zero = [](double c) { return c == 0; };
  std::vector<std::pair<idx_t, idx_t>> sizes = {{333, 517}, {517, 333}, {64, 48}, {101, 77}};
  for (idx_t w = 8; w <= 40; w += 3)
    for (idx_t h = 8; h <= 40; h += 4) sizes.push_back({w, h});
  long checked = 0;
  for (const auto &[w, h] : sizes)
    for (int levels = 1; (std::min(w, h) + (idx_t(1) << (levels - 1)) - 1) >> (levels - 1) >= 4; ++levels) {
      mat rows = banded(h, w, true, levels), columns = banded(h, w, false, levels);
      std::vector<int> band(std::size_t(w * h), 0), covered(std::size_t(w * h), 0);
      auto paint = [&](const Rect &r, int orientation) {
        for (idx_t i = r.row0; i < r.row1; ++i)
          for (idx_t j = r.col0; j < r.col1; ++j) {
            band[std::size_t(i * w + j)] = orientation;
            ++covered[std::size_t(i * w + j)];
          }
      };
      for (int level = 1; level <= levels; ++level)
        for (int orientation = 1; orientation <= 3; ++orientation)
          paint(subband_rect(w, h, level, orientation), orientation);
      paint(subband_rect(w, h, levels, 4), 4);
      int wrong = 0;
      for (idx_t i = 0; i < h && wrong < 3; ++i)
        for (idx_t j = 0; j < w && wrong < 3; ++j) {
          const bool zr = zero(rows[i][j]), zc = zero(columns[i][j]);
          const int truth = zr ? (zc ? 2 : 1) : (zc ? 3 : 4);
          const int marked = band[std::size_t(i * w + j)], times = covered[std::size_t(i * w + j)];
          if (marked == truth && times == 1) continue;
          ++wrong;
          ADD_FAILURE() << w << " x " << h << ", " << levels << " levels: coefficient (" << i << ", " << j
                        << ") lies in the band of orientation " << truth << ", marked as " << marked << " by "
                        << times << " rectangles";
        }
      mat_delete(rows);
      mat_delete(columns);
      checked += wrong == 0;
    }
  EXPECT_GT(checked, 300);
}

// A transform-sized pair of matrices with values of both signs.
struct Material {
  Matrix mt, wn, out;
  Material(idx_t h, idx_t w, unsigned seed) : mt(h, w), wn(h, w), out(h, w) {
    std::mt19937 g(seed);
    std::normal_distribution<double> n(0, 40);
    for (idx_t i = 0; i < h; ++i)
      for (idx_t j = 0; j < w; ++j) {
        mt.m[i][j] = n(g);
        wn.m[i][j] = n(g) / 40;
      }
  }
};

TEST(AddDwtSbSmooth, MarksTheRectangleWithEachCurve) {
  Material x(16, 12, 1);
  const double a = 0.3, b = 1.5;
  struct Case {
    int curve;
    double (*f)(double);
  } cases[] = {
      {1, [](double v) { return std::fabs(v); }},
      {2, [](double v) { return v * v; }},
      // pow(|x|, 0.5), not sqrt: the two differ in the last bit for some x.
      {3, [](double v) { return std::pow(std::fabs(v), 0.5); }},
  };
  for (const Case &c : cases) {
    hushmark::add_dwt_sb_smooth(x.out, x.wn, x.mt, 1, 1, a, b, c.curve);
    const Rect r = subband_rect(12, 16, 1, 1);
    for (idx_t i = 0; i < 16; ++i)
      for (idx_t j = 0; j < 12; ++j) {
        const double host = x.mt.m[i][j];
        const bool inside = i >= r.row0 && i < r.row1 && j >= r.col0 && j < r.col1;
        const double expected = inside ? (c.f(host) * a + b) * x.wn.m[i][j] + host : host;
        ASSERT_EQ(zu_test::bits(x.out.m[i][j]), zu_test::bits(expected)) << c.curve << " at " << i << "," << j;
      }
  }
  // Curve 2 gives a negative host its square's gain: the same change as its
  // magnitude would get.
  Matrix mt(2, 2), wn(2, 2), neg(2, 2);
  for (idx_t i = 0; i < 2; ++i)
    for (idx_t j = 0; j < 2; ++j) mt.m[i][j] = -3, wn.m[i][j] = 1;
  hushmark::add_dwt_sb_smooth(neg, wn, mt, 1, 4, 1, 0, 2);
  EXPECT_EQ(neg.m[0][0], -3 + 9);
}

TEST(AddDwtSbSmooth, LeavesTheHostWhereNothingIsMarked) {
  Material x(8, 8, 2);
  struct Case {
    int level, orientation, curve;
    double a, b;
  } cases[] = {
      {1, 1, 1, 0, 0},   // no gain at all
      {1, 0, 1, 5, 5},   // orientation of the introduction and closing screens
      {1, 7, 1, 5, 5},
      {1, 2, 0, 5, 5},   // unknown curves
      {1, 2, 4, 5, 5},
  };
  for (const Case &c : cases) {
    hushmark::add_dwt_sb_smooth(x.out, x.wn, x.mt, c.level, c.orientation, c.a, c.b, c.curve);
    for (idx_t i = 0; i < 8; ++i)
      for (idx_t j = 0; j < 8; ++j)
        ASSERT_EQ(zu_test::bits(x.out.m[i][j]), zu_test::bits(x.mt.m[i][j])) << c.orientation << "/" << c.curve;
  }
  // With a = 0 the floor b scales the noise alone, whatever the curve.
  for (int curve : {1, 2, 3}) {
    hushmark::add_dwt_sb_smooth(x.out, x.wn, x.mt, 1, 2, 0, 2, curve);
    EXPECT_EQ(x.out.m[5][6], (0 + 2.0) * x.wn.m[5][6] + x.mt.m[5][6]);
  }
}

TEST(SubbandMarker, EqualsTheLiteralMarkingForEveryCurveAndSubband) {
  Material x(37, 53, 3);
  Matrix literal(37, 53);
  // The pairs of SSE2 and the one-at-a-time form (where the vector unit is
  // capped off, or absent).
  for (zu::cpu::Level cap : {zu::cpu::Level::avx512, zu::cpu::Level::scalar}) {
    zu::cpu::limit(cap);
    for (int curve : {0, 1, 2, 3})
      for (int orientation : {0, 1, 2, 3, 4})
        for (int level : {0, 1, 2, 3}) {
          const auto marker = hushmark::SubbandMarker::make(x.wn, x.mt, level, orientation, curve);
          ASSERT_TRUE(marker);
          marker->fill(x.out);
          // Marked twice with other coefficients: nothing accumulates.
          for (double a : {7.0, 0.0125}) {
            marker->mark(x.out, a, a / 3);
            hushmark::add_dwt_sb_smooth(literal, x.wn, x.mt, level, orientation, a, a / 3, curve);
            for (idx_t i = 0; i < 37; ++i)
              for (idx_t j = 0; j < 53; ++j)
                ASSERT_EQ(zu_test::bits(x.out.m[i][j]), zu_test::bits(literal.m[i][j]))
                    << curve << "/" << orientation << "/" << level << " at " << i << "," << j << " up to "
                    << zu::cpu::name(cap);
          }
        }
  }
  zu::cpu::limit(zu::cpu::Level::avx512);
}

TEST(CreateNoise, DrawsNormalsRowByRowOverTheGivenSize) {
  Matrix z(3, 5);
  for (idx_t i = 0; i < 3; ++i)
    for (idx_t j = 0; j < 5; ++j) z.m[i][j] = 99;
  zu_seed(7);
  hushmark::create_noise(z, 4, 2);
  zu_seed(7);
  for (idx_t i = 0; i < 2; ++i)
    for (idx_t j = 0; j < 4; ++j) EXPECT_EQ(zu_test::bits(z.m[i][j]), zu_test::bits(zu_randn()));
  EXPECT_EQ(z.m[0][4], 99);
  EXPECT_EQ(z.m[2][0], 99);
}

}  // namespace
