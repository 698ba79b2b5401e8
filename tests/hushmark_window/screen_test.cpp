// What the observer sees: screenshots of the root window while a picture is
// up. The picture sits at its centred place with integer halves (rose.bmp is
// 301 x 197, so both halves round down), exactly as first drawn, and the rest
// of the screen is the background grey 128.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hushmark_window/hushmark_session.hpp"

namespace hushmark_window {
namespace {

constexpr std::uint8_t kGrey = 128;

// Every pixel outside the w x h rectangle at `at` is grey; otherwise how many
// are not and the rectangle that holds them.
::testing::AssertionResult grey_around(const Pixels &screen, Place at, int w, int h) {
  long other = 0;
  int left = screen.width, top = screen.height, right = -1, bottom = -1;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) {
      if (x >= at.x && x < at.x + w && y >= at.y && y < at.y + h) continue;
      const std::uint8_t *p = screen.at(x, y);
      if (p[0] == kGrey && p[1] == kGrey && p[2] == kGrey) continue;
      ++other;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  if (other == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << other << " pixels around the picture are not grey, within columns "
                                       << left << " to " << right << " and rows " << top << " to " << bottom;
}

// The first picture of the playlist, shown as the screen after the
// introduction.
::testing::AssertionResult shows_alone_on_grey(Session &run, const std::string &picture) {
  Pixels screen;
  if (auto shown = run.wait_for_picture(picture, &screen); !shown) return shown;
  const Pixels expected = first_display(load_bmp(run.path(picture)));
  const Place at = centred(expected.width, expected.height);
  if (auto same = same_pixels(crop(screen, at.x, at.y, expected.width, expected.height), expected); !same)
    return same;
  return grey_around(screen, at, expected.width, expected.height);
}

TEST(Screen, PictureCentredOnGrey) {
  Session run;
  // A first picture larger than the introduction: accepting it must fade its
  // whole area to grey before the next one is drawn.
  const Pixels frame = pattern(760, 420);
  ASSERT_TRUE(save_bmp(frame, run.path("frame.bmp")));
  run.write_playlist("1 2\nframe.bmp 1 1 1\nrose.bmp 3 2 1\n");
  run.start({"playlist.txt"});
  ASSERT_TRUE(run.wait_for_introduction());
  ASSERT_TRUE(run.press({"Return", "space", "Return"}));
  EXPECT_TRUE(shows_alone_on_grey(run, "rose.bmp"));
  ASSERT_TRUE(run.press({"Escape"}));
  int status = -1;
  ASSERT_TRUE(run.wait_for_exit(status));
  EXPECT_EQ(status, 0);
}

// The introduction (700 x 360) is larger than every sample picture, so the
// first picture only sits on grey because the introduction is cleared when
// Enter ends it.
TEST(Screen, FirstPictureWithoutTheIntroductionAroundIt) {
  Session run;
  run.write_playlist("1 1\nrose.bmp 3 2 1\n");
  run.start({"playlist.txt"});
  ASSERT_TRUE(run.wait_for_introduction());
  ASSERT_TRUE(run.press({"Return"}));
  EXPECT_TRUE(shows_alone_on_grey(run, "rose.bmp"));
  ASSERT_TRUE(run.press({"Escape"}));
  int status = -1;
  ASSERT_TRUE(run.wait_for_exit(status));
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace hushmark_window
