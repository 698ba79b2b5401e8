// The file readers need only read access: a picture, a sound or a bit file
// that the process may not write (read-only permissions, a read-only mount, a
// system folder) reads like any other. Root may write anything, so a root
// test reads as an unprivileged user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "io/scratch_files.hpp"
#include "zu/zu.h"

namespace {

// Files of each kind, written by the library and then made read-only.
struct ReadOnlyFiles {
  scratch::Folder dir;
  std::string pgm = dir.path("image.pgm"), wav = dir.path("sound.wav"), bits = dir.path("bits.bin");
  ReadOnlyFiles() {
    mat image = mat_new_zeros(2, 3);
    image[1][2] = 200;
    mat_pgm_write(pgm.c_str(), image);
    mat_delete(image);
    mat sound = mat_new_zeros(1, 4);
    sound[0][3] = 1000;
    mat_wav_write(wav.c_str(), sound, 8000, 16);
    mat_delete(sound);
    bvec b = bvec_new_zeros(16);
    b[3] = 1;
    bvec_file_write_bits(bits.c_str(), b);
    bvec_delete(b);
    for (const std::string *f : {&pgm, &wav, &bits}) ::chmod(f->c_str(), 0444);
    ::chmod(dir.dir().c_str(), 0755);
  }
};

// Reads every file after giving up the right to write them; the exit status
// names the first reader that failed (0: all read their contents).
[[noreturn]] void read_all_without_write_access(const ReadOnlyFiles &f) {
  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(9);
  char type = 0;
  int w = 0, h = 0, max = 0;
  if (pnm_info(f.pgm.c_str(), &type, &w, &h, &max, nullptr, 0) != 1 || w != 3 || h != 2) std::exit(2);
  mat image = mat_pgm_read(f.pgm.c_str());
  if (!image || mat_height(image) != 2 || image[1][2] != 200) std::exit(3);
  int channels = 0, rate = 0, depth = 0, length = 0;
  if (!wav_info(f.wav.c_str(), &channels, &rate, &depth, &length) || length != 4) std::exit(4);
  mat sound = mat_wav_read(f.wav.c_str());
  if (!sound || mat_width(sound) != 4 || sound[0][3] != 1000) std::exit(5);
  bvec bits = bvec_file_read_bits(f.bits.c_str(), 16);
  if (bvec_length(bits) != 16 || bits[3] != 1 || bits[4] != 0) std::exit(6);
  // Released before leaving, so that the leak checker of the sanitizer
  // build keeps the exit status.
  mat_delete(image);
  mat_delete(sound);
  bvec_delete(bits);
  std::exit(0);
}

TEST(ReadOnlyFilesDeathTest, ReadWithoutWriteAccess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ReadOnlyFiles files;
  EXPECT_EXIT(read_all_without_write_access(files), ::testing::ExitedWithCode(0), "");
}

}  // namespace
