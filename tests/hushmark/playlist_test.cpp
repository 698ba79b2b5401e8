// The playlist reader: the console lines it prints while reading, and every
// way a playlist can be wrong, each refused with the field it concerns and
// its line; and the subbands a picture of a given size has.
#include "hushmark/playlist.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "hushmark/text_stream.hpp"
#include "support/captured_text.hpp"
#include "zu/mat_storage.h"
#include "zu/wavelet2D.h"

using ::testing::StartsWith;

namespace {

struct Read {
  bool ok;
  hushmark::Playlist playlist;
  std::string problem, console;
};

Read read(const std::string &text) {
  Read r;
  std::FILE *in = hushmark_test::text_stream(text);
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
  // 26 levels: the 64-megapixel line 64 000 000 x 1 halves to one sample
  // after 26 (2^26 = 67 108 864), no sooner.
  std::string text = "3 48";
  for (int k = 0; k < 48; ++k) text += " " + std::string(255, 'a' + k % 26) + (k % 2 ? " 26 26 4" : " 1 1 1");
  Read r = read(text + " trailing words are ignored");
  ASSERT_TRUE(r.ok) << r.problem;
  EXPECT_EQ(r.playlist.images.size(), 48u);
  EXPECT_EQ(r.playlist.images[47].name.size(), 255u);
  EXPECT_EQ(r.playlist.images[47].nb_levels, 26);
  EXPECT_EQ(r.playlist.images[47].level, 26);
  EXPECT_EQ(r.playlist.images[47].orientation, 4);
  EXPECT_EQ(r.playlist.images[46].orientation, 1);

  Read none = read("1 0");
  ASSERT_TRUE(none.ok);
  EXPECT_TRUE(none.playlist.images.empty());
  EXPECT_EQ(none.console, "curve: 1 (1: linear, 2: ^2, 3: sqrt\n0  images\n");
}

// Each problem names the line of its field: "LINE: what is wrong".
TEST(Playlist, RefusesWhatItCannotHoldOnTheFieldsLine) {
  const std::string long_name(256, 'x');
  struct Case {
    std::string text, problem;
  } cases[] = {
      {"", "1: the curve (first field) is missing"},
      {"linear 1", "1: the curve (first field) is \"linear\", not a whole number"},
      {"\n\n1", "3: the number of images (second field) is missing"},
      {"1 2.5", "1: the number of images (second field) is \"2.5\", not a whole number"},
      {"1\n-1", "2: the number of images is -1, outside 0 to 48"},
      {"1 49", "1: the number of images is 49, outside 0 to 48"},
      {"1 99999999999", "1: the number of images (second field) is \"99999999999\", not a whole number"},
      {"1 1\n", "1: image 1: the file name is missing"},
      {"1 1 a.bmp 4 2", "1: image 1: the subband orientation is missing"},
      {"1 2\na.bmp 4 2 1\nb.bmp x 1 1", "3: image 2: the number of levels is \"x\", not a whole number"},
      {"1 1 a.bmp 4 2 1x", "1: image 1: the subband orientation is \"1x\", not a whole number"},
      {"1 1 " + long_name + " 4 2 1", "1: image 1: the file name \"" + long_name.substr(0, 40) +
                                          "...\" is longer than 255 characters"},
      // Subbands that do not exist.
      {"0 0", "1: the curve (first field) is 0, outside 1 to 3 (1 linear, 2 square, 3 square root)"},
      {"99 0", "1: the curve (first field) is 99, outside 1 to 3"},
      {"4 0", "1: the curve (first field) is 4, outside 1 to 3"},
      {"1\n1\na.bmp\n0\n1\n1\n", "4: image 1: the number of levels is 0, outside 1 to 26"},
      {"1\n1\na.bmp\n-5\n1\n1\n", "4: image 1: the number of levels is -5, outside 1 to 26"},
      {"1\n1\na.bmp\n27\n1\n1\n", "4: image 1: the number of levels is 27, outside 1 to 26"},
      {"1\n1\na.bmp\n2147483647\n1\n1\n", "4: image 1: the number of levels is 2147483647, outside 1 to 26"},
      {"1\n1\na.bmp\n4\n2147483647\n1\n", "5: image 1: the subband level is 2147483647, outside 1 to 4 (1 to the "
                                          "number of levels)"},
      {"1\n1\na.bmp\n4\n-5\n1\n", "5: image 1: the subband level is -5, outside 1 to 4"},
      {"1\n1\na.bmp\n4\n0\n1\n", "5: image 1: the subband level is 0, outside 1 to 4"},
      {"1\n1\na.bmp\n4\n5\n1\n", "5: image 1: the subband level is 5, outside 1 to 4"},
      {"1\n1\na.bmp\n4\n2\n7\n", "6: image 1: the subband orientation is 7, outside 1 to 4"},
      {"1\n1\na.bmp\n4\n2\n0\n", "6: image 1: the subband orientation is 0, outside 1 to 4"},
      {"1\n1\na.bmp\n4\n2\n5\n", "6: image 1: the subband orientation is 5, outside 1 to 4"},
      {"1 2\nb.bmp 4 2 1\r\na.bmp 4 2 -1\r\n", "3: image 2: the subband orientation is -1, outside 1 to 4"},
  };
  for (const Case &c : cases) {
    Read r = read(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_THAT(r.problem, StartsWith(c.problem)) << c.text;
    EXPECT_LE(r.playlist.images.size(), 1u) << c.text;
  }
}

// The levels a picture has are those that change its transform: one more
// gives the same coefficients, one fewer others.
TEST(Playlist, PictureLevelsAreThoseTheTransformMakes) {
  const struct {
    int width, height, levels;
  } sizes[] = {{1, 1, 0}, {2, 1, 1}, {1, 3, 2}, {4, 4, 2}, {5, 2, 3}, {301, 197, 9}, {3, 513, 10}, {512, 512, 9}};
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> grey(0, 255);
  for (const auto &s : sizes) {
    SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
    EXPECT_EQ(hushmark::picture_levels(s.width, s.height), s.levels);
    mat picture = mat_new(s.height, s.width);
    for (int i = 0; i < s.height; ++i)
      for (int j = 0; j < s.width; ++j) picture[i][j] = grey(rng);
    auto transform = [&](int levels) { return zu_dwt2D(picture, zu_wavelet_lifting_97, levels); };
    auto same = [&](mat a, mat b) {
      bool equal = true;
      for (int i = 0; i < s.height; ++i)
        equal = equal && std::memcmp(a[i], b[i], sizeof(double) * std::size_t(s.width)) == 0;
      return equal;
    };
    mat fewer = transform(s.levels - 1), all = transform(s.levels), more = transform(s.levels + 1);
    EXPECT_TRUE(same(all, more));
    if (s.levels > 0) {
      EXPECT_FALSE(same(fewer, all));
    }
    for (mat m : {picture, fewer, all, more}) mat_delete(m);
  }
  EXPECT_EQ(hushmark::kMaxLevels, 26);
}

// At a picture's screen: the levels its size allows, and a subband whose
// rectangle holds a coefficient: on a 301 x 197 picture, level 9 splits a
// block of 1 row of 2 columns (197 and 301 halved 8 times, rounding up), so
// its top-right band and its low-pass block hold one coefficient each and
// the bands of its high-pass rows none.
TEST(Playlist, EntriesAreHeldToTheirPicture) {
  const struct {
    int nb_levels, level, orientation;
    const char *problem;  // null when the entry fits
  } cases[] = {
      {9, 9, 1, nullptr},
      {9, 9, 4, nullptr},
      {9, 1, 2, nullptr},
      {3, 3, 4, nullptr},
      {10, 1, 1, "4: rose.bmp is 301 x 197 pixels: its transform has 9 levels at most, not 10"},
      {26, 2, 1, "4: rose.bmp is 301 x 197 pixels: its transform has 9 levels at most, not 26"},
      {9, 9, 2, "5: rose.bmp is 301 x 197 pixels: its subband (9,2) holds no coefficient"},
      {9, 9, 3, "5: rose.bmp is 301 x 197 pixels: its subband (9,3) holds no coefficient"},
  };
  for (const auto &c : cases) {
    const std::string playlist = "1 2\nsky.bmp 4 1 1\nrose.bmp\n" + std::to_string(c.nb_levels) + "\n" +
                                 std::to_string(c.level) + "\n" + std::to_string(c.orientation) + "\n";
    SCOPED_TRACE(playlist);
    Read r = read(playlist);
    ASSERT_TRUE(r.ok) << r.problem;
    std::string problem;
    EXPECT_EQ(hushmark::entry_fits_picture(r.playlist.images[1], 301, 197, problem), c.problem == nullptr);
    EXPECT_EQ(problem, c.problem ? c.problem : "");
  }
}

}  // namespace
