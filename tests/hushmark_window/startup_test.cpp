// A playlist the program cannot use stops it with status 1 before anything
// else happens: no window, no output folders, only its messages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hushmark_window/hushmark_session.hpp"

namespace hushmark_window {
namespace {

// What stands at playlist.txt: the text of a file, nothing, or something
// that is not a file.
enum class Made { text, nothing, folder, fifo };

struct Unusable {
  const char *name;
  const char *playlist;  // written as playlist.txt unless null
  std::vector<std::string> args;
  std::string out, err;
  Made made = Made::text;
};

class UnusablePlaylist : public ::testing::TestWithParam<Unusable> {};

TEST_P(UnusablePlaylist, StopsBeforeAnyWindow) {
  const Unusable &c = GetParam();
  Session run;
  if (c.playlist) run.write_playlist(c.playlist);
  if (c.made == Made::folder) std::filesystem::create_directory(run.path("playlist.txt"));
  if (c.made == Made::fifo) {
    ASSERT_EQ(::mkfifo(run.path("playlist.txt").c_str(), 0600), 0);
  }
  run.start(c.args);
  EXPECT_FALSE(run.window_before_exit());
  int status = -1;
  ASSERT_TRUE(run.wait_for_exit(status));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(run.out(), c.out);
  EXPECT_EQ(run.err(), c.err);
  for (const char *folder : {"_output", "_marked", "_sb"})
    EXPECT_FALSE(std::filesystem::exists(run.path(folder))) << folder;
}

INSTANTIATE_TEST_SUITE_P(
    Playlists, UnusablePlaylist,
    ::testing::Values(
        Unusable{"MissingGiven", nullptr, {"absent.txt"}, "problem while opening argv[1]\n",
                 "hushmark: cannot read the playlist absent.txt: No such file or directory\n"},
        Unusable{"MissingDefault", "1 0\n", {}, "problem while opening playlist2.txt\n",
                 "hushmark: cannot read the playlist playlist2.txt: No such file or directory\n"},
        // The fields read before the bad one are echoed on the console.
        Unusable{"LevelsNotANumber", "1 1\nrose.bmp three 2 1\n", {"playlist.txt"},
                 "curve: 1 (1: linear, 2: ^2, 3: sqrt\n1  images\nrose.bmp\n",
                 "hushmark: invalid playlist playlist.txt:2: image 1: the number of levels is \"three\", not a whole "
                 "number\n"},
        // A subband that exists in no picture is refused as the playlist is read.
        Unusable{"OrientationOutOfRange", "1 1\nrose.bmp\n3\n2\n7\n", {"playlist.txt"},
                 "curve: 1 (1: linear, 2: ^2, 3: sqrt\n1  images\nrose.bmp\n3\n2\n",
                 "hushmark: invalid playlist playlist.txt:5: image 1: the subband orientation is 7, outside 1 to 4 "
                 "(1 top right, 2 bottom right, 3 bottom left, 4 top left)\n"},
        // Not a file: the reason, at once (a FIFO without a writer is never
        // waited on), not "the curve (first field) is missing".
        Unusable{"PlaylistIsAFolder", nullptr, {"playlist.txt"}, "problem while opening argv[1]\n",
                 "hushmark: cannot read the playlist playlist.txt: Is a directory\n", Made::folder},
        Unusable{"PlaylistIsAFifo", nullptr, {"playlist.txt"}, "problem while opening argv[1]\n",
                 "hushmark: cannot read the playlist playlist.txt: not a regular file\n", Made::fifo},
        Unusable{"TooManyImages", "1 49\n", {"playlist.txt"}, "curve: 1 (1: linear, 2: ^2, 3: sqrt\n",
                 "hushmark: invalid playlist playlist.txt:1: the number of images is 49, outside 0 to 48\n"}),
    [](const ::testing::TestParamInfo<Unusable> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hushmark_window
