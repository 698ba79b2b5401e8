// The unmarked picture on the screen is the file's own pixels, byte for
// byte: every grey of a ramp (230 shown as 230, not 229) and every colour of
// a gradient with its saturated corners, compared with the pixels SDL reads
// from the file rather than with the program's own conversion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "hushmark_window/hushmark_session.hpp"

namespace hushmark_window {
namespace {

// Every channel within one level of the expected picture: the picture is up
// (the introduction, the grey and a picture one level off all differ more).
bool nearly(const Pixels &seen, const Pixels &expected) {
  for (std::size_t k = 0; k < seen.bgr.size(); ++k)
    if (std::abs(int(seen.bgr[k]) - int(expected.bgr[k])) > 1) return false;
  return true;
}

::testing::AssertionResult shows_exactly(Session &run, const std::string &file) {
  const Pixels expected = load_bmp(run.path(file));
  if (expected.empty()) return ::testing::AssertionFailure() << "cannot read " << file;
  const Place at = centred(expected.width, expected.height);
  Pixels screen;
  auto region = [&](const Pixels &s) { return crop(s, at.x, at.y, expected.width, expected.height); };
  if (auto up = run.wait_for_screen([&](const Pixels &s) { return nearly(region(s), expected); }, &screen); !up)
    return up;
  return same_pixels(region(screen), expected) << " (" << file << ")";
}

TEST(ExactPixels, TheUnmarkedScreenIsTheFilesPixels) {
  Session run;
  // All 256 greys, four columns each.
  Pixels ramp(1024, 48);
  for (int y = 0; y < ramp.height; ++y)
    for (int x = 0; x < ramp.width; ++x) {
      std::uint8_t *p = ramp.at(x, y);
      p[0] = p[1] = p[2] = std::uint8_t(x / 4);
    }
  // Red across, green down, blue along the diagonal: the corners are black,
  // pure red, pure green and yellow, the far diagonal white-ish.
  Pixels gradient(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      std::uint8_t *p = gradient.at(x, y);
      p[0] = std::uint8_t((x + y) / 2), p[1] = std::uint8_t(y), p[2] = std::uint8_t(x);
    }
  ASSERT_TRUE(save_bmp(ramp, run.path("ramp.bmp")));
  ASSERT_TRUE(save_bmp(gradient, run.path("gradient.bmp")));
  run.write_playlist("1 2\nramp.bmp 3 1 1\ngradient.bmp 3 2 2\n");
  run.start({"playlist.txt"});
  ASSERT_TRUE(run.wait_for_introduction());
  ASSERT_TRUE(run.press({"Return"}));
  EXPECT_TRUE(shows_exactly(run, "ramp.bmp"));
  ASSERT_TRUE(run.press({"space", "Return"}));
  EXPECT_TRUE(shows_exactly(run, "gradient.bmp"));
  ASSERT_TRUE(run.press({"Escape"}));
  int status = -1;
  ASSERT_TRUE(run.wait_for_exit(status));
  EXPECT_EQ(status, 0) << run.err();
}

}  // namespace
}  // namespace hushmark_window
