// The levels of each session's transforms, found in the playlists of its
// experiment folder among files of every kind.
#include "hushmark-report/session_levels.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "io/scratch_files.hpp"

using namespace hushmark_report;
using ::testing::HasSubstr;

namespace {

TEST(SessionLevels, FromThePlaylistThatFitsEachSession) {
  scratch::Folder dir;
  const std::string exp = dir.path("exp");
  std::filesystem::create_directories(exp + "/_output");
  scratch::write_text(exp + "/playlist.txt", "1 2\nrose.bmp 3 1 2\nsky.bmp 4 1 3\n");
  scratch::write_text(exp + "/square", "2 1\nrose.bmp 5 1 2\n");
  scratch::write_text(exp + "/copy.txt", "1 1\nrose.bmp 4 1 2\n");
  // Files that are no playlist, a folder and a FIFO (never waited on).
  std::filesystem::copy_file(std::string(ZU_SOURCE_DIR) + "/data/hushmark/rose.bmp", exp + "/rose.bmp");
  scratch::write_text(exp + "/notes.txt", "observer 2 wore glasses\n");
  scratch::write_text(exp + "/dwt_rose.bmp.tim", "12.500000\t3.000000\t\n");
  scratch::write_text(exp + "/.hidden", "1 1\nwizard.bmp 6 2 1\n");
  ASSERT_EQ(::mkfifo((exp + "/fifo.txt").c_str(), 0644), 0);

  LogSet set;
  const struct {
    int curve;
    std::vector<std::pair<const char *, std::pair<int, int>>> accepted;
  } sessions[] = {
      {1, {{"rose.bmp", {1, 2}}, {"sky.bmp", {1, 3}}}},  // playlist.txt alone has both
      {2, {{"rose.bmp", {1, 2}}}},                       // square
      {1, {{"rose.bmp", {1, 2}}}},                       // playlist.txt and copy.txt disagree
      {1, {{"wizard.bmp", {2, 1}}}},                     // none has it (the hidden file is not read)
      {3, {{"rose.bmp", {1, 2}}}},                       // none has the curve
  };
  for (const auto &s : sessions) {
    Session session;
    session.path = exp + "/_output/s" + std::to_string(set.sessions.size()) + ".log";
    session.curve = s.curve;
    session.folder = exp;
    set.sessions.push_back(session);
    std::size_t line = 3;
    for (const auto &[picture, subband] : s.accepted) {
      Entry e;
      e.session = set.sessions.size() - 1;
      e.line = line;
      line += 4;
      e.picture = picture;
      e.level = subband.first;
      e.orientation = subband.second;
      set.entries.push_back(e);
    }
  }
  std::vector<Problem> problems;
  EXPECT_EQ(marking_levels(set, problems), (std::vector<int>{3, 4, 5, 0, 0, 0}));
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[0].file, exp + "/_output/s2.log");
  EXPECT_EQ(problems[0].line, 3u);
  EXPECT_THAT(problems[0].what, HasSubstr("(" + exp + "/copy.txt, " + exp + "/playlist.txt) give rose.bmp (1,2) "
                                          "3 or 4 levels: its noise amplitude is left empty"));
  for (std::size_t k : {1, 2}) {
    EXPECT_EQ(problems[k].line, 0u);
    EXPECT_THAT(problems[k].what, HasSubstr("no playlist in " + exp + " has the curve"));
  }
  EXPECT_EQ(problems[1].file, exp + "/_output/s3.log");
  EXPECT_EQ(problems[2].file, exp + "/_output/s4.log");
}

}  // namespace
