// The observer's keys played on the real program: which screens take Enter,
// what the factor and the arrows do to the two coefficients, and what the
// log and the session's folder of pictures hold when the program has ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "hushmark_window/hushmark_session.hpp"
#include "hushmark_window/session_pictures.hpp"

namespace hushmark_window {
namespace {

struct Image {
  std::string name;  // as the playlist gives it; a folder part is made and filled by the test
  int nb_levels, level, orientation;
};

// One accepted picture: the index of the image in the playlist and the two
// coefficients as the log prints them.
struct Accepted {
  int image;
  std::string acoef, bcoef;
};

struct KeyCase {
  const char *name;
  int curve;
  std::vector<Image> images;
  std::vector<std::string> keys;  // pressed once the introduction is up
  std::vector<Accepted> log;
  bool default_playlist = false;  // playlist2.txt and no argument instead of playlist.txt
};

std::string file_name(const std::string &name) { return std::filesystem::path(name).filename().string(); }

std::string playlist_text(const KeyCase &c) {
  std::string text = std::to_string(c.curve) + "\n" + std::to_string(c.images.size()) + "\n";
  for (const Image &i : c.images)
    text += i.name + " " + std::to_string(i.nb_levels) + " " + std::to_string(i.level) + " " +
            std::to_string(i.orientation) + "\n";
  return text;
}

// "YYYYMMDD_hh_mm_ss"
bool is_stamp(const std::string &s) {
  if (s.size() != 17) return false;
  for (std::size_t k = 0; k < s.size(); ++k)
    if (k == 8 || k == 11 || k == 14 ? s[k] != '_' : !std::isdigit(static_cast<unsigned char>(s[k]))) return false;
  return true;
}

// The local time a "YYYYMMDD_hh_mm_ss" stamp names, or -1.
std::time_t time_of(const std::string &stamp) {
  std::tm t{};
  t.tm_isdst = -1;
  if (std::sscanf(stamp.c_str(), "%4d%2d%2d_%2d_%2d_%2d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
                  &t.tm_sec) != 6)
    return -1;
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  return std::mktime(&t);
}

class KeyProtocol : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyProtocol, LogsAndSavesWhatWasAccepted) {
  const KeyCase &c = GetParam();
  Session run;
  for (const Image &i : c.images)
    if (file_name(i.name) != i.name) {
      std::filesystem::create_directories(std::filesystem::path(run.path(i.name)).parent_path());
      std::filesystem::copy_file(sample_path(file_name(i.name)), run.path(i.name));
    }
  run.write_playlist(playlist_text(c), c.default_playlist ? "playlist2.txt" : "playlist.txt");

  const std::time_t launched = std::time(nullptr);
  run.start(c.default_playlist ? std::vector<std::string>{} : std::vector<std::string>{"playlist.txt"});
  ASSERT_TRUE(run.wait_for_introduction());
  ASSERT_TRUE(run.press(c.keys));
  int status = -1;
  ASSERT_TRUE(run.wait_for_exit(status));
  const std::time_t ended = std::time(nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(run.err(), "");

  // One log, named after the start time that its second line repeats.
  const std::vector<std::string> logs = run.files_in("_output");
  ASSERT_EQ(logs.size(), 1u);
  const std::string stamp = logs[0].substr(std::min<std::size_t>(7, logs[0].size()), 17);
  ASSERT_TRUE(is_stamp(stamp) && logs[0] == "output_" + stamp + ".log") << logs[0];
  EXPECT_GE(time_of(stamp), launched - 1) << stamp;
  EXPECT_LE(time_of(stamp), ended + 1) << stamp;

  std::string expected = "curve: " + std::to_string(c.curve) + " (1: linear, 2: ^2, 3: sqrt)\ntime: " + stamp + "\n";
  std::vector<std::string> marked;
  for (const Accepted &a : c.log) {
    const Image &i = c.images[a.image];
    expected += "im: " + i.name + ", wavSB: [" + std::to_string(i.level) + "," + std::to_string(i.orientation) +
                "]\nacoef : " + a.acoef + "\nbcoef : " + a.bcoef + "\n\n";
    marked.push_back("marked_sb." + std::to_string(i.level) + "." + std::to_string(i.orientation) + "_" +
                     file_name(i.name));
  }
  EXPECT_EQ(text_of(run.path("_output/" + logs[0])), expected);

  // Each accepted picture saved once, as a 24-bit BMP of the picture's size.
  for (std::size_t k = 0; k < c.log.size(); ++k) {
    const BmpHeader source = read_bmp_header(run.path(c.images[c.log[k].image].name));
    const BmpHeader saved = read_bmp_header(run.path(pictures_folder_of(logs[0]) + "/" + marked[k]));
    EXPECT_TRUE(saved.magic) << marked[k];
    EXPECT_EQ(saved.bits_per_pixel, 24) << marked[k];
    EXPECT_EQ(saved.width, source.width) << marked[k];
    EXPECT_EQ(std::abs(saved.height), source.height) << marked[k];
  }
  std::sort(marked.begin(), marked.end());
  EXPECT_EQ(run.files_in("_marked"), std::vector<std::string>{pictures_folder_of(logs[0]).substr(8)});
  EXPECT_EQ(run.files_in(pictures_folder_of(logs[0])), marked);
}

const Image kRose{"rose.bmp", 3, 2, 1};
const Image kSky{"sky.bmp", 4, 1, 3};
constexpr const char *kStart = "0.000020000000";

INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyProtocol,
    ::testing::Values(
        // Enter on the introduction, Space then Enter on the picture and on
        // the closing screen.
        KeyCase{"AcceptedAfterSpace", 1, {kRose}, {"Return", "space", "Return", "space", "Return"},
                {{0, kStart, kStart}}},
        // Without Space, Enter changes nothing; Escape then ends the program
        // with nothing logged.
        KeyCase{"EnterRefusedBeforeSpace", 1, {kRose}, {"Return", "Return", "Return", "Escape"}, {}},
        KeyCase{"FactorFiveTwiceUp", 1, {kRose}, {"Return", "5", "Up", "Up", "space", "Return", "space", "Return"},
                {{0, "0.000500000000", kStart}}},
        // Right and Left do nothing before Space; Down divides by the factor.
        KeyCase{"RightAndLeftWaitForSpace", 3, {kRose},
                {"Return", "Right", "Right", "Left", "Down", "space", "Right", "Return", "space", "Return"},
                {{0, "0.000010000000", "0.000040000000"}}},
        // After o both coefficients are 2e-9 and Enter is refused until both
        // have moved.
        KeyCase{"AfterOBothCoefficientsMustMove", 1, {kRose},
                {"Return", "space", "o", "Return", "Up", "Return", "Right", "Return", "space", "Return"},
                {{0, "0.000000004000", "0.000000004000"}}},
        // The factor and the coefficients start afresh on every picture; a
        // name with a folder part keeps it in the log only.
        KeyCase{"EveryPictureStartsAfresh", 1, {kRose, {"pictures/sky.bmp", 4, 1, 3}},
                {"Return", "9", "Up", "space", "Return", "Up", "space", "Return", "space", "Return"},
                {{0, "0.000180000000", kStart}, {1, "0.000040000000", kStart}}},
        // Escape on the second picture: the first one's entry is already in
        // the log.
        KeyCase{"EscapeKeepsWhatWasAccepted", 1, {kRose, kSky}, {"Return", "space", "Return", "Up", "Escape"},
                {{0, kStart, kStart}}},
        // No pictures: the introduction, then the closing screen.
        KeyCase{"NoPictures", 2, {}, {"Return", "space", "Return"}, {}, true}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

// The entry of an accepted picture is on disk before the next picture shows:
// a program killed there has lost nothing.
TEST(KeyProtocolLog, EntryWrittenBeforeTheNextPicture) {
  Session run;
  run.write_playlist("1 2\nrose.bmp 3 2 1\nsky.bmp 4 1 3\n");
  run.start({"playlist.txt"});
  ASSERT_TRUE(run.wait_for_introduction());
  ASSERT_TRUE(run.press({"Return", "space", "Up", "Return"}));
  ASSERT_TRUE(run.wait_for_picture("sky.bmp"));
  run.kill();
  const std::vector<std::string> logs = run.files_in("_output");
  ASSERT_EQ(logs.size(), 1u);
  const std::string log = text_of(run.path("_output/" + logs[0]));
  const std::string entry = "im: rose.bmp, wavSB: [2,1]\nacoef : 0.000040000000\nbcoef : 0.000020000000\n\n";
  ASSERT_GE(log.size(), entry.size()) << log;
  EXPECT_EQ(log.substr(log.size() - entry.size()), entry);
}

}  // namespace
}  // namespace hushmark_window
