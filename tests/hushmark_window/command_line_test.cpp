// What hushmark answers before it starts the experiment: --help and
// --version print and end with status 0 in any folder, with or without a
// display; without a display (neither DISPLAY nor SDL_VIDEODRIVER set) it
// refuses with one line and status 1 before SDL starts, so nothing is
// created and the terminal is left alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "hushmark_window/hushmark_session.hpp"

namespace hushmark_window {
namespace {

using ::testing::HasSubstr;

struct Answer {
  const char *name;
  const char *environment;  // prefix for env(1): what is unset or set
  const char *args;
  int status;
  std::string out_has, err;  // err: the whole standard error, or "*" for any
};

class CommandLine : public ::testing::TestWithParam<Answer> {};

TEST_P(CommandLine, AnswersBeforeTheExperiment) {
  const Answer &c = GetParam();
  Session folder;  // the samples; the program is started here by hand
  folder.write_playlist("1 1\nrose.bmp 3 1 1\n");
  const std::string command = "cd '" + folder.path("") + "' && env " + c.environment + " timeout 60 '" +
                              HUSHMARK_PROGRAM + "' " + c.args + " > stdout.txt 2> stderr.txt";
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status);
  EXPECT_THAT(text_of(folder.path("stdout.txt")), HasSubstr(c.out_has));
  if (c.err != "*") {
    EXPECT_EQ(text_of(folder.path("stderr.txt")), c.err);
  }
  for (const char *made : {"_output", "_marked", "_sb"})
    EXPECT_FALSE(std::filesystem::exists(folder.path(made))) << made;
}

const char kNoDisplay[] =
    "hushmark: no display: DISPLAY is not set (hushmark opens a full-screen window; SDL_VIDEODRIVER "
    "chooses another video driver)\n";

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(
        Answer{"Help", "", "--help", 0, "usage: hushmark [--observer NAME]", ""},
        Answer{"ShortHelp", "", "-h", 0, "Escape         stop", ""},
        Answer{"Version", "", "--version", 0, "hushmark (libzu) 0.", ""},
        Answer{"HelpWithoutDisplay", "-u DISPLAY -u SDL_VIDEODRIVER", "--help", 0, "usage: hushmark", ""},
        Answer{"NoDisplay", "-u DISPLAY -u SDL_VIDEODRIVER", "playlist.txt", 1, "", kNoDisplay},
        Answer{"EmptyDisplay", "-u SDL_VIDEODRIVER DISPLAY=", "playlist.txt", 1, "", kNoDisplay},
        // Refused before the playlist is read: one line, not two.
        Answer{"NoDisplayNoPlaylist", "-u DISPLAY -u SDL_VIDEODRIVER", "absent.txt", 1, "", kNoDisplay},
        // A wrong command line is refused before anything else, display or not.
        Answer{"WrongRepeatDelay", "-u DISPLAY", "--repeat-delay 0 playlist.txt", 1, "",
               "hushmark: --repeat-delay takes a whole number of milliseconds from 1 to 60000, not \"0\" "
               "(hushmark --help shows the usage)\n"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hushmark_window
