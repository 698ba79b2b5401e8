// The sequence of screens the driver shows: made from playlists as the
// reader leaves them, with each screen's kind, picture and subband.
#include "hushmark/screens.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "hushmark/text_stream.hpp"

using hushmark::Action;
using hushmark::Key;
using hushmark::KeyState;
using hushmark::Playlist;
using hushmark::ScreenKind;
using hushmark::screen_sequence;
using hushmark::ScreenStep;

namespace {

Playlist parsed(const std::string &text) {
  Playlist playlist;
  std::string problem;
  std::FILE *in = hushmark_test::text_stream(text);
  std::FILE *console = std::fopen("/dev/null", "w");
  EXPECT_TRUE(hushmark::read_playlist(in, console, playlist, problem)) << problem;
  std::fclose(console);
  std::fclose(in);
  return playlist;
}

void expect_plain(const ScreenStep &s, ScreenKind kind, const char *picture) {
  EXPECT_EQ(s.kind, kind);
  EXPECT_EQ(s.picture, picture);
  EXPECT_FALSE(s.is_image());
  EXPECT_EQ(s.entry.name, "");
  EXPECT_EQ(s.entry.nb_levels, 0);
  EXPECT_EQ(s.entry.level, 0);
  EXPECT_EQ(s.entry.orientation, 0);
}

TEST(ScreenSequence, FramesThePlaylistsImagesInOrder) {
  const auto screens = screen_sequence(parsed("2 3\n"
                                              "pics/a.bmp 4 1 2\n"
                                              "b.png 3 3 4\n"
                                              "intro.bmp 2 2 1\n"));
  ASSERT_EQ(screens.size(), 5u);
  expect_plain(screens.front(), ScreenKind::introduction, "intro.bmp");
  expect_plain(screens.back(), ScreenKind::closing, "thanks.bmp");
  struct Expected {
    const char *name;
    int nb_levels, level, orientation;
  };
  // An image that happens to be called intro.bmp is still an image screen:
  // the kind comes from the place in the sequence, not the file's name.
  const Expected images[] = {{"pics/a.bmp", 4, 1, 2}, {"b.png", 3, 3, 4}, {"intro.bmp", 2, 2, 1}};
  for (std::size_t i = 0; i < 3; ++i) {
    const ScreenStep &s = screens[i + 1];
    SCOPED_TRACE(images[i].name);
    EXPECT_EQ(s.kind, ScreenKind::image);
    EXPECT_TRUE(s.is_image());
    EXPECT_EQ(s.picture, images[i].name);
    EXPECT_EQ(s.entry.name, images[i].name);
    EXPECT_EQ(s.entry.nb_levels, images[i].nb_levels);
    EXPECT_EQ(s.entry.level, images[i].level);
    EXPECT_EQ(s.entry.orientation, images[i].orientation);
  }
}

TEST(ScreenSequence, EmptyAndFullPlaylistsKeepTheirFrame) {
  for (int count : {0, 1, hushmark::kMaxImages}) {
    SCOPED_TRACE(count);
    std::string text = "1 " + std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i) text += "p" + std::to_string(i) + ".bmp 3 1 1\n";
    const auto screens = screen_sequence(parsed(text));
    ASSERT_EQ(screens.size(), std::size_t(count) + 2);
    expect_plain(screens.front(), ScreenKind::introduction, "intro.bmp");
    expect_plain(screens.back(), ScreenKind::closing, "thanks.bmp");
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(screens[i + 1].kind, ScreenKind::image);
      EXPECT_EQ(screens[i + 1].picture, "p" + std::to_string(i) + ".bmp");
    }
  }
}

// A shuffled order puts the playlist's entries in its order, each screen
// knowing its place in the playlist.
TEST(ScreenSequence, PicturesInTheOrderGiven) {
  const auto screens = screen_sequence(parsed("1 3\na.bmp 3 1 1\nb.bmp 3 2 2\nc.bmp 2 1 3\n"), {3, 1, 2});
  ASSERT_EQ(screens.size(), 5u);
  expect_plain(screens.front(), ScreenKind::introduction, "intro.bmp");
  expect_plain(screens.back(), ScreenKind::closing, "thanks.bmp");
  const struct {
    const char *name;
    int place, level;
  } shown[] = {{"c.bmp", 3, 1}, {"a.bmp", 1, 1}, {"b.bmp", 2, 2}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(screens[k + 1].picture, shown[k].name);
    EXPECT_EQ(screens[k + 1].entry_number, shown[k].place);
    EXPECT_EQ(screens[k + 1].entry.level, shown[k].level);
  }
  EXPECT_EQ(screen_sequence(parsed("1 2\na.bmp 3 1 1\nb.bmp 3 2 2\n"))[2].entry_number, 2);
}

// The kind each screen carries decides what Enter does at once: only the
// introduction ends on the first Enter; every other screen waits for Space.
TEST(ScreenSequence, KindsDriveTheFirstEnter) {
  for (const ScreenStep &s : screen_sequence(parsed("1 2\na.bmp 3 1 1\nb.bmp 3 2 2\n"))) {
    SCOPED_TRACE(s.picture);
    KeyState keys(s.kind);
    const Action first = keys.press(Key::enter);
    EXPECT_EQ(first, s.kind == ScreenKind::introduction ? Action::end_screen : Action::none);
    EXPECT_EQ(keys.done, s.kind == ScreenKind::introduction);
  }
}

}  // namespace
