// The playlist reader: the console lines it prints while reading, and every
// way a playlist can be wrong, each refused with the field it concerns.
#include "hushmark/playlist.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/captured_text.hpp"

using ::testing::HasSubstr;

namespace {

struct Read {
  bool ok;
  hushmark::Playlist playlist;
  std::string problem, console;
};

// Runs the reader over an in-memory stream and gathers its result, playlist, problem text and
// console output in one value. The lambda sets ok, so the capture has to run before the return.
Read read(const std::string &text) {
  Read r;
  // An empty buffer is not portable with fmemopen, which may refuse a size of 0, so /dev/null
  // stands for the empty playlist. The const_cast is harmless because mode "r" only reads.
  std::FILE *in = text.empty() ? std::fopen("/dev/null", "r")
                               : fmemopen(const_cast<char *>(text.data()), text.size(), "r");
  r.console = zu_test::captured(
      [&](std::FILE *console) { r.ok = hushmark::read_playlist(in, console, r.playlist, r.problem); });
  std::fclose(in);
  return r;
}

TEST(Playlist, ReadsEveryFieldAndEchoesItOnTheConsole) {
  // Newlines, spaces and a tab separate the fields here, yet the expected console puts each image
  // field on its own line.
  Read r = read("2\n3\nlena.bmp\n4\n2\n1\nimages/boats.bmp 4 3 2\tbarb.bmp\n5\n1\n3\n");
  ASSERT_TRUE(r.ok) << r.problem;
  EXPECT_EQ(r.playlist.curve, 2);
  ASSERT_EQ(r.playlist.images.size(), 3u);
  EXPECT_EQ(r.playlist.images[1].name, "images/boats.bmp");
  EXPECT_EQ(r.playlist.images[1].nb_levels, 4);
  EXPECT_EQ(r.playlist.images[1].level, 3);
  EXPECT_EQ(r.playlist.images[1].orientation, 2);
  EXPECT_EQ(r.playlist.images[2].orientation, 3);
  EXPECT_EQ(r.console,
            "curve: 2 (1: linear, 2: ^2, 3: sqrt\n3  images\n"
            "lena.bmp\n4\n2\n1\nimages/boats.bmp\n4\n3\n2\nbarb.bmp\n5\n1\n3\n");
}

TEST(Playlist, LimitsAreInclusive) {
  std::string text = "1 48";
  // Each name is exactly 255 characters, the longest accepted. The numbers -1, 0 and 7 must pass
  // too: the reader checks that they are whole, not that they make sense as levels or an
  // orientation.
  for (int k = 0; k < 48; ++k) text += " " + std::string(255, 'a' + k % 26) + " -1 0 7";
  Read r = read(text + " trailing words are ignored");
  ASSERT_TRUE(r.ok) << r.problem;
  EXPECT_EQ(r.playlist.images.size(), 48u);
  EXPECT_EQ(r.playlist.images[47].name.size(), 255u);
  EXPECT_EQ(r.playlist.images[47].nb_levels, -1);

  Read none = read("3 0");
  ASSERT_TRUE(none.ok);
  EXPECT_TRUE(none.playlist.images.empty());
  EXPECT_EQ(none.console, "curve: 3 (1: linear, 2: ^2, 3: sqrt\n0  images\n");
}

TEST(Playlist, RefusesWhatItCannotHold) {
  const std::string long_name(256, 'x');
  // 99999999999 does not fit a 32-bit int, so it is expected to be refused as not a whole number,
  // while 49 is read and then found out of range.
  struct Case {
    std::string text, problem;
  } cases[] = {
      {"", "the curve (first field) is missing"},
      {"linear 1", "the curve (first field) is \"linear\", not a whole number"},
      {"1", "the number of images (second field) is missing"},
      {"1 2.5", "the number of images (second field) is \"2.5\", not a whole number"},
      {"1 -1", "the number of images is -1, outside 0 to 48"},
      {"1 49", "the number of images is 49, outside 0 to 48"},
      {"1 99999999999", "the number of images (second field) is \"99999999999\", not a whole number"},
      {"1 1", "image 1: the file name is missing"},
      {"1 1 a.bmp 4 2", "image 1: the subband orientation is missing"},
      {"1 2 a.bmp 4 2 1 b.bmp x 1 1", "image 2: the number of levels is \"x\", not a whole number"},
      {"1 1 a.bmp 4 2 1x", "image 1: the subband orientation is \"1x\", not a whole number"},
      {"1 1 " + long_name + " 4 2 1", "image 1: the file name \"" + long_name.substr(0, 40) +
                                          "...\" is longer than 255 characters"},
  };
  for (const Case &c : cases) {
    Read r = read(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_THAT(r.problem, HasSubstr(c.problem)) << c.text;
    // In the "b.bmp x" case the first image is complete and the second fails, so one entry may
    // remain but the half-read one must not be added.
    EXPECT_LE(r.playlist.images.size(), 1u) << c.text;
  }
}

}  // namespace
