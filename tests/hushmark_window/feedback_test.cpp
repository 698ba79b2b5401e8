// The signs of the keys, in screenshots of the real program: after Space a
// dot of 69 pixels in grey 160 centred 16 pixels in from the bottom-right
// corner; after a refused Enter an outline in grey 96, two pixels wide,
// three pixels out from the picture, gone at the next key or after its time;
// neither on the next picture, neither touching a pixel of the picture, and
// neither shown where the picture leaves no room.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hushmark_window/hushmark_session.hpp"
#include "hushmark_window/recorded_session.hpp"

namespace hushmark_window {
namespace {

constexpr std::uint8_t kGrey = 128, kDotGrey = 160, kOutlineGrey = 96;

struct Area {
  int x, y, w, h;
};

// How many pixels lie between (x, y) and the area, counted as a king moves
// (0 inside it).
int distance(const Area &a, int x, int y) {
  const int dx = std::max({a.x - x, 0, x - (a.x + a.w - 1)}), dy = std::max({a.y - y, 0, y - (a.y + a.h - 1)});
  return std::max(dx, dy);
}

bool on_dot(int x, int y) {
  const int dx = x - (kScreenWidth - 17), dy = y - (kScreenHeight - 17);
  return 4 * (dx * dx + dy * dy) <= 81;  // within 4.5 pixels of the centre
}

// What the screen must show outside the picture: the background grey, the
// dot where it is, the outline where it is.
::testing::AssertionResult shows_signs(const Pixels &screen, const Area &picture, bool dot, bool outline) {
  long wrong = 0, dots = 0, outlines = 0;
  int first_x = -1, first_y = -1;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) {
      const int d = distance(picture, x, y);
      if (d == 0) continue;
      std::uint8_t expected = kGrey;
      if (outline && (d == 4 || d == 5)) {
        expected = kOutlineGrey, ++outlines;
      } else if (dot && on_dot(x, y)) {
        expected = kDotGrey, ++dots;
      }
      const std::uint8_t *p = screen.at(x, y);
      if ((p[0] != expected || p[1] != expected || p[2] != expected) && wrong++ == 0) first_x = x, first_y = y;
    }
  if (dot && dots != 69) return ::testing::AssertionFailure() << "the dot has " << dots << " pixels";
  if (wrong == 0) return ::testing::AssertionSuccess();
  const std::uint8_t *p = screen.at(first_x, first_y);
  return ::testing::AssertionFailure() << wrong << " pixels outside the picture are not as they should be, the first ("
                                       << first_x << ", " << first_y << ") is " << int(p[0]) << ", " << int(p[1])
                                       << ", " << int(p[2]) << " (outline " << outlines << " pixels)";
}

// Waits until the program has taken `count` keys: it writes a key's line in
// the record once the key's signs and picture are on the screen.
::testing::AssertionResult taken(const Session &run, std::size_t count) {
  const auto deadline = Clock::now() + kStartTimeout;
  while (events_named(record_of(run), "key").size() < count && Clock::now() < deadline)
    std::this_thread::sleep_for(kPollInterval);
  const std::size_t got = events_named(record_of(run), "key").size();
  if (got == count) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " keys in the record, not " << count;
}

// The screen shows the picture as first drawn and these signs around it.
::testing::AssertionResult shows(Session &run, const std::string &name, bool dot, bool outline) {
  const Pixels picture = first_display(load_bmp(run.path(name)));
  const Place at = centred(picture.width, picture.height);
  const Pixels screen = grab_screen(run.path("shot.png"));
  if (screen.width != kScreenWidth) return ::testing::AssertionFailure() << "no screenshot";
  if (auto same = same_pixels(crop(screen, at.x, at.y, picture.width, picture.height), picture); !same) return same;
  return shows_signs(screen, {at.x, at.y, picture.width, picture.height}, dot, outline);
}

TEST(Feedback, SignsAroundThePictureNeverOnIt) {
  Session run;
  run.write_playlist("1 2\nrose.bmp 3 1 2\nsky.bmp 4 1 3\n");
  run.start({"--refused-flash", "60000", "playlist.txt"});
  ASSERT_TRUE(run.wait_for_introduction());
  ASSERT_TRUE(press_as_person({"Return"}));
  ASSERT_TRUE(run.wait_for_picture("rose.bmp"));
  EXPECT_TRUE(shows(run, "rose.bmp", false, false));
  ASSERT_TRUE(press_as_person({"Return"}));  // before Space: refused
  ASSERT_TRUE(taken(run, 2));
  EXPECT_TRUE(shows(run, "rose.bmp", false, true));
  ASSERT_TRUE(press_as_person({"space"}));  // the next key ends the outline
  ASSERT_TRUE(taken(run, 3));
  EXPECT_TRUE(shows(run, "rose.bmp", true, false));
  // After o: refused again, and the dot stays. The picture is marked with
  // 2e-9, too little to change a byte.
  ASSERT_TRUE(press_as_person({"o", "Return"}));
  ASSERT_TRUE(taken(run, 5));
  EXPECT_TRUE(shows(run, "rose.bmp", true, true));
  ASSERT_TRUE(press_as_person({"Up", "Right", "Return"}));  // accepted
  ASSERT_TRUE(run.wait_for_picture("sky.bmp"));
  EXPECT_TRUE(shows(run, "sky.bmp", false, false)) << "nothing left of the first picture's signs";
  ASSERT_TRUE(press_as_person({"Escape"}));
  int status = -1;
  ASSERT_TRUE(run.wait_for_exit(status));
  EXPECT_EQ(status, 0);
}

// Without another key the outline goes after its time (250 ms by default):
// the record's line of the refusal is written once the outline is drawn.
TEST(Feedback, TheOutlineGoesByItself) {
  Session run;
  run.write_playlist("1 1\nrose.bmp 3 1 2\n");
  run.start({"playlist.txt"});
  ASSERT_TRUE(run.wait_for_introduction());
  ASSERT_TRUE(press_as_person({"Return"}));
  ASSERT_TRUE(run.wait_for_picture("rose.bmp"));
  ASSERT_TRUE(press_as_person({"Return"}));
  ASSERT_TRUE(taken(run, 2));
  EXPECT_EQ(events_named(record_of(run), "key")[1].text("effect"), "refuse");
  EXPECT_EQ(record_of(run).events[0].number("refused_flash_ms"), 250);
  // No key comes; a screen that still shows the outline is looked at again.
  const auto deadline = Clock::now() + kStartTimeout;
  while (!shows(run, "rose.bmp", false, false) && Clock::now() < deadline) std::this_thread::sleep_for(kPollInterval);
  EXPECT_TRUE(shows(run, "rose.bmp", false, false));
  ASSERT_TRUE(press_as_person({"Escape"}));
  int status = -1;
  ASSERT_TRUE(run.wait_for_exit(status));
}

// A picture as large as the screen leaves no room outside it: no sign is
// shown, and every pixel of the screen stays the picture's.
TEST(Feedback, NoSignWhereThereIsNoRoom) {
  Session run;
  ASSERT_TRUE(save_bmp(pattern(kScreenWidth, kScreenHeight), run.path("full.bmp")));
  run.write_playlist("1 1\nfull.bmp 2 1 1\n");
  run.start({"--refused-flash", "60000", "playlist.txt"});
  ASSERT_TRUE(run.wait_for_introduction());
  ASSERT_TRUE(press_as_person({"Return"}));
  ASSERT_TRUE(run.wait_for_picture("full.bmp"));
  ASSERT_TRUE(press_as_person({"Return", "space"}));
  ASSERT_TRUE(taken(run, 3));
  EXPECT_TRUE(same_pixels(grab_screen(run.path("shot.png")), first_display(load_bmp(run.path("full.bmp")))));
  ASSERT_TRUE(press_as_person({"Escape"}));
  int status = -1;
  ASSERT_TRUE(run.wait_for_exit(status));
}

}  // namespace
}  // namespace hushmark_window
