// What the experiment agrees to read: regular files only, opened without
// waiting on a FIFO, and pictures small enough for the planes of a screen.
#include "hushmark/input_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "io/scratch_files.hpp"

namespace {

TEST(InputFiles, RegularFilesOpenAndReadFromTheStart) {
  scratch::Folder dir;
  scratch::write_text(dir.path("playlist.txt"), "1 0\n");
  std::string reason;
  std::FILE *f = hushmark::open_regular_file(dir.path("playlist.txt").c_str(), reason);
  ASSERT_NE(f, nullptr) << reason;
  char text[8] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text, f), 4u);
  EXPECT_STREQ(text, "1 0\n");
  std::fclose(f);
}

// Opens `path` in a child that the alarm ends if the open blocks; the exit
// status says whether it was refused with `expected` as the reason.
[[noreturn]] void refused_at_once(const std::string &path, const std::string &expected) {
  ::alarm(5);
  std::string reason;
  std::FILE *f = hushmark::open_regular_file(path.c_str(), reason);
  std::_Exit(f == nullptr && reason == expected ? 0 : 2);
}

TEST(InputFilesDeathTest, WhatIsNotARegularFileIsRefusedAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  scratch::Folder dir;
  ASSERT_EQ(::mkfifo(dir.path("pipe.bmp").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.path("folder.txt"));
  const struct {
    std::string path, reason;
  } cases[] = {
      {dir.path("pipe.bmp"), "not a regular file"},
      {dir.path("folder.txt"), "Is a directory"},
      {"/dev/null", "not a regular file"},
      {dir.path("absent.bmp"), "No such file or directory"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EXIT(refused_at_once(c.path, c.reason), ::testing::ExitedWithCode(0), "");
  }
}

TEST(InputFiles, PicturesAboveSixtyFourMegapixelsAreRefused) {
  const struct {
    int width, height;
    bool fits;
  } cases[] = {
      {8000, 8000, true},     {1, 64000000, true},  {0, 0, true},
      {8001, 8000, false},    {16000, 12000, false}, {64000001, 1, false},
      {INT_MAX, INT_MAX, false},  // the product does not wrap into a small size
      {65536, 65536, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    std::string problem;
    EXPECT_EQ(hushmark::picture_fits("big.png", c.width, c.height, problem), c.fits);
    if (!c.fits) {
      EXPECT_EQ(problem, "big.png is " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                             " pixels, more than the 64 megapixels hushmark takes");
    }
  }
}

}  // namespace
