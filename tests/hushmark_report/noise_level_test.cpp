// The noise amplitude of a pair of coefficients: the three sums per picture
// and subband must give what marking the picture with that pair and
// measuring the change gives, for every curve and orientation.
#include "hushmark-report/noise_level.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "zu/mat_storage.h"

using namespace hushmark_report;

namespace {

// An odd-sized picture with detail at every scale, in studio-range grey.
mat test_picture(idx_t w, idx_t h) {
  mat Y = mat_new(h, w);
  for (idx_t i = 0; i < h; ++i)
    for (idx_t j = 0; j < w; ++j) Y[i][j] = 16 + 219 * (0.5 + 0.4 * std::sin(0.3 * i * j / (1.0 + i)) * std::cos(0.05 * j));
  return Y;
}

// The root-mean-square difference between two pictures.
double rms_difference(mat a, mat b) {
  double s = 0;
  for (idx_t i = 0; i < mat_height(a); ++i)
    for (idx_t j = 0; j < mat_width(a); ++j) s += (a[i][j] - b[i][j]) * (a[i][j] - b[i][j]);
  return std::sqrt(s / double(mat_height(a) * mat_width(a)));
}

// The sums are the mean over the draws of what marking the picture with
// each draw and measuring the change gives.
TEST(NoiseLevel, SumsGiveTheAmplitudeOfTheMarkedPictures) {
  mat Y = test_picture(45, 31);
  const struct {
    double a, b;
  } pairs[] = {{0.01, 0}, {0, 3}, {0.02, 1.5}, {2e-9, 2e-9}};
  for (int curve = 1; curve <= 3; ++curve)
    for (int level = 1; level <= 3; ++level)
      for (int orientation = 1; orientation <= 4; ++orientation)
        for (const int levels : {level, 3}) {
          const NoiseEnergy e = noise_energy(Y, levels, level, orientation, curve);
          ASSERT_TRUE(e.measured);
          mat plain = marked_luminance(Y, levels, level, orientation, curve, 0, 0, 0);
          for (const auto &p : pairs) {
            SCOPED_TRACE("curve " + std::to_string(curve) + ", " + std::to_string(levels) + " levels, level " +
                         std::to_string(level) + ", orientation " + std::to_string(orientation) + ", a " +
                         std::to_string(p.a) + ", b " + std::to_string(p.b));
            double square = 0;
            for (int draw = 0; draw < kNoiseDraws; ++draw) {
              mat marked = marked_luminance(Y, levels, level, orientation, curve, p.a, p.b, draw);
              square += std::pow(rms_difference(marked, plain), 2) / kNoiseDraws;
              mat_delete(marked);
            }
            EXPECT_GT(square, 0);
            EXPECT_NEAR(e.rms(p.a, p.b), std::sqrt(square), 1e-9 * std::sqrt(square) + 1e-12);
          }
          mat_delete(plain);
        }
  mat_delete(Y);
}

// The 9/7 transform is nearly orthonormal, so noise of standard deviation b
// on the N coefficients of a subband spreads over the P pixels with an
// amplitude near b * sqrt(N / P): grey levels, whatever the picture.
TEST(NoiseLevel, FloorAloneIsNearItsShareOfThePicture) {
  mat Y = test_picture(256, 256);
  const struct {
    int level, orientation;
    double share;  // N / P
  } cases[] = {{1, 1, 1.0 / 4}, {1, 2, 1.0 / 4}, {2, 3, 1.0 / 16}, {2, 4, 1.0 / 16}};
  for (const auto &c : cases) {
    const double expected = 5 * std::sqrt(c.share);
    EXPECT_NEAR(noise_energy(Y, c.level, c.level, c.orientation, 1).rms(0, 5), expected, 0.1 * expected)
        << c.level << "," << c.orientation;
  }
  mat_delete(Y);
}

TEST(NoiseLevel, WhatIsNotMeasured) {
  mat Y = test_picture(20, 10);
  EXPECT_TRUE(std::isnan(noise_energy(Y, kMaxMeasuredLevel + 1, 1, 1, 1).rms(1, 1)));
  EXPECT_TRUE(std::isnan(noise_energy(Y, 1, -1, 1, 1).rms(1, 1)));
  EXPECT_TRUE(std::isnan(noise_energy(Y, 2, 3, 1, 1).rms(1, 1)));  // a level the transform does not have
  EXPECT_EQ(marked_luminance(Y, 1, -1, 1, 1, 1, 1, 0), nullptr);
  EXPECT_EQ(marked_luminance(Y, 2, 3, 1, 1, 1, 1, 0), nullptr);
  EXPECT_EQ(marked_luminance(Y, 1, 1, 1, 1, 1, 1, kNoiseDraws), nullptr);
  // Nothing marked: no orientation, or a curve hushmark does not know.
  EXPECT_EQ(noise_energy(Y, 1, 1, 0, 1).rms(1, 1), 0);
  EXPECT_EQ(noise_energy(Y, 1, 1, 1, 7).rms(1, 1), 0);
  // A level past the picture's size still has its (tiny) subband.
  EXPECT_TRUE(noise_energy(Y, kMaxMeasuredLevel, kMaxMeasuredLevel, 4, 1).measured);
  mat_delete(Y);
}

}  // namespace
