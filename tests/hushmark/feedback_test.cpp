// Where the signs of the keys go for pictures of every size and place, held
// to the pixels counted one by one: the dot only where it misses the picture,
// the outline clipped to the screen and never on the picture; and when the
// outline ends, on a clock the test moves.
#include "hushmark/feedback.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

using hushmark::Box;
using hushmark::Flash;

namespace {

constexpr int kW = 1920, kH = 1080;

std::set<std::pair<int, int>> pixels_of(const std::vector<Box> &boxes) {
  std::set<std::pair<int, int>> p;
  for (const Box &b : boxes)
    for (int y = b.y; y < b.y + b.h; ++y)
      for (int x = b.x; x < b.x + b.w; ++x) EXPECT_TRUE(p.insert({x, y}).second) << "boxes overlap at " << x << ", " << y;
  return p;
}

int king_distance(const Box &a, int x, int y) {
  const int dx = std::max({a.x - x, 0, x - (a.x + a.w - 1)}), dy = std::max({a.y - y, 0, y - (a.y + a.h - 1)});
  return std::max(dx, dy);
}

TEST(Feedback, SignsMissThePictureWhereverItIs) {
  const Box pictures[] = {
      {810, 441, 301, 197},      // centred
      {0, 0, 301, 197},          // in the top-left corner: the outline loses two sides
      {0, 40, kW, 1000},         // as wide as the screen: top and bottom bars only; the dot below
      {0, 10, kW, 1060},         // the dot's rows are on it
      {1500, 700, 420, 380},     // in the bottom-right corner, on the dot
      {-100, -50, kW + 200, kH + 100},  // larger than the screen
  };
  for (const Box &picture : pictures) {
    SCOPED_TRACE(testing::Message() << picture.x << ", " << picture.y << ", " << picture.w << " x " << picture.h);
    std::set<std::pair<int, int>> ring, disc;
    bool disc_on_picture = false;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const int d = king_distance(picture, x, y);
        if (d == 4 || d == 5) ring.insert({x, y});
        const int dx = x - (kW - 17), dy = y - (kH - 17);
        if (4 * (dx * dx + dy * dy) <= 81) {
          disc.insert({x, y});
          disc_on_picture |= d == 0;
        }
      }
    EXPECT_EQ(pixels_of(hushmark::refusal_outline(kW, kH, picture)), ring);
    EXPECT_EQ(disc.size(), 69u);
    EXPECT_EQ(pixels_of(hushmark::unlock_sign(kW, kH, picture)), disc_on_picture ? decltype(disc){} : disc);
  }
}

TEST(Feedback, TheOutlineEndsOnTime) {
  Flash flash;
  EXPECT_EQ(flash.wait_ms(0), -1);
  flash.start(1000, 250);
  EXPECT_TRUE(flash.on());
  EXPECT_EQ(flash.wait_ms(1000), 250);
  EXPECT_EQ(flash.wait_ms(1249), 1);
  EXPECT_EQ(flash.wait_ms(1250), 0);
  EXPECT_EQ(flash.wait_ms(5000), 0);  // late: due at once
  flash.stop();
  EXPECT_EQ(flash.wait_ms(1100), -1);
  flash.start(4294967200u, 250);  // SDL's clock wraps after 49 days
  EXPECT_EQ(flash.wait_ms(4294967295u), 155);
  EXPECT_EQ(flash.wait_ms(154), 0);
}

}  // namespace
