// The files of a run: output names, folders, and the log, which must never
// overwrite an earlier run's and must hold every entry as soon as it is made.
#include "hushmark/session_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "io/scratch_files.hpp"

namespace {

std::string contents(const std::string &path) {
  scratch::Bytes b = scratch::read_bytes(path);
  return std::string(b.begin(), b.end());
}

// Runs f with the scratch folder as the working directory.
template <class F>
void inside(const scratch::Folder &dir, F &&f) {
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.dir());
  f();
  std::filesystem::current_path(here);
}

TEST(SessionFiles, NamesOfTheOutputs) {
  EXPECT_EQ(hushmark::base_name("lena.bmp"), "lena.bmp");
  EXPECT_EQ(hushmark::base_name("images/set 1/lena.bmp"), "lena.bmp");
  EXPECT_EQ(hushmark::transform_dump_path("lena.bmp"), "dwt_lena.bmp.tim");
  std::tm t{};
  t.tm_year = 2026 - 1900, t.tm_mon = 0, t.tm_mday = 5, t.tm_hour = 7, t.tm_min = 3, t.tm_sec = 9;
  EXPECT_EQ(hushmark::time_stamp(t), "20260105_07_03_09");
}

TEST(SessionFiles, FoldersAreMadeWhenMissing) {
  scratch::Folder dir;
  inside(dir, [] {
    EXPECT_TRUE(hushmark::ensure_folder("_sb"));
    EXPECT_TRUE(hushmark::ensure_folder("_sb"));
    scratch::write_text("_output", "a file in the way");
    EXPECT_FALSE(hushmark::ensure_folder("_output"));
  });
  EXPECT_TRUE(std::filesystem::is_directory(dir.path("_sb")));
}

TEST(SessionFiles, RunsInTheSameSecondKeepSeparateLogs) {
  scratch::Folder dir;
  std::tm t{};
  t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 15, t.tm_hour = 12, t.tm_min = 0, t.tm_sec = 1;
  inside(dir, [&] {
    ASSERT_TRUE(hushmark::ensure_folder("_output"));
    std::string first_path, second_path;
    std::FILE *first = hushmark::create_log(t, 2, first_path);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(hushmark::log_accepted(first, "images/lena.bmp", 2, 1, 0.0005, 0.00002));
    // Flushed at once: the entry is in the file while the log is still open.
    const std::string first_text =
        "curve: 2 (1: linear, 2: ^2, 3: sqrt)\ntime: 20261215_12_00_01\n"
        "im: images/lena.bmp, wavSB: [2,1]\nacoef : 0.000500000000\nbcoef : 0.000020000000\n\n";
    EXPECT_EQ(contents(first_path), first_text);
    std::FILE *second = hushmark::create_log(t, 3, second_path);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first_path, "_output/output_20261215_12_00_01.log");
    EXPECT_EQ(second_path, "_output/output_20261215_12_00_01_02.log");
    EXPECT_EQ(contents(second_path), "curve: 3 (1: linear, 2: ^2, 3: sqrt)\ntime: 20261215_12_00_01\n");
    EXPECT_EQ(contents(first_path), first_text);
    std::fclose(first);
    std::fclose(second);
  });
}

// A listing by name shows the logs in the order their runs started, also
// past the ninth run of a second and beside the next second's log; when
// every name of a second is taken, no log is made rather than one
// overwritten.
TEST(SessionFiles, NamesOfOneSecondSortAsTheRunsStarted) {
  scratch::Folder dir;
  std::tm t{};
  t.tm_year = 127, t.tm_mon = 0, t.tm_mday = 3, t.tm_hour = 11, t.tm_min = 28, t.tm_sec = 1;
  std::tm next_second = t;
  next_second.tm_sec = 2;
  inside(dir, [&] {
    ASSERT_TRUE(hushmark::ensure_folder("_output"));
    std::vector<std::string> created;
    std::string path;
    for (const std::tm &when : {next_second, t}) {
      std::FILE *log = hushmark::create_log(when, 1, path);
      ASSERT_NE(log, nullptr);
      std::fclose(log);
      created.push_back(std::filesystem::path(path).filename().string());
    }
    for (int n = 2; n <= hushmark::kMaxLogsPerSecond; ++n) {
      std::FILE *log = hushmark::create_log(t, 1, path);
      ASSERT_NE(log, nullptr) << "run " << n;
      std::fclose(log);
      created.push_back(std::filesystem::path(path).filename().string());
    }
    std::vector<std::string> listed;
    for (const auto &e : std::filesystem::directory_iterator("_output")) listed.push_back(e.path().filename().string());
    std::sort(listed.begin(), listed.end());
    // The next second's log comes last, after every run of this one.
    std::rotate(created.begin(), created.begin() + 1, created.end());
    EXPECT_EQ(listed, created);
    EXPECT_EQ(created[9], "output_20270103_11_28_01_10.log");

    errno = 0;
    EXPECT_EQ(hushmark::create_log(t, 1, path), nullptr);
    EXPECT_EQ(errno, EEXIST);
    const auto files = std::distance(std::filesystem::directory_iterator("_output"), {});
    EXPECT_EQ(files, hushmark::kMaxLogsPerSecond + 1);
  });
}

TEST(SessionFiles, NoLogWithoutItsFolder) {
  scratch::Folder dir;
  std::tm t{};
  inside(dir, [&] {
    std::string path;
    EXPECT_EQ(hushmark::create_log(t, 1, path), nullptr);
    EXPECT_EQ(errno, ENOENT);
  });
}

}  // namespace
