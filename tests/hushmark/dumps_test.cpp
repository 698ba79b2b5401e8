// The analysis dumps: the tab-separated text of a matrix, and getRange's
// statistics lines and top-left block file, with their odd conventions (a
// square divisor, a minimum starting at 1000 and a maximum at 0).
#include "hushmark/dumps.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <string>

#include "io/scratch_files.hpp"
#include "support/captured_text.hpp"

namespace {

struct Matrix {
  mat m;
  Matrix(idx_t h, idx_t w, double (*f)(idx_t, idx_t)) : m(mat_new(h, w)) {
    for (idx_t i = 0; i < h; ++i)
      for (idx_t j = 0; j < w; ++j) m[i][j] = f(i, j);
  }
  ~Matrix() { mat_delete(m); }
};

std::string text_of(mat m) {
  return zu_test::captured([&](std::FILE *f) { EXPECT_TRUE(hushmark::fmat2D_fwrite(f, m)); });
}

// getRange run in a scratch folder with an _sb folder; returns its console.
std::string range_in(const scratch::Folder &dir, mat m, int level, int orientation) {
  std::filesystem::create_directories(dir.path("_sb"));
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.dir());
  const std::string console = zu_test::captured(
      [&](std::FILE *f) { hushmark::getRange(m, level, orientation, "pic.bmp", f); });
  std::filesystem::current_path(here);
  return console;
}

TEST(Fmat2DFwrite, OneLinePerRowEveryValueTabTerminated) {
  Matrix m(2, 3, [](idx_t i, idx_t j) { return i == 1 && j == 2 ? -0.0000004 : double(i * 10 + j) + 0.25; });
  EXPECT_EQ(text_of(m.m), "0.250000\t1.250000\t2.250000\t\n10.250000\t11.250000\t-0.000000\t\n");
  mat empty = mat_new(0, 0);
  EXPECT_EQ(text_of(empty), "");
  mat_delete(empty);
}

// The values where a hand-made conversion would part from "%lf": signed
// zeros, infinities, not-a-numbers of either sign, ties of the sixth
// decimal, the extremes of the double range.
TEST(Fmat2DFwrite, ValuesAsTheCLibraryPrintsThem) {
  const double xs[] = {-0.0, INFINITY, -INFINITY, NAN, -NAN, 0.0000005, 0.0000015, 2.5e-7, 1e300,
                       -1.7976931348623157e308, 4.9e-324, 123456.7890125, -999999.9999995};
  const idx_t n = idx_t(sizeof xs / sizeof xs[0]);
  mat m = mat_new(2, n);
  std::string expected;
  for (idx_t i = 0; i < 2; ++i) {
    for (idx_t j = 0; j < n; ++j) {
      m[i][j] = i == 0 ? xs[j] : -xs[j];
      char field[400];
      std::snprintf(field, sizeof field, "%lf\t", m[i][j]);
      expected += field;
    }
    expected += '\n';
  }
  EXPECT_EQ(text_of(m), expected);
  mat_delete(m);
}

TEST(GetRange, DividesByTheWidthSquaredAndDumpsTheTopLeftBlock) {
  scratch::Folder dir;
  // 640 x 480, orientation 1 at level 1: 240 rows of 320 columns of 2, but
  // the mean divides by 320^2: 2 * 240 / 320 = 1.5; each value is 0.5 from
  // it, so the deviation is sqrt(0.25 * 240 / 320).
  Matrix wide(480, 640, [](idx_t, idx_t j) { return j >= 320 ? 2.0 : 7.0; });
  EXPECT_EQ(range_in(dir, wide.m, 1, 1), "stdev: 0.433013\nSB range: [2.000000, 2.000000]\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path("_sb/sb_pic.bmp_1_1.tim")));

  // Orientation 4 writes the H1 x W1 block of a 5 x 9 matrix, the low-pass
  // block of one level: 3 of the 5 rows and 5 of the 9 columns. Its 15
  // values sum to 165, so the mean over 5^2 is 6.6 and the squared deviations
  // sum to 1130.4: sqrt(1130.4 / 25) = 6.724284.
  Matrix small(5, 9, [](idx_t i, idx_t j) { return double(i * 9 + j); });
  EXPECT_EQ(range_in(dir, small.m, 1, 4), "stdev: 6.724284\nSB range: [0.000000, 22.000000]\n");
  const scratch::Bytes dump = scratch::read_bytes(dir.path("_sb/sb_pic.bmp_1_4.tim"));
  EXPECT_EQ(std::string(dump.begin(), dump.end()),
            "0.000000\t1.000000\t2.000000\t3.000000\t4.000000\t\n"
            "9.000000\t10.000000\t11.000000\t12.000000\t13.000000\t\n"
            "18.000000\t19.000000\t20.000000\t21.000000\t22.000000\t\n");
  // Orientation 3 of the same matrix: the high-pass rows 3 and 4, columns 0
  // to 4, values 27 to 31 and 36 to 40 (sum 335), and N = W0 - W1 = 4.
  const double mean = 335.0 / 16;
  double squares = 0;
  for (int i = 3; i < 5; ++i)
    for (int j = 0; j < 5; ++j) squares += (i * 9 + j - mean) * (i * 9 + j - mean);
  char expected[80];
  std::snprintf(expected, sizeof expected, "stdev: %lf\nSB range: [27.000000, 40.000000]\n", std::sqrt(squares / 16));
  EXPECT_EQ(range_in(dir, small.m, 1, 3), expected);
}

TEST(GetRange, StartingValuesOfTheRangeShowThrough) {
  scratch::Folder dir;
  struct Case {
    double value;
    int orientation;
    std::string console;
  } cases[] = {
      {5000, 2, "stdev: 0.000000\nSB range: [1000.000000, 5000.000000]\n"},
      {-5, 3, "stdev: 0.000000\nSB range: [-5.000000, 0.000000]\n"},
      {-5, 0, "stdev: 0.000000\n"},
  };
  for (const Case &c : cases) {
    static double value;
    value = c.value;
    Matrix m(8, 8, [](idx_t, idx_t) { return value; });
    EXPECT_EQ(range_in(dir, m.m, 1, c.orientation), c.console) << c.value << "/" << c.orientation;
  }
}

TEST(GetRange, AnUnwritableDumpIsReportedAndTheStatisticsStillPrinted) {
  scratch::Folder dir;
  Matrix m(4, 4, [](idx_t, idx_t) { return 1.0; });
  std::filesystem::create_directories(dir.path("_sb"));
  // A folder in the place of the file: it cannot be opened for writing.
  std::filesystem::create_directories(dir.path("_sb/sb_pic.bmp_1_4.tim"));
  std::string console;
  scratch::Printed p = scratch::capture([&] { console = range_in(dir, m.m, 1, 4); });
  EXPECT_EQ(console, "stdev: 0.000000\nSB range: [1.000000, 1.000000]\n");
  EXPECT_NE(p.err.find("cannot write _sb/sb_pic.bmp_1_4.tim"), std::string::npos) << p.err;
}

}  // namespace
