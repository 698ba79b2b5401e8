// Noise in a subband of a picture of odd size, seen in the picture the
// program saves: it must stay in that band of the transform. On a 333 x 517
// picture the finest level keeps 259 low-pass rows; marking the bottom-left
// band (level 1, orientation 3) from row 258 instead would put the noise
// into a row of the coarser low-pass block too, which shows as a band of
// strong noise along the picture's bottom edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "hushmark_window/hushmark_session.hpp"
#include "hushmark_window/session_pictures.hpp"

namespace hushmark_window {
namespace {

// The squares' mean of t over rows [r0, r1) and columns [c0, c1).
double rms(mat t, int r0, int r1, int c0, int c1) {
  double sum = 0;
  for (int i = r0; i < r1; ++i)
    for (int j = c0; j < c1; ++j) sum += t[i][j] * t[i][j];
  return std::sqrt(sum / double((r1 - r0) * (c1 - c0)));
}

// The slope coefficient makes noise in proportion to each host coefficient:
// strong in the low-pass block (coefficients of some 240 on this mid-toned
// picture) and moderate in the band, where the picture's row-to-row stripes
// give coefficients of some 20. Noise wrongly put into the low-pass row
// next to the band is then some ten times stronger than the band's own; the
// band's own is some ten times what rounding to bytes leaves. (The noise is
// drawn afresh on every run, so the bounds hold with a wide margin.)
TEST(OddSizeMarking, TheNoiseStaysInTheBand) {
  constexpr int kWidth = 333, kHeight = 517, kLowRows = 259, kLowColumns = 167;
  Session run;
  Pixels picture(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double v = 120 + 30 * std::sin(x / 23.0) + 25 * std::cos(y / 17.0) + (y % 2 ? 8 : -8);
      std::uint8_t *p = picture.at(x, y);
      p[0] = std::uint8_t(v + 10), p[1] = std::uint8_t(v), p[2] = std::uint8_t(v - 10);
    }
  ASSERT_TRUE(save_bmp(picture, run.path("odd.bmp")));
  run.write_playlist("1 1\nodd.bmp 1 1 3\n");
  run.start({"playlist.txt"});
  ASSERT_TRUE(run.wait_for_introduction());
  // Factor 9: acoef 2e-5 * 9^5 = 1.18, bcoef 2e-5 / 9^3 (no floor to speak of).
  const std::vector<std::string> keys = {"Return", "9",    "Up",   "Up",   "Up",     "Up",    "Up",
                                         "space",  "Left", "Left", "Left", "Return", "space", "Return"};
  ASSERT_TRUE(run.press(keys));
  int status = -1;
  ASSERT_TRUE(run.wait_for_exit(status));
  ASSERT_EQ(status, 0) << run.err();
  const Pixels saved = load_bmp(saved_picture(run, 1, 3, "odd.bmp"));
  ASSERT_EQ(saved.width, kWidth);
  ASSERT_EQ(saved.height, kHeight);

  const Planes after = planes_of(saved), before = planes_of(first_display(picture));
  const Matrix change(mat_new(kHeight, kWidth));
  for (int i = 0; i < kHeight; ++i)
    for (int j = 0; j < kWidth; ++j) change.get()[i][j] = after.Y.get()[i][j] - before.Y.get()[i][j];

  // In the transform of the change the band holds the noise; the last row
  // of the low-pass block, which the band borders, only what rounding to
  // bytes leaves.
  const Matrix t(zu_dwt2D(change.get(), zu_wavelet_lifting_97, 1));
  const double band = rms(t.get(), kLowRows, kHeight, 0, kLowColumns);
  const double border = rms(t.get(), kLowRows - 1, kLowRows, 0, kLowColumns);
  EXPECT_GT(band, 1) << "the band is hardly marked";
  EXPECT_LT(border, band / 2) << "last low-pass row " << border << ", band " << band;

  // On the picture itself the bottom row carries no more noise than the
  // others.
  std::vector<double> rows;
  for (int i = 0; i < kHeight; ++i) rows.push_back(rms(change.get(), i, i + 1, 0, kWidth));
  std::vector<double> sorted = rows;
  std::nth_element(sorted.begin(), sorted.begin() + kHeight / 2, sorted.end());
  const double median = sorted[kHeight / 2];
  EXPECT_LT(rows.back(), 2 * median) << "the bottom row's noise against the median row's";
  RecordProperty("band_rms", std::to_string(band));
  RecordProperty("border_rms", std::to_string(border));
  RecordProperty("bottom_row_rms", std::to_string(rows.back()));
  RecordProperty("median_row_rms", std::to_string(median));
}

}  // namespace
}  // namespace hushmark_window
