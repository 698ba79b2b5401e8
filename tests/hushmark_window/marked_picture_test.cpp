// The picture the program saves on Enter, checked against the experiment's
// definition rather than for its mere existence: with negligible
// coefficients it is the unmarked picture, and with a strong floor
// coefficient the change it carries lies in the chosen subband of the
// luminance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "hushmark/marking.hpp"
#include "hushmark_window/hushmark_session.hpp"
#include "hushmark_window/session_pictures.hpp"

namespace hushmark_window {
namespace {

// Plays the keys on a playlist of the one picture and returns the picture
// saved for it (empty when there is none).
Pixels accept_with(Session &run, const std::string &picture, int nb_levels, int level, int orientation,
                   const std::vector<std::string> &keys) {
  const std::string numbers =
      std::to_string(nb_levels) + " " + std::to_string(level) + " " + std::to_string(orientation);
  run.write_playlist("1 1\n" + picture + " " + numbers + "\n");
  run.start({"playlist.txt"});
  EXPECT_TRUE(run.wait_for_introduction());
  EXPECT_TRUE(run.press(keys));
  int status = -1;
  EXPECT_TRUE(run.wait_for_exit(status));
  EXPECT_EQ(status, 0) << run.err();
  return load_bmp(saved_picture(run, level, orientation, picture));
}

// o, then Down and Left: both coefficients 1e-9. rose.bmp's marked subband
// holds coefficients up to about 100 and the transformed noise stays under
// about 6, so the luminance moves by less than 1e-7 (4e-8 measured), while
// every channel value of the unmarked picture lies within 0.17 of its byte:
// the saved picture is the file's own pixels, byte for byte.
TEST(MarkedPicture, TinyCoefficientsSaveTheUnmarkedPicture) {
  Session run;
  const Pixels saved = accept_with(run, "rose.bmp", 3, 2, 1,
                                   {"Return", "space", "o", "Down", "Left", "Return", "space", "Return"});
  EXPECT_TRUE(same_pixels(saved, load_bmp(run.path("rose.bmp"))));
}

// The squares' mean of the transform t over r.
double rms(mat t, const hushmark::Rect &r) {
  double sum = 0;
  for (idx_t i = r.row0; i < r.row1; ++i)
    for (idx_t j = r.col0; j < r.col1; ++j) sum += t[i][j] * t[i][j];
  return std::sqrt(sum / double((r.row1 - r.row0) * (r.col1 - r.col0)));
}

// Factor 9; Down three times makes acoef 2e-5 / 729 (the slope term is then
// below 1e-5 for this subband's coefficients), and after Space, Right six
// times makes bcoef 2e-5 * 9^6 = 10.63: noise of a fixed strength in subband
// (2, 1) of the 3-level transform. sky.bmp is mid-toned, so little of it
// clips, and its size (400 x 240, multiples of 8) makes the program's
// rectangles the transform's own quadrants at every level.
//
// The change of luminance the saved picture carries, transformed again,
// keeps its energy in that subband; the other detail subbands only see the
// truncation of every channel to a byte on both sides (each channel off by
// less than 1, so the luminance by well under 1) and what little clipping
// there is. Their rms must stay below a tenth of the marked subband's: the
// noise there has an rms of several units, the truncation's a fraction of
// one; the ratio measured is about 40 (see the property subband_rms_ratio).
TEST(MarkedPicture, StrongFloorPutsTheChangeInTheChosenSubband) {
  constexpr int kLevels = 3, kLevel = 2, kOrientation = 1;
  Session run;
  std::vector<std::string> keys = {"Return", "9", "Down", "Down", "Down", "space"};
  keys.insert(keys.end(), 6, "Right");
  keys.insert(keys.end(), {"Return", "space", "Return"});
  const Pixels saved = accept_with(run, "sky.bmp", kLevels, kLevel, kOrientation, keys);
  const Pixels unmarked = first_display(load_bmp(run.path("sky.bmp")));
  ASSERT_EQ(saved.width, unmarked.width);
  ASSERT_EQ(saved.height, unmarked.height);
  EXPECT_NE(text_of(run.path("stdout.txt")).find("acoef : 0.000000027435\nbcoef : 10.628820000000\n"),
            std::string::npos)
      << run.out();

  const Planes after = planes_of(saved), before = planes_of(unmarked);
  const Matrix change(mat_new(saved.height, saved.width));
  for (int i = 0; i < saved.height; ++i)
    for (int j = 0; j < saved.width; ++j) change.get()[i][j] = after.Y.get()[i][j] - before.Y.get()[i][j];
  const Matrix t(zu_dwt2D(change.get(), zu_wavelet_lifting_97, kLevels));

  const double marked = rms(t.get(), hushmark::subband_rect(saved.width, saved.height, kLevel, kOrientation));
  double loudest_other = 0;
  for (int level = 1; level <= kLevels; ++level)
    for (int orientation = 1; orientation <= 3; ++orientation) {
      if (level == kLevel && orientation == kOrientation) continue;
      const double other = rms(t.get(), hushmark::subband_rect(saved.width, saved.height, level, orientation));
      loudest_other = std::max(loudest_other, other);
      EXPECT_LT(10 * other, marked) << "subband (" << level << ", " << orientation << "): rms " << other
                                    << " against " << marked << " in the marked one";
    }
  RecordProperty("subband_rms_ratio", std::to_string(marked / loudest_other));
}

}  // namespace
}  // namespace hushmark_window
