// The order and the starting points of the real program: with --shuffle the
// pictures appear, are logged and are recorded in the order its seed gives;
// with --random-start every picture starts where the recorded seed says,
// within the range, and a session run again with that seed starts the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hushmark/presentation.hpp"
#include "hushmark_window/hushmark_session.hpp"
#include "hushmark_window/recorded_session.hpp"

namespace hushmark_window {
namespace {

// The names of the pictures the log holds, in its order.
std::vector<std::string> logged_names(const std::string &log) {
  std::vector<std::string> names;
  for (std::size_t at = log.find("im: "); at != std::string::npos; at = log.find("im: ", at + 1))
    names.push_back(log.substr(at + 4, log.find(',', at) - at - 4));
  return names;
}

TEST(PresentationWindow, PicturesComeInTheOrderOfTheSeed) {
  Session run;
  ASSERT_TRUE(save_bmp(pattern(120, 80), run.path("frame.bmp")));
  const std::vector<std::string> playlist = {"rose.bmp", "sky.bmp", "frame.bmp"};
  run.write_playlist("1 3\nrose.bmp 3 2 1\nsky.bmp 4 1 3\nframe.bmp 2 1 1\n");
  const std::uint32_t seed = 2026;
  const std::vector<int> order = hushmark::shuffled_order(3, seed);
  ASSERT_NE(order, (std::vector<int>{1, 2, 3})) << "a seed that changes the order";
  run.start({"--shuffle", std::to_string(seed), "playlist.txt"});
  ASSERT_TRUE(run.wait_for_introduction());
  ASSERT_TRUE(press_as_person({"Return"}));
  std::vector<std::string> shown;
  for (int place : order) {
    shown.push_back(playlist[std::size_t(place - 1)]);
    ASSERT_TRUE(run.wait_for_picture(shown.back())) << "picture " << shown.size();
    ASSERT_TRUE(press_as_person({"space", "Return"}));
  }
  ASSERT_TRUE(press_as_person({"space", "Return"}));
  int status = -1;
  ASSERT_TRUE(run.wait_for_exit(status));
  ASSERT_EQ(status, 0) << run.err();

  EXPECT_EQ(logged_names(text_of(run.path("_output/" + run.files_in("_output")[0]))), shown);
  const hushmark::RecordReading r = record_of(run);
  ASSERT_FALSE(r.events.empty());
  EXPECT_EQ(r.events[0].number("shuffle_seed"), seed);
  EXPECT_EQ(r.events[0].find("order")->list, std::vector<double>(order.begin(), order.end()));
  const auto screens = events_named(r, "screen");
  ASSERT_EQ(screens.size(), 5u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(screens[k + 1].text("name"), shown[k]);
    EXPECT_EQ(screens[k + 1].number("entry"), order[k]);
  }
}

// The starts of each picture of a session: from the record, and from the log
// (where accepting at once puts them), which must agree.
struct Starts {
  double seed = -1;
  std::vector<hushmark::Start> recorded;
};

// Runs a session of three pictures in a folder of its own, each accepted
// as soon as it appears.
Starts run_accepting_at_once(const std::vector<std::string> &args) {
  Session run;
  run.write_playlist("1 3\nrose.bmp 3 2 1\nsky.bmp 4 1 3\nrose.bmp 3 1 2\n");
  std::vector<std::string> command = args;
  command.push_back("playlist.txt");
  run.start(command);
  EXPECT_TRUE(run.wait_for_introduction());
  EXPECT_TRUE(press_as_person({"Return", "space", "Return", "space", "Return", "space", "Return", "space", "Return"}));
  int status = -1;
  EXPECT_TRUE(run.wait_for_exit(status));
  EXPECT_EQ(status, 0) << run.err();
  const hushmark::RecordReading r = record_of(run);
  Starts s;
  if (r.events.empty()) return s;
  s.seed = r.events[0].number("start_seed", -1);
  EXPECT_EQ(r.events[0].text("start"), "random");
  EXPECT_EQ(r.events[0].number("start_low"), 1e-4);
  EXPECT_EQ(r.events[0].number("start_high"), 1e-2);
  std::string entries;
  for (const auto &screen : events_named(r, "screen")) {
    if (screen.text("kind") != "picture") continue;
    s.recorded.push_back({screen.number("acoef"), screen.number("bcoef")});
    entries += logged_coefficients(screen.number("acoef"), screen.number("bcoef"));
  }
  std::string logged;
  const std::string text = text_of(run.path("_output/" + run.files_in("_output")[0]));
  for (std::size_t at = text.find("acoef : "); at != std::string::npos; at = text.find("acoef : ", at + 1))
    logged += text.substr(at, text.find("\n\n", at) - at + 1);
  EXPECT_EQ(logged, entries) << "accepted at once: the log holds the starts";
  return s;
}

TEST(PresentationWindow, RandomStartsComeFromTheRecordedSeed) {
  const Starts first = run_accepting_at_once({"--random-start", "--start-range", "1e-4:1e-2"});
  ASSERT_GE(first.seed, 0) << "the seed drawn is recorded";
  ASSERT_EQ(first.recorded.size(), 3u);
  hushmark::RandomStarts expected(std::uint32_t(first.seed), {1e-4, 1e-2});
  for (const hushmark::Start &s : first.recorded) {
    EXPECT_GE(s.acoef, 1e-4);
    EXPECT_LE(s.acoef, 1e-2);
    EXPECT_GE(s.bcoef, 1e-4);
    EXPECT_LE(s.bcoef, 1e-2);
    const hushmark::Start e = expected.next();
    EXPECT_EQ(s.acoef, e.acoef);
    EXPECT_EQ(s.bcoef, e.bcoef);
  }
  EXPECT_NE(first.recorded[0].acoef, first.recorded[1].acoef);

  // The same seed again: the same starts.
  const std::string seed = std::to_string(std::uint32_t(first.seed));
  const Starts again = run_accepting_at_once({"--start-range=1e-4:1e-2", "--random-start=" + seed});
  EXPECT_EQ(again.seed, first.seed);
  ASSERT_EQ(again.recorded.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(again.recorded[k].acoef, first.recorded[k].acoef);
    EXPECT_EQ(again.recorded[k].bcoef, first.recorded[k].bcoef);
  }
}

}  // namespace
}  // namespace hushmark_window
