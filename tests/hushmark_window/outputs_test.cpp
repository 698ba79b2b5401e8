// Where the results cannot go, and a picture too large for the screen: a log
// that cannot be created stops the program before its window opens; a
// picture that cannot be saved is reported and the experiment, and its log,
// go on, but the program ends with status 1; a picture larger than the
// screen is shown cropped around its centre and saved whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "hushmark_window/hushmark_session.hpp"
#include "hushmark_window/session_pictures.hpp"

using ::testing::HasSubstr;

namespace hushmark_window {
namespace {

TEST(Outputs, NoLogNoExperiment) {
  Session run;
  scratch::write_text(run.path("_output"), "a file where the log folder should be");
  run.write_playlist("1 1\nrose.bmp 3 2 1\n");
  run.start({"playlist.txt"});
  EXPECT_FALSE(run.window_before_exit());
  int status = -1;
  ASSERT_TRUE(run.wait_for_exit(status));
  EXPECT_EQ(status, 1);
  EXPECT_THAT(run.err(), HasSubstr("hushmark: cannot create the folder _output: Not a directory\n"));
  EXPECT_THAT(run.err(), HasSubstr("hushmark: cannot create the log _output/output_"));
}

TEST(Outputs, AnUnsavablePictureIsReportedAndStillLogged) {
  Session run;
  scratch::write_text(run.path("_marked"), "a file where the pictures' folder should be");
  run.write_playlist("1 1\nrose.bmp 3 2 1\n");
  run.start({"playlist.txt"});
  ASSERT_TRUE(run.wait_for_introduction());
  ASSERT_TRUE(run.press({"Return", "space", "Return", "space", "Return"}));
  int status = -1;
  ASSERT_TRUE(run.wait_for_exit(status));
  EXPECT_EQ(status, 1);
  const std::vector<std::string> logs = run.files_in("_output");
  ASSERT_EQ(logs.size(), 1u);
  // The folder once at the start, the picture once when it is accepted.
  EXPECT_EQ(run.err(), "hushmark: cannot create the folder _marked: Not a directory\nhushmark: cannot write " +
                           pictures_folder_of(logs[0]) + "/marked_sb.2.1_rose.bmp: Not a directory\n");
  EXPECT_THAT(text_of(run.path("_output/" + logs[0])),
              HasSubstr("im: rose.bmp, wavSB: [2,1]\nacoef : 0.000020000000\nbcoef : 0.000020000000\n\n"));
}

TEST(Outputs, PictureLargerThanTheScreen) {
  Session run;
  // 2001 x 1201: centred at (-40, -60), so the screen shows the picture from
  // its column 40 and row 60.
  const Pixels big = pattern(2001, 1201);
  ASSERT_TRUE(save_bmp(big, run.path("big.bmp")));
  run.write_playlist("1 1\nbig.bmp 2 1 1\n");
  run.start({"playlist.txt"});
  ASSERT_TRUE(run.wait_for_introduction());
  ASSERT_TRUE(run.press({"Return"}));
  const Pixels expected = crop(first_display(big), 40, 60, kScreenWidth, kScreenHeight);
  EXPECT_TRUE(run.wait_for_screen([&](const Pixels &screen) { return bool(same_pixels(screen, expected)); }));
  ASSERT_TRUE(run.press({"space", "Return", "space", "Return"}));
  int status = -1;
  ASSERT_TRUE(run.wait_for_exit(status));
  EXPECT_EQ(status, 0);
  const BmpHeader saved = read_bmp_header(saved_picture(run, 1, 1, "big.bmp"));
  EXPECT_EQ(saved.bits_per_pixel, 24);
  EXPECT_EQ(saved.width, 2001);
  EXPECT_EQ(std::abs(saved.height), 1201);
}

}  // namespace
}  // namespace hushmark_window
