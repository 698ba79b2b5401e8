// The hushmark-report program on an experiment folder made by the test: the
// sample pictures, logs in hushmark's format and files that are no logs.
// What it reads, what it says, what it writes, and that it writes nothing
// into the experiment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hushmark_report/report_run.hpp"
#include "io/scratch_files.hpp"

using ::testing::HasSubstr;
namespace fs = std::filesystem;
using report_run::lines_of;
using report_run::Outcome;
using report_run::text_of;

namespace {

// The stamp is used twice by the callers, in the time line here and in the log's file name. The
// entries are joined as they are, so each must bring its own closing empty line.
std::string log_text(int curve, const std::string &stamp, const std::vector<std::string> &entries) {
  std::string t = "curve: " + std::to_string(curve) + " (1: linear, 2: ^2, 3: sqrt)\ntime: " + stamp + "\n";
  for (const std::string &e : entries) t += e;
  return t;
}

// The subband is given as it stands in the log, level then orientation: "2,1".
std::string entry(const std::string &name, const std::string &subband, const std::string &a, const std::string &b) {
  return "im: " + name + ", wavSB: [" + subband + "]\nacoef : " + a + "\nbcoef : " + b + "\n\n";
}

// Every file under `dir` with its size and time of change.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> snapshot(const fs::path &dir) {
  // Keyed by path, so comparing two snapshots shows files added or removed as well as changed.
  // Folders are listed with size 0, but their time of change would still give away a file made and
  // deleted inside them.
  std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> files;
  for (const auto &e : fs::recursive_directory_iterator(dir))
    files[e.path().string()] = {e.is_regular_file() ? e.file_size() : 0, e.last_write_time()};
  return files;
}

// Compares the eight-byte PNG signature. substr accepts a shorter or empty file, which then simply
// does not match.
bool is_png(const std::string &path) { return text_of(path).substr(0, 8) == "\x89PNG\r\n\x1a\n"; }

class ReportProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path("exp/_output"));
    for (const char *name : {"rose.bmp", "sky.bmp"})
      fs::copy_file(std::string(ZU_SOURCE_DIR) + "/data/hushmark/" + name, dir.path(std::string("exp/") + name));
    // The playlist the sessions ran: the levels of each picture's transform.
    scratch::write_text(dir.path("exp/playlist.txt"), "1 2\nrose.bmp 3 2 1\nsky.bmp 4 1 3\n");
    scratch::write_text(dir.path("exp/_output/output_20260105_07_03_09.log"),
                        log_text(1, "20260105_07_03_09",
                                 {entry("rose.bmp", "2,1", "0.000040000000", "0.000020000000"),
                                  entry("sky.bmp", "1,3", "0.000020000000", "0.160000000000")}));
    // A session killed on its second picture, and a copy cut in its first.
    const std::string second = log_text(1, "20260105_08_00_00",
                                        {entry("rose.bmp", "2,1", "0.000080000000", "0.000020000000"),
                                         entry("sky.bmp", "1,3", "0.000020000000", "0.080000000000")});
    scratch::write_text(dir.path("exp/_output/output_20260105_08_00_00.log"), second.substr(0, second.size() - 20));
    scratch::write_text(dir.path("exp/_output/notes.txt"), "observer 2 wore glasses\n");
    scratch::Bytes binary(3000);
    for (std::size_t k = 0; k < binary.size(); ++k) binary[k] = std::uint8_t(k * 37);
    scratch::write_bytes(dir.path("exp/_output/zz.log"), binary);
  }

  // The working directory of the runs. Outputs named without a folder land here beside exp, so
  // they do not disturb the snapshot of exp.
  scratch::Folder dir;
};

TEST_F(ReportProgram, ReadsWhatItCanSaysWhatItCannotAndWritesOnlyItsOutputs) {
  const auto before = snapshot(dir.path("exp"));
  // The folder and one of its logs again: each log is read once.
  const Outcome r = report_run::report(dir.dir(), {"--csv", "t.csv", "--summary", "s.csv", "--plot", "p.png", "--sheet", "sheet.png",
                             "exp", "exp/_output/output_20260105_07_03_09.log"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(snapshot(dir.path("exp")), before);

  const std::vector<std::string> said = lines_of(r.err);
  ASSERT_EQ(said.size(), 3u) << r.err;
  EXPECT_THAT(said[0], HasSubstr("hushmark-report: exp/_output/notes.txt:1: not a hushmark log"));
  EXPECT_THAT(said[1], HasSubstr("hushmark-report: exp/_output/output_20260105_08_00_00.log:7: the log is cut short"));
  EXPECT_THAT(said[2], HasSubstr("hushmark-report: exp/_output/zz.log:1: not a hushmark log: its first line is binary"));

  const std::vector<std::string> table = lines_of(text_of(dir.path("t.csv")));
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0], "session,time,curve,picture,level,orientation,acoef,bcoef,noise_rms");
  const std::string first = "exp/_output/output_20260105_07_03_09.log,2026-01-05 07:03:09,1,";
  EXPECT_THAT(table[1], HasSubstr(first + "rose.bmp,2,1,0.000040000000,0.000020000000,"));
  EXPECT_THAT(table[2], HasSubstr(first + "sky.bmp,1,3,0.000020000000,0.160000000000,"));
  EXPECT_THAT(table[3], HasSubstr("exp/_output/output_20260105_08_00_00.log,2026-01-05 08:00:00,1,rose.bmp,2,1,"
                                  "0.000080000000,0.000020000000,"));
  // The floor dominates on the smooth sky: its amplitude is near b / 2 (a
  // quarter of the coefficients, a nearly orthonormal transform).
  const double sky = std::stod(table[2].substr(table[2].rfind(',') + 1));
  EXPECT_NEAR(sky, 0.08, 0.01);

  const std::vector<std::string> summary = lines_of(text_of(dir.path("s.csv")));
  ASSERT_EQ(summary.size(), 3u);
  EXPECT_THAT(summary[1], HasSubstr("rose.bmp,2,1,1,2,2,5e-05,6e-05,7e-05,2e-05,2e-05,2e-05,"));
  EXPECT_THAT(summary[2], HasSubstr("sky.bmp,1,3,1,1,1,2e-05,2e-05,2e-05,0.16,0.16,0.16,"));
  // Two observers of the rose: their resampled medians are either value or
  // the mean of both, so the interval runs from one to the other; one of the
  // sky has none.
  const auto last = [](const std::string &row, int back) {
    std::size_t end = row.size();
    for (int k = 0; k < back; ++k) end = row.rfind(',', end - 1);
    const std::size_t start = row.rfind(',', end - 1) + 1;
    return row.substr(start, end - start);
  };
  std::string rose[] = {last(table[1], 0), last(table[3], 0)};
  if (std::stod(rose[0]) > std::stod(rose[1])) std::swap(rose[0], rose[1]);
  EXPECT_EQ(last(summary[1], 1) + "," + last(summary[1], 0), rose[0] + "," + rose[1]);
  EXPECT_EQ(last(summary[2], 1) + "," + last(summary[2], 0), ",");

  EXPECT_TRUE(is_png(dir.path("p.png")));
  EXPECT_TRUE(is_png(dir.path("sheet.png")));
}

TEST_F(ReportProgram, WithoutOutputsTheSummaryGoesToStdout) {
  // Naming the log itself leaves the damaged files of the folder unread, which is why stderr must
  // be empty.
  const Outcome r = report_run::report(dir.dir(), {"exp/_output/output_20260105_07_03_09.log"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> summary = lines_of(r.out);
  // The heading and one line for each of the two pictures.
  ASSERT_EQ(summary.size(), 3u) << r.out;
  EXPECT_THAT(summary[0], HasSubstr("picture,level,orientation,curve,observers,accepted,"));
}

// The extension picks the format. A TMPDIR that names no folder does not
// stop the plot: its numbers go through /tmp instead. The figures name what
// they show (an SVG keeps its text as text), and the sheet whether a marked
// picture is the one the median observer's session kept (the rose's) or
// marked again by the report (the sky's, which that session did not keep).
TEST_F(ReportProgram, PlotAndSheetAsSvg) {
  fs::create_directories(dir.path("exp/_marked/output_20260105_07_03_09"));
  fs::copy_file(dir.path("exp/rose.bmp"), dir.path("exp/_marked/output_20260105_07_03_09/marked_sb.2.1_rose.bmp"));
  const char *tmpdir = std::getenv("TMPDIR");
  const std::string kept = tmpdir ? tmpdir : "";
  ::setenv("TMPDIR", dir.path("no such folder").c_str(), 1);
  const Outcome r = report_run::report(dir.dir(), {"--plot", "p.svg", "--sheet", "s.svg", "exp"});
  if (tmpdir)
    ::setenv("TMPDIR", kept.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string plot = text_of(dir.path("p.svg"));
  EXPECT_THAT(plot, HasSubstr("<svg"));
  for (const char *shown : {"rose.bmp", "level 2 vertical detail", "sky.bmp", "level 1 horizontal detail",
                            "noise amplitude at the visibility threshold (grey levels RMS)",
                            "session 2026-01-05 07:03:09", "session 2026-01-05 08:00:00", "95 % bootstrap interval"})
    EXPECT_THAT(plot, HasSubstr(shown));
  const std::string sheet = text_of(dir.path("s.svg"));
  for (const char *shown : {"unmarked", "level 2 vertical detail, linear curve", "marked (the picture accepted)",
                            "level 1 horizontal detail, linear curve", "marked (again, by this report)",
                            "marked - unmarked"})
    EXPECT_THAT(sheet, HasSubstr(shown));
}

TEST_F(ReportProgram, AMissingPictureLeavesItsAmplitudeEmpty) {
  fs::remove(dir.path("exp/sky.bmp"));
  // With "-" the table goes to stdout, and the notice about the picture stays apart on stderr.
  const Outcome r = report_run::report(dir.dir(), {"--csv", "-", "exp/_output/output_20260105_07_03_09.log"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "hushmark-report: cannot read the picture exp/sky.bmp: No such file or directory; its noise "
                   "amplitudes are left empty\n");
  const std::vector<std::string> table = lines_of(r.out);
  ASSERT_EQ(table.size(), 3u);
  // noise_rms is the last column, so a line ending in a comma has no amplitude. The rose entry
  // keeps its number: one missing picture does not affect the others.
  EXPECT_NE(table[1].back(), ',');
  EXPECT_EQ(table[2].back(), ',');
}

TEST_F(ReportProgram, CommandLineProblems) {
  const struct {
    std::vector<std::string> args;
    const char *says;
    int status;
  } cases[] = {
      {{}, "hushmark-report: no experiment folder or log named\nusage: hushmark-report [--csv FILE]", 2},
      {{"--table", "t.csv", "exp"}, "hushmark-report: unknown option --table\nusage:", 2},
      {{"exp", "--csv"}, "hushmark-report: --csv needs a file name\n", 2},
      {{"nowhere"}, "hushmark-report: cannot read nowhere: No such file or directory\n"
                    "hushmark-report: no hushmark log could be read\n", 1},
      {{"exp/_output"}, "hushmark-report: cannot read exp/_output/_output: No such file or directory (not an "
                        "experiment folder?)\nhushmark-report: no hushmark log could be read\n", 1},
      {{"exp/_output/notes.txt"}, "not a hushmark log", 1},
      // Refused at once, never waited on.
      {{"fifo"}, "hushmark-report: fifo: cannot be read: not a regular file\n", 1},
  };
  ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0644), 0);
  for (const auto &c : cases) {
    const Outcome r = report_run::report(dir.dir(), c.args);
    EXPECT_EQ(r.status, c.status) << c.says;
    EXPECT_THAT(r.err, HasSubstr(c.says));
  }
  // An output that cannot be written fails the run; the others are made.
  const Outcome r = report_run::report(
      dir.dir(), {"--csv", "no/such/folder/t.csv", "--plot", "no/such/folder/p.png", "--summary", "s.csv", "exp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("hushmark-report: cannot write no/such/folder/t.csv: No such file or directory\n"));
  EXPECT_THAT(r.err, HasSubstr("hushmark-report: cannot write no/such/folder/p.png: No such file or directory\n"));
  EXPECT_TRUE(fs::exists(dir.path("s.csv")));
}

// Runs the report with a watchdog standing by: should the program still be
// waiting on one of the FIFOs after half a minute, the watchdog opens and
// closes them for reading, so that a program that blocks on a FIFO fails
// the test (it goes on, or dies writing into the closed pipe) instead of
// hanging it.
Outcome report_beside_fifos(const fs::path &dir, const std::vector<std::string> &args,
                            const std::vector<std::string> &fifos) {
  std::mutex m;
  std::condition_variable ended;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    if (ended.wait_for(lock, std::chrono::seconds(30), [&] { return done; })) return;
    for (const std::string &fifo : fifos) ::close(::open((dir / fifo).c_str(), O_RDONLY | O_NONBLOCK));
  });
  const Outcome r = report_run::report(dir, args);
  {
    std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  ended.notify_one();
  watchdog.join();
  return r;
}

// Every output is written exactly as named, or refused by name with status 2
// before any work: a figure whose extension picks no format (matplotlib
// would add ".png" to a bare name), and anything but a regular file where a
// file is to be written (a FIFO no one reads, a device, a folder). The
// experiment is not read: its three problems are not said.
TEST_F(ReportProgram, OutputsItCannotWriteAsNamedAreRefusedBeforeAnyWork) {
  for (const char *fifo : {"fifo", "fifo.png", "fifo.svg"}) ASSERT_EQ(::mkfifo(dir.path(fifo).c_str(), 0644), 0);
  const std::string formats = ": its extension picks the format: .png, .svg or .pdf\n";
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--plot", "results"}, "--plot results" + formats},
      {{"--plot", "-"}, "--plot -" + formats},
      {{"--sheet", "sheet.jpg"}, "--sheet sheet.jpg" + formats},
      {{"--csv", "fifo"}, "--csv fifo: not a regular file (- is standard output)\n"},
      {{"--summary", "fifo"}, "--summary fifo: not a regular file (- is standard output)\n"},
      {{"--plot", "fifo.png"}, "--plot fifo.png: not a regular file\n"},
      {{"--sheet", "fifo.svg"}, "--sheet fifo.svg: not a regular file\n"},
      {{"--csv", "/dev/full"}, "--csv /dev/full: not a regular file (- is standard output)\n"},
      {{"--csv", "exp"}, "--csv exp: Is a directory\n"},
      {{"--csv", "t.csv", "--summary", "./t.csv"}, "--summary ./t.csv: --csv writes that file too\n"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("exp");
    const Outcome r = report_beside_fifos(dir.dir(), args, {"fifo", "fifo.png", "fifo.svg"});
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_EQ(r.err, "hushmark-report: " + c.says);
    EXPECT_EQ(r.out, "");
  }
  for (const char *never : {"results", "results.png", "-.png", "sheet.jpg", "t.csv"})
    EXPECT_FALSE(fs::exists(dir.path(never))) << never;
  struct stat st;
  ASSERT_EQ(::stat(dir.path("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // Any case of a known extension is taken, and the file is that name.
  const Outcome r = report_run::report(dir.dir(), {"--plot", "p.PNG", "--sheet", "s.Svg", "exp"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(is_png(dir.path("p.PNG")));
  EXPECT_THAT(text_of(dir.path("s.Svg")), HasSubstr("<svg"));
  EXPECT_FALSE(fs::exists(dir.path("p.PNG.png")));
}

// A write that fails part of the way (here the file size limit, as a full
// disk would) is said, gives status 1 and leaves no part of the file that
// could pass for the whole.
TEST_F(ReportProgram, AnOutputThatCannotBeWrittenWholeIsSaidAndRemoved) {
  scratch::write_text(dir.path("t.csv"), "an earlier table\n");
  rlimit kept;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &kept), 0);
  rlimit small = kept;
  small.rlim_cur = 128;
  void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const Outcome r = report_run::report(dir.dir(), {"--csv", "t.csv", "exp/_output/output_20260105_07_03_09.log"});
  ::setrlimit(RLIMIT_FSIZE, &kept);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "hushmark-report: cannot write t.csv: File too large\n");
  EXPECT_FALSE(fs::exists(dir.path("t.csv")));
}

}  // namespace
