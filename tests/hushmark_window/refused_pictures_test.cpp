// Pictures the experiment cannot take stop it with "IMG_Load: REASON" and
// status 1 as soon as their screen comes: a FIFO no one writes to (it must
// not freeze the window) and a picture above 64 megapixels (it must not be
// given planes of gigabytes). So does an entry whose subband its picture
// does not have, named by its playlist line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "hushmark_window/hushmark_session.hpp"
#include "hushmark_window/session_pictures.hpp"

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

namespace hushmark_window {
namespace {

void put16(std::vector<std::uint8_t> &b, unsigned v) {
  for (int i = 0; i < 2; i++) b.push_back(std::uint8_t(v >> (8 * i)));
}
void put32(std::vector<std::uint8_t> &b, std::uint32_t v) {
  for (int i = 0; i < 4; i++) b.push_back(std::uint8_t(v >> (8 * i)));
}

// A grey w x h picture as a run-length encoded 8-bit BMP: half a megabyte on
// disk for 64 megapixels, which SDL_image decodes into one byte per pixel.
void write_rle8_bmp(const std::string &path, int w, int h) {
  std::vector<std::uint8_t> runs;
  for (int y = 0; y < h; y++) {
    for (int left = w; left > 0; left -= 255) runs.insert(runs.end(), {std::uint8_t(std::min(left, 255)), 100});
    runs.insert(runs.end(), {0, std::uint8_t(y + 1 < h ? 0 : 1)});  // end of line, then of bitmap
  }
  const std::uint32_t offset = 14 + 40 + 256 * 4;
  std::vector<std::uint8_t> b = {'B', 'M'};
  put32(b, offset + std::uint32_t(runs.size()));
  put32(b, 0);
  put32(b, offset);
  put32(b, 40);
  put32(b, std::uint32_t(w));
  put32(b, std::uint32_t(h));
  put16(b, 1);
  put16(b, 8);
  put32(b, 1);  // BI_RLE8
  put32(b, std::uint32_t(runs.size()));
  put32(b, 2835);
  put32(b, 2835);
  put32(b, 256);
  put32(b, 0);
  for (int i = 0; i < 256; i++) b.insert(b.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0});
  b.insert(b.end(), runs.begin(), runs.end());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
}

struct Refused {
  const char *name;
  void (*prepare)(const Session &);
  const char *picture;
  std::string message;
};

class RefusedPicture : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedPicture, StopsWithTheReasonAndStatusOne) {
  const Refused &c = GetParam();
  Session run;
  c.prepare(run);
  run.write_playlist("1 2\nrose.bmp 3 2 1\n" + std::string(c.picture) + " 2 1 1\n");
  run.start({"playlist.txt"});
  ASSERT_TRUE(run.wait_for_introduction());
  // The first picture is accepted, then the refused one's screen comes.
  ASSERT_TRUE(run.press({"Return", "space", "Return"}));
  int status = -1;
  ASSERT_TRUE(run.wait_for_exit(status));
  EXPECT_EQ(status, 1);
  EXPECT_THAT(run.out(), HasSubstr(c.message));
  // What was accepted before it stays in the log.
  const std::vector<std::string> logs = run.files_in("_output");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_THAT(text_of(run.path("_output/" + logs[0])), HasSubstr("im: rose.bmp, wavSB: [2,1]\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, RefusedPicture,
    ::testing::Values(
        Refused{"Fifo", [](const Session &s) { ASSERT_EQ(::mkfifo(s.path("pipe.bmp").c_str(), 0600), 0); },
                "pipe.bmp", "IMG_Load: cannot read pipe.bmp: not a regular file\n"},
        Refused{"Folder", [](const Session &s) { std::filesystem::create_directory(s.path("album.bmp")); },
                "album.bmp", "IMG_Load: cannot read album.bmp: Is a directory\n"},
        Refused{"Missing", [](const Session &) {}, "absent.bmp",
                "IMG_Load: cannot read absent.bmp: No such file or directory\n"},
        Refused{"AboveSixtyFourMegapixels", [](const Session &s) { write_rle8_bmp(s.path("huge.bmp"), 8001, 8000); },
                "huge.bmp", "IMG_Load: huge.bmp is 8001 x 8000 pixels, more than the 64 megapixels hushmark takes\n"}),
    [](const ::testing::TestParamInfo<Refused> &info) { return std::string(info.param.name); });

// rose.bmp is 301 x 197: 9 levels halve it to one sample. Its screen is
// refused before anything is drawn, saved or logged for it.
TEST(RefusedEntry, MoreLevelsThanItsPictureHasStopAtItsScreen) {
  Session run;
  run.write_playlist("1 2\nsky.bmp 4 1 3\nrose.bmp\n10\n2\n1\n");
  run.start({"playlist.txt"});
  ASSERT_TRUE(run.wait_for_introduction());
  ASSERT_TRUE(run.press({"Return", "space", "Return"}));
  int status = -1;
  ASSERT_TRUE(run.wait_for_exit(status));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(run.err(), "hushmark: invalid playlist playlist.txt:4: rose.bmp is 301 x 197 pixels: its transform has 9 "
                       "levels at most, not 10\n");
  EXPECT_THAT(run.out(), Not(HasSubstr("loaded rose.bmp")));
  const std::vector<std::string> logs = run.files_in("_output");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_THAT(text_of(run.path("_output/" + logs[0])), EndsWith("im: sky.bmp, wavSB: [1,3]\nacoef : 0.000020000000\n"
                                                              "bcoef : 0.000020000000\n\n"));
  EXPECT_EQ(run.files_in(pictures_folder_of(logs[0])), std::vector<std::string>{"marked_sb.1.3_sky.bmp"});
}

}  // namespace
}  // namespace hushmark_window
