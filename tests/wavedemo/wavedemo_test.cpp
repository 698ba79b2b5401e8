// The wavedemo program, run in a scratch folder: its reports, its six files
// (checked against the transforms computed here with the library), the
// round trips, and the stops on missing or unusable inputs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "io/scratch_files.hpp"
#include "zu/zu.h"

using scratch::Bytes;
using ::testing::HasSubstr;

namespace {

// The tests walk this list both ways: after a full run each name must exist, after a refused run
// none may. A file missing from the list would escape both checks.
const char *const kOutputs[] = {"wavelet.wav",   "out.wav",     "wavelet_separable.pgm",
                                "separable.pgm", "wavelet.pgm", "out.pgm"};

// The program sits in the build tree at apps/wavedemo/, the tests at tests/.
std::string program() {
  // The link resolves to the running test binary, so the result does not depend on the working
  // folder. From tests/ under the build tree, the first parent_path drops the binary's name and
  // the second drops tests, which leaves the build root to go down from.
  auto self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path().parent_path() / "apps" / "wavedemo" / "wavedemo").string();
}

struct Outcome {
  // An exit status lies in 0 to 255, so -1 can't be mistaken for one: a run that did not end
  // normally fails each status check.
  int status = -1;
  std::string out, err;
};

// The run is bounded (timeout's status 124 then fails the test): an input
// the program waits on must not hang the suite.
Outcome run_in(const scratch::Folder &dir, const std::string &args = "") {
  // The program looks for its inputs in the working folder, hence the cd; && keeps it from running
  // elsewhere if the cd fails. The quotes keep paths with spaces whole, while args is left bare so
  // that the shell splits it, and an empty args adds no argument. Both redirections land in the
  // scratch folder, where they are read back below.
  std::string command = "cd '" + dir.dir().string() + "' && timeout 60 '" + program() + "' " + args +
                        " > stdout.txt 2> stderr.txt";
  int raw = std::system(command.c_str());
  Outcome r;
  // std::system returns a wait status, not the exit code: on Linux an exit with 1 arrives as 256,
  // so it must be unpacked before it is compared.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  Bytes out = scratch::read_bytes(dir.path("stdout.txt")), err = scratch::read_bytes(dir.path("stderr.txt"));
  r.out.assign(out.begin(), out.end());
  r.err.assign(err.begin(), err.end());
  return r;
}

// copy_file throws if the target is already there, so a sample can be copied once into a given
// folder.
void copy_sample(const scratch::Folder &dir, const char *name) {
  std::filesystem::copy_file(std::string(ZU_SOURCE_DIR) + "/data/" + name, dir.path(name));
}

// The pixel bytes of a P5 file: its last width × height bytes.
Bytes pixels(const std::string &file, mat reference) {
  // Counting back from the end skips the header without parsing it, so two files whose headers
  // differ, for instance in a comment line, can still be compared. It relies on one byte per
  // pixel: a 50x64 reference takes the last 3200 bytes. The reference gives the size alone, and a
  // file too short for it yields an empty result, which differs from real pixels.
  Bytes b = scratch::read_bytes(file);
  std::size_t n = std::size_t(mat_height(reference)) * mat_width(reference);
  return b.size() < n ? Bytes{} : Bytes(b.end() - std::ptrdiff_t(n), b.end());
}

// What the writers make of a value: half up and clamped for pixels, half
// away from zero and clamped for 16-bit samples.
double as_pixel(double x) { return std::floor(std::min(255.0, std::max(0.0, x + 0.5))); }
// The two branches mirror each other: 2.5 gives floor(3.0) = 3 and -2.5 gives ceil(-3.0) = -3,
// where a plain floor(x + 0.5) would give -2. Clamping comes after rounding, so 32767.6 becomes
// 32768 and then 32767.
double as_sample16(double x) {
  double r = x > 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
  return std::min(32767.0, std::max(-32768.0, r));
}

TEST(Wavedemo, RunsOnTheSampleDataAndWritesTheSixFiles) {
  scratch::Folder dir;
  copy_sample(dir, "test.wav");
  copy_sample(dir, "test.pgm");
  Outcome r = run_in(dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  mat sound = mat_wav_read(dir.path("test.wav").c_str());
  mat image = mat_pgm_read(dir.path("test.pgm").c_str());
  const int length = mat_width(sound), height = mat_height(image), width = mat_width(image);
  // The whole transcript is compared, so order, tabs and line ends count. The size appears in both
  // orders: height first after PGM, width first before the maxval.
  std::string expected = "file name = test.wav\nchannels = 1\nsampling rate = 16000\ndepth = 16\nlength = " +
                         std::to_string(length) + " samples/channel\n" + "PGM " + std::to_string(height) +
                         "x" + std::to_string(width) + "\n" +
                         "file name = test.pgm\npnm type = 5\n" + std::to_string(width) + "x" +
                         std::to_string(height) +
                         " -> maxval=255\ncomments= rose, rendered in grey by make-sample-data\n\n" +
                         "height(m) = " + std::to_string(height) + "\tmaxheight(m) = " +
                         std::to_string(height) + "\nwidth(m) = " + std::to_string(width) +
                         "\tmaxwidth(m) = " + std::to_string(width) + "\n";
  EXPECT_EQ(r.out, expected);
  for (const char *name : kOutputs) EXPECT_TRUE(std::filesystem::exists(dir.path(name))) << name;

  // The 5/3 round trip and both image round trips give the inputs back.
  EXPECT_EQ(scratch::read_bytes(dir.path("out.wav")), scratch::read_bytes(dir.path("test.wav")));
  // The image comparisons leave the header out, unlike the sound's, which is byte for byte.
  EXPECT_EQ(pixels(dir.path("out.pgm"), image), pixels(dir.path("test.pgm"), image));
  EXPECT_EQ(pixels(dir.path("separable.pgm"), image), pixels(dir.path("test.pgm"), image));

  // The coefficients, recomputed here, rescaled and rounded as the writers do.
  vec coefficients = zu_dwt(sound[0], zu_wavelet_lifting_53, 4);
  mat heard = mat_wav_read(dir.path("wavelet.wav").c_str());
  // This stops the test before the loop could index past the end of a shorter sound.
  ASSERT_EQ(mat_width(heard), length);
  int loud = 0;
  for (int t = 0; t < length; t++) {
    // Exact equality on doubles works here because both sides are whole numbers after rounding. A
    // coefficient of 1000 is divided to 31.25 and must read back as 31.
    ASSERT_EQ(heard[0][t], as_sample16(coefficients[t] / 32)) << t;
    // Coefficients smaller than 16 in magnitude round to 0 after the division by 32. Without some
    // large ones, a file of zeros could match and the loop would prove little.
    loud += std::fabs(coefficients[t]) > 1000;
  }
  EXPECT_GT(loud, 0) << "some coefficients should be large enough to survive the division";

  mat pyramid = zu_dwt2D(image, zu_wavelet_lifting_97, 5);
  mat seen = mat_pgm_read(dir.path("wavelet.pgm").c_str());
  // Adding 128 puts a zero coefficient at mid-grey so that both signs show. A coefficient of -200
  // becomes -72 and is clamped to 0, and those from 127 up end at 255.
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) ASSERT_EQ(seen[y][x], as_pixel(pyramid[y][x] + 128)) << y << "," << x;

  // The library's objects are C structs built in storage the caller supplies, with the base struct
  // embedded as super. The 1D wavelet is built first because the separable 2D transform takes a
  // pointer to its base.
  zu_wavelet_t *w = zu_wavelet_t_instanciate(static_cast<zu_wavelet_t *>(std::malloc(sizeof(zu_wavelet_t))),
                                             0, zu_wavelet_lifting_97, 1);
  zu_separable2D_t *s = zu_separable2D_t_instanciate(
      static_cast<zu_separable2D_t *>(std::malloc(sizeof(zu_separable2D_t))), 0, &w->super);
  // The call goes through a function pointer, so the object has to be passed explicitly as the
  // first argument. The returned matrix is released by the test along with the others.
  mat separable = reinterpret_cast<mat>(s->super.transform(&s->super, reinterpret_cast<Mat>(image)));
  mat seen_separable = mat_pgm_read(dir.path("wavelet_separable.pgm").c_str());
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      ASSERT_EQ(seen_separable[y][x], as_pixel(separable[y][x] + 128)) << y << "," << x;
  // Destruction runs in reverse order of construction: s was given a pointer to w, so w must
  // outlive it.
  s->super.super.destructor(&s->super.super);
  w->super.super.destructor(&w->super.super);

  for (mat m : {sound, image, heard, pyramid, seen, separable, seen_separable}) mat_delete(m);
  vec_delete(coefficients);
}

// A stereo sound and a small synthetic picture: channel 1 passes through.
TEST(Wavedemo, LeavesTheOtherChannelsAlone) {
  scratch::Folder dir;
  mat sound = mat_new(2, 1001);
  // Both channels are rounded to whole numbers well inside the 16-bit range (channel 1 stays
  // within -5007 to 4993), so writing and rereading them loses nothing and vec_eq can demand exact
  // equality. Different signals make a swap of channels visible.
  for (int t = 0; t < 1001; t++) {
    sound[0][t] = std::round(8000 * std::sin(t * 0.05));
    sound[1][t] = std::round(5000 * std::cos(t * 0.013)) - 7;
  }
  mat_wav_write(dir.path("test.wav").c_str(), sound, 8000, 16);
  mat image = mat_new(50, 64);
  // The remainder keeps each pixel a whole number from 0 to 255: x = 63, y = 49 gives 4116 % 256 =
  // 20. Unequal sides reveal swapped height and width.
  for (int y = 0; y < 50; y++)
    for (int x = 0; x < 64; x++) image[y][x] = (x * x + 3 * y) % 256;
  mat_pgm_write(dir.path("test.pgm").c_str(), image);

  Outcome r = run_in(dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("channels = 2\n"));
  EXPECT_THAT(r.out, HasSubstr("PGM 50x64\n"));
  mat heard = mat_wav_read(dir.path("wavelet.wav").c_str());
  mat back = mat_wav_read(dir.path("out.wav").c_str());
  ASSERT_EQ(mat_height(heard), 2);
  ASSERT_EQ(mat_height(back), 2);
  EXPECT_EQ(vec_eq(heard[1], sound[1]), 1);
  EXPECT_EQ(vec_eq(back[1], sound[1]), 1);
  EXPECT_EQ(vec_eq(back[0], sound[0]), 1);
  // Channel 0 must have changed; otherwise a program that merely copied its input would pass the
  // checks around this one.
  EXPECT_EQ(vec_eq(heard[0], sound[0]), 0);
  mat rebuilt = mat_pgm_read(dir.path("out.pgm").c_str());
  EXPECT_EQ(mat_eq(rebuilt, image), 1);
  for (mat m : {sound, image, heard, back, rebuilt}) mat_delete(m);
}

// Run outside a folder with the inputs (a newcomer's first try), it says
// what it needs and where the samples are, after the two messages.
const char kExplanation[] =
    "wavedemo reads test.wav and test.pgm in the working folder; the project's data/ folder holds a sample of "
    "each (`make demo` runs wavedemo on them in out/demo/)\n";

TEST(Wavedemo, MissingSoundStopsWithBothMessagesAndSaysWhatItNeeds) {
  scratch::Folder dir;
  copy_sample(dir, "test.pgm");
  Outcome r = run_in(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Unable to open file test.wav\n");
  EXPECT_EQ(r.err, std::string("unable to open file test.wav\n") + kExplanation);
  // The sound is read before the image, so stopping on it leaves no output at all, even with a
  // good image present.
  for (const char *name : kOutputs) EXPECT_FALSE(std::filesystem::exists(dir.path(name))) << name;
}

TEST(Wavedemo, MissingImageSaysWhatItNeeds) {
  scratch::Folder dir;
  copy_sample(dir, "test.wav");
  Outcome r = run_in(dir);
  EXPECT_EQ(r.status, 1);
  // Just the end of stderr is fixed here; the state of the sound's output after this stop is
  // checked by the MissingImage case further down.
  EXPECT_THAT(r.err, ::testing::EndsWith(std::string("unable to open file test.pgm\n") + kExplanation));
}

// --help and --version answer in any folder, with status 0 and nothing read
// or written; another argument is refused with the usage.
struct CommandLine {
  const char *name, *args;
  int status;
  const char *out_has, *err_has;
};

class WavedemoCommandLine : public ::testing::TestWithParam<CommandLine> {};

TEST_P(WavedemoCommandLine, AnswersWithoutTouchingFiles) {
  const CommandLine &c = GetParam();
  scratch::Folder dir;
  // Both inputs are supplied on purpose: the absence of outputs then shows that the argument ended
  // the run, not a missing file.
  copy_sample(dir, "test.wav");
  copy_sample(dir, "test.pgm");
  Outcome r = run_in(dir, c.args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_THAT(r.out, HasSubstr(c.out_has));
  EXPECT_THAT(r.err, HasSubstr(c.err_has));
  for (const char *name : kOutputs) EXPECT_FALSE(std::filesystem::exists(dir.path(name))) << name;
}

// An unknown argument exits with 2, which keeps it distinct from the 1 given for unusable inputs.
// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Arguments, WavedemoCommandLine,
    ::testing::Values(CommandLine{"Help", "--help", 0, "usage: wavedemo [--help | --version]\n\nWavelet", ""},
                      CommandLine{"ShortHelp", "-h", 0, "test.wav (PCM WAV) and test.pgm", ""},
                      CommandLine{"Version", "--version", 0, "wavedemo (libzu) 0.", ""},
                      CommandLine{"Unknown", "--frobnicate", 2, "", "wavedemo: unexpected argument --frobnicate\nusage:"}),
    [](const auto &info) { return std::string(info.param.name); });

// Inputs the program cannot use: it stops with a message and status 1 (and,
// in the sanitizer build, with nothing left allocated).
struct Unusable {
  const char *name;
  // Fills the scratch folder before the run. Lambdas and plain functions such as sample_sound both
  // fit.
  std::function<void(const scratch::Folder &)> prepare;
  std::string message;
  bool sound_written;  // whether the sound's two files come before the stop
};

class WavedemoStops : public ::testing::TestWithParam<Unusable> {};

TEST_P(WavedemoStops, WithAMessageAndStatusOne) {
  const Unusable &c = GetParam();
  scratch::Folder dir;
  c.prepare(dir);
  Outcome r = run_in(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr(c.message));
  // Compared in both directions: a sound written when it should not be fails just as a missing one
  // does.
  EXPECT_EQ(std::filesystem::exists(dir.path("out.wav")), c.sound_written);
  EXPECT_FALSE(std::filesystem::exists(dir.path("out.pgm")));
}

void sample_sound(const scratch::Folder &dir) { copy_sample(dir, "test.wav"); }
void sample_image(const scratch::Folder &dir) { copy_sample(dir, "test.pgm"); }
void square_image(const scratch::Folder &dir, int side) {
  mat m = mat_new_zeros(side, side);
  mat_pgm_write(dir.path("test.pgm").c_str(), m);
  mat_delete(m);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, WavedemoStops,
    ::testing::Values(
        Unusable{"InvalidSoundHeader",
                 [](const scratch::Folder &d) {
                   // A WAV file in the usual form opens with RIFF, so the fourth letter already
                   // rules this one out.
                   scratch::write_text(d.path("test.wav"), "RIFX and something else entirely....");
                   sample_image(d);
                 },
                 "invalid sound file test.wav\n", false},
        Unusable{"SoundTooShort",
                 [](const scratch::Folder &d) {
                   // One sample short of the minimum of 9, so the limit is tested at its edge.
                   mat m = mat_new_zeros(1, 8);
                   mat_wav_write(d.path("test.wav").c_str(), m, 8000, 16);
                   mat_delete(m);
                   sample_image(d);
                 },
                 "sound file test.wav holds 8 samples: at least 9 are needed for 4 levels\n", false},
        // A FIFO without a writer: refused at once, never waited on.
        Unusable{"SoundIsAFifo",
                 [](const scratch::Folder &d) {
                   // Opening a FIFO for reading normally blocks until a writer appears; a program
                   // that did so would be ended by the timeout with status 124, not 1. A failed
                   // ASSERT here leaves the lambda, not the test body, but the failure is still
                   // recorded.
                   ASSERT_EQ(::mkfifo(d.path("test.wav").c_str(), 0600), 0);
                   sample_image(d);
                 },
                 "unable to open file test.wav\n", false},
        Unusable{"ImageIsAFifo",
                 [](const scratch::Folder &d) {
                   sample_sound(d);
                   ASSERT_EQ(::mkfifo(d.path("test.pgm").c_str(), 0600), 0);
                 },
                 "unable to open file test.pgm\n", true},
        Unusable{"SoundIsAFolder",
                 [](const scratch::Folder &d) {
                   // On Linux a folder can be opened for reading and fails at the first read, so a
                   // successful open does not prove that the input is a file.
                   std::filesystem::create_directory(d.path("test.wav"));
                   sample_image(d);
                 },
                 "unable to open file test.wav\n", false},
        Unusable{"MissingImage", sample_sound, "unable to open file test.pgm\n", true},
        Unusable{"InvalidImageHeader",
                 [](const scratch::Folder &d) {
                   sample_sound(d);
                   // The header asks for a maxval of 256, one more than a single byte can hold,
                   // and no pixel data follows it.
                   scratch::write_text(d.path("test.pgm"), "P5\n64 64\n256\n");
                 },
                 "invalid image file test.pgm\n", true},
        Unusable{"ImageTooSmall",
                 [](const scratch::Folder &d) {
                   sample_sound(d);
                   square_image(d, 48);
                 },
                 "image file test.pgm is 48x48: at least 49x49 pixels are needed for 5 levels\n", true}),
    [](const auto &info) { return std::string(info.param.name); });

// The counterpart of ImageTooSmall: 48 is refused and 49 accepted, which pins the limit from both
// sides.
TEST(Wavedemo, SmallestImageIsAccepted) {
  scratch::Folder dir;
  sample_sound(dir);
  square_image(dir, 49);
  Outcome r = run_in(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path("out.pgm")));
}

}  // namespace
