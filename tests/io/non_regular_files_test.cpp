// The file readers are given names of things that are not files: a FIFO no
// one writes to, a folder, a device. Each is refused at once, the way a
// missing file is; nothing waits for a writer. Every reading runs in a child
// process with an alarm, so code that blocks fails the test instead of
// hanging it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "io/scratch_files.hpp"
#include "zu/zu.h"

namespace {

// A FIFO and a folder in a scratch folder, and a character device.
struct SpecialFiles {
  scratch::Folder dir;
  std::string fifo = dir.path("sound.wav"), folder = dir.path("image.pgm"), device = "/dev/zero";
  SpecialFiles() {
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
  }
};

// Every reader by name on `name`: each must answer "cannot open" (the exit
// status names the first that did not). The alarm ends a child that blocks.
[[noreturn]] void read_every_way(const std::string &name) {
  ::alarm(5);
  const char *f = name.c_str();
  char type = 0;
  int w = 0, h = 0, max = 0, channels = 0, rate = 0, depth = 0, length = 0;
  if (pnm_type(f) != 0) std::_Exit(2);
  if (pnm_info(f, &type, &w, &h, &max, nullptr, 0) != 0) std::_Exit(3);
  if (mat_pgm_read(f) != nullptr || imat_pgm_read(f) != nullptr) std::_Exit(4);
  if (wav_info(f, &channels, &rate, &depth, &length) != 0) std::_Exit(5);
  if (mat_wav_read(f) != nullptr || imat_wav_read(f) != nullptr) std::_Exit(6);
  std::fflush(stdout);
  std::_Exit(0);
}

TEST(SpecialFilesDeathTest, ReadersRefuseWhatIsNotARegularFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SpecialFiles files;
  for (const std::string *name : {&files.fifo, &files.folder, &files.device}) {
    SCOPED_TRACE(*name);
    EXPECT_EXIT(read_every_way(*name), ::testing::ExitedWithCode(0), "");
  }
}

// The bit reader ends the process on a file it cannot open; a FIFO must get
// that error, not a wait.
[[noreturn]] void read_bits_from(const std::string &name) {
  ::alarm(5);
  bvec_file_read_bits(name.c_str(), 8);
  std::_Exit(2);
}

TEST(SpecialFilesDeathTest, BitReaderEndsWithItsErrorOnAFifo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SpecialFiles files;
  // The child runs the test again in a folder of its own: any path to it.
  EXPECT_EXIT(read_bits_from(files.fifo), ::testing::ExitedWithCode(1),
              "## ZU Error : [^\n]*:[0-9]+ ##  bvec_file_read_bits: Unable to open file [^\n]*/sound\\.wav\n");
}

// The same readers still read a regular file reached through a symbolic
// link: the check is on what is opened, not on the name.
TEST(SpecialFiles, RegularFilesBehindLinksStillRead) {
  scratch::Folder dir;
  mat image = mat_new_zeros(2, 3);
  image[1][2] = 77;
  const std::string real = dir.path("real.pgm"), link = dir.path("link.pgm");
  ASSERT_EQ(mat_pgm_write(real.c_str(), image), 1);
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  mat back = mat_pgm_read(link.c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back[1][2], 77);
  mat_delete(back);
  mat_delete(image);
}

}  // namespace
