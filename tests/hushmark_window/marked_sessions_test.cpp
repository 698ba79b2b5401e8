// The pictures of every session are kept, each in the folder named after its
// log: three observers in a row leave three sets, each picture the one its
// own session accepted. A picture is never on disk without its log entry,
// even when the program is killed the moment it appears; and a picture read
// from a PNG is saved as what it is, BMP data under a .bmp name.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "hushmark_window/hushmark_session.hpp"
#include "hushmark_window/session_pictures.hpp"

namespace hushmark_window {
namespace {

// The mean absolute difference of two pictures of one size, per channel.
double mean_difference(const Pixels &a, const Pixels &b) {
  double sum = 0;
  for (std::size_t k = 0; k < a.bgr.size(); ++k) sum += std::abs(int(a.bgr[k]) - int(b.bgr[k]));
  return sum / double(a.bgr.size());
}

TEST(MarkedSessions, EverySessionKeepsItsOwnPictures) {
  Session run;
  run.write_playlist("1 1\nrose.bmp 3 2 1\n");
  // Each observer's strength of noise, from none to much: factor 9, then
  // Down three times and Right `rights` times (bcoef 2e-5 * 9^rights).
  const int rights[] = {-4, 6, 8};
  for (int r : rights) {
    std::vector<std::string> keys = {"Return", "9", "Down", "Down", "Down", "space"};
    keys.insert(keys.end(), std::size_t(std::abs(r)), r < 0 ? "Left" : "Right");
    keys.insert(keys.end(), {"Return", "space", "Return"});
    run.start({"playlist.txt"});
    ASSERT_TRUE(run.wait_for_introduction());
    ASSERT_TRUE(run.press(keys));
    int status = -1;
    ASSERT_TRUE(run.wait_for_exit(status));
    ASSERT_EQ(status, 0) << run.err();
  }
  const std::vector<std::string> logs = run.files_in("_output");
  ASSERT_EQ(logs.size(), 3u);
  std::vector<std::string> folders;
  for (const std::string &log : logs) folders.push_back(pictures_folder_of(log).substr(8));
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(run.files_in("_marked"), folders);

  // Each folder holds its session's picture alone, whole; which session it
  // is shows in its log's bcoef and in how far the picture is from the
  // unmarked one.
  const Pixels unmarked = first_display(load_bmp(run.path("rose.bmp")));
  std::vector<std::pair<double, double>> strength;  // bcoef, difference
  for (const std::string &log : logs) {
    const std::string folder = pictures_folder_of(log);
    EXPECT_EQ(run.files_in(folder), std::vector<std::string>{"marked_sb.2.1_rose.bmp"}) << folder;
    const Pixels saved = load_bmp(run.path(folder + "/marked_sb.2.1_rose.bmp"));
    ASSERT_EQ(saved.width, unmarked.width) << folder;
    ASSERT_EQ(saved.height, unmarked.height) << folder;
    const std::string text = text_of(run.path("_output/" + log));
    const std::size_t at = text.find("bcoef : ");
    ASSERT_NE(at, std::string::npos) << text;
    strength.push_back({std::stod(text.substr(at + 8)), mean_difference(saved, unmarked)});
  }
  std::sort(strength.begin(), strength.end());
  // 2e-5 / 9^4, 2e-5 * 9^6 and 2e-5 * 9^8, whatever order the logs sort in.
  EXPECT_NEAR(strength[0].first, 2e-5 / 6561, 1e-12);
  EXPECT_NEAR(strength[1].first, 2e-5 * 531441, 1e-9);
  EXPECT_NEAR(strength[2].first, 2e-5 * 43046721, 1e-6);
  // Nothing (the unmarked picture itself), then noise, then much more.
  EXPECT_EQ(strength[0].second, 0);
  EXPECT_GT(strength[1].second, 0.3);
  EXPECT_GT(strength[2].second, 4 * strength[1].second);
  RecordProperty("mean_differences", std::to_string(strength[1].second) + " " + std::to_string(strength[2].second));
}

// Waits until a file named `name` appears in the watched folder, by
// rename or by being written and closed; false after kExitTimeout.
bool wait_for_file(int watch, const std::string &name) {
  const auto deadline = Clock::now() + kExitTimeout;
  alignas(inotify_event) char buffer[4096];
  while (Clock::now() < deadline) {
    pollfd p{watch, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const ssize_t got = ::read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; at < got;) {
      const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
      if (e->len > 0 && name == e->name) return true;
      at += ssize_t(sizeof(inotify_event) + e->len);
    }
  }
  return false;
}

// Killed as soon as the accepted picture has its name: its entry is in the
// log already, and the picture is whole.
TEST(MarkedSessions, NoPictureWithoutItsEntry) {
  Session run;
  run.write_playlist("1 1\nrose.bmp 3 2 1\n");
  run.start({"playlist.txt"});
  ASSERT_TRUE(run.wait_for_introduction());
  const std::string folder = only_pictures_folder(run);
  ASSERT_FALSE(folder.empty());
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, run.path(folder).c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0)
      << "the session's folder is made at its start";
  ASSERT_TRUE(run.press({"Return", "space", "Up", "Return"}));
  const bool appeared = wait_for_file(watch, "marked_sb.2.1_rose.bmp");
  run.kill();
  ::close(watch);
  ASSERT_TRUE(appeared);
  EXPECT_NE(text_of(run.path("_output/" + run.files_in("_output")[0]))
                .find("im: rose.bmp, wavSB: [2,1]\nacoef : 0.000040000000\nbcoef : 0.000020000000\n\n"),
            std::string::npos);
  const Pixels saved = load_bmp(run.path(folder + "/marked_sb.2.1_rose.bmp"));
  EXPECT_EQ(saved.width, 301);
  EXPECT_EQ(saved.height, 197);
}

TEST(MarkedSessions, APngIsSavedUnderABmpName) {
  Session run;
  ASSERT_EQ(run_tool({"convert", run.path("rose.bmp"), run.path("rose.png")}).status, 0);
  run.write_playlist("1 1\nrose.png 3 2 1\n");
  run.start({"playlist.txt"});
  ASSERT_TRUE(run.wait_for_introduction());
  ASSERT_TRUE(run.press({"Return", "space", "Return", "space", "Return"}));
  int status = -1;
  ASSERT_TRUE(run.wait_for_exit(status));
  ASSERT_EQ(status, 0) << run.err();
  const std::string folder = only_pictures_folder(run);
  EXPECT_EQ(run.files_in(folder), std::vector<std::string>{"marked_sb.2.1_rose.png.bmp"});
  const BmpHeader saved = read_bmp_header(run.path(folder + "/marked_sb.2.1_rose.png.bmp"));
  EXPECT_TRUE(saved.magic);
  EXPECT_EQ(saved.bits_per_pixel, 24);
  EXPECT_EQ(saved.width, 301);
}

}  // namespace
}  // namespace hushmark_window
