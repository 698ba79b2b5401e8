// Where the sheet finds the picture a session's observer accepted, and the
// picture read back as it was saved: the median observer's own picture
// when their session kept it, of the picture's size.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "hushmark-report/picture.hpp"
#include "io/scratch_files.hpp"

using namespace hushmark_report;

namespace {

TEST(SheetPictures, TheSessionsFolderAndTheSavedName) {
  Session s;
  s.path = "exp/_output/output_20260105_08_00_00-2.log";
  s.folder = "exp";
  Entry e;
  e.picture = "images/photo.png";
  e.level = 2;
  e.orientation = 1;
  EXPECT_EQ(saved_picture_path(s, e), "exp/_marked/output_20260105_08_00_00-2/marked_sb.2.1_photo.png.bmp");
  s.path = "_output/output_20260105_08_00_00.log";
  s.folder = "";
  e.picture = "rose.bmp";
  EXPECT_EQ(saved_picture_path(s, e), "_marked/output_20260105_08_00_00/marked_sb.2.1_rose.bmp");
}

TEST(SheetPictures, TheSavedPictureAsRedGreenBlue) {
  scratch::Folder dir;
  // 3 x 2 pixels of known colours, saved as hushmark saves (24-bit BMP).
  SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 2, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
  ASSERT_NE(s, nullptr);
  std::string expected;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const Uint8 r = Uint8(10 + 40 * x), g = Uint8(200 - 90 * y), b = Uint8(x * y * 60 + 5);
      auto *p = static_cast<Uint8 *>(s->pixels) + y * s->pitch + 3 * x;
      p[0] = b, p[1] = g, p[2] = r;
      expected += {char(r), char(g), char(b)};
    }
  ASSERT_EQ(SDL_SaveBMP(s, dir.path("m.bmp").c_str()), 0);
  SDL_FreeSurface(s);
  std::string rgb;
  ASSERT_TRUE(load_rgb_bytes(dir.path("m.bmp"), 3, 2, rgb));
  EXPECT_EQ(rgb, expected);
  // Another size is another picture; a missing one is none.
  EXPECT_FALSE(load_rgb_bytes(dir.path("m.bmp"), 2, 3, rgb));
  EXPECT_FALSE(load_rgb_bytes(dir.path("absent.bmp"), 3, 2, rgb));
}

}  // namespace
