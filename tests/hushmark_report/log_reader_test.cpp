// Reading hushmark's logs as they are found: whole, cut anywhere, or not
// logs at all. Every complete entry counts, every flaw gets one problem that
// names its line, and nothing else is taken.
#include "hushmark-report/log_reader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hushmark/text_stream.hpp"

using ::testing::HasSubstr;
using namespace hushmark_report;

namespace {

const std::string kHeader = "curve: 3 (1: linear, 2: ^2, 3: sqrt)\ntime: 20260105_07_03_09\n";

std::string entry(const std::string &name, int level, int orientation, const std::string &a, const std::string &b) {
  return "im: " + name + ", wavSB: [" + std::to_string(level) + "," + std::to_string(orientation) +
         "]\nacoef : " + a + "\nbcoef : " + b + "\n\n";
}

LogSet read_text(const std::string &text, bool *is_log = nullptr) {
  std::FILE *in = hushmark_test::text_stream(text);
  LogSet set;
  const bool log = read_log(in, "x.log", set);
  std::fclose(in);
  if (is_log) *is_log = log;
  return set;
}

TEST(LogReader, ReadsEveryEntryOfAWholeLog) {
  const std::string text = kHeader + entry("rose.bmp", 2, 1, "0.000040000000", "0.000020000000") +
                           entry("images/sky, 2.bmp", 4, 3, "123456.000000000000", "0.000000004000");
  bool is_log = false;
  const LogSet set = read_text(text, &is_log);
  EXPECT_TRUE(is_log);
  EXPECT_TRUE(set.problems.empty());
  // Stops the test here on a wrong count, as indexing an empty vector below would be undefined.
  ASSERT_EQ(set.sessions.size(), 1u);
  EXPECT_EQ(set.sessions[0].curve, 3);
  EXPECT_EQ(set.sessions[0].time, "2026-01-05 07:03:09");
  ASSERT_EQ(set.entries.size(), 2u);
  const Entry &a = set.entries[0], &b = set.entries[1];
  EXPECT_EQ(a.picture, "rose.bmp");
  EXPECT_EQ(a.line, 3u);
  EXPECT_EQ(a.level, 2);
  EXPECT_EQ(a.orientation, 1);
  // Exact comparison holds because the log's decimal text and the literal round to the same
  // double. The text is kept beside the number with its trailing zeros.
  EXPECT_EQ(a.acoef, 0.00004);
  EXPECT_EQ(a.acoef_text, "0.000040000000");
  EXPECT_EQ(a.bcoef, 0.00002);
  EXPECT_EQ(b.picture, "images/sky, 2.bmp");  // a comma in the name is the name's
  EXPECT_EQ(b.line, 7u);
  EXPECT_EQ(b.orientation, 3);
  EXPECT_EQ(b.acoef, 123456.0);
  EXPECT_EQ(b.bcoef, 4e-9);
}

// A log cut after every byte: exactly the entries whose three lines are whole
// count, and a cut inside an entry is one problem on that entry's "im:" line.
TEST(LogReader, CutAnywhere) {
  const std::string entries[] = {entry("rose.bmp", 2, 1, "0.000040000000", "0.000020000000"),
                                 entry("sky.bmp", 1, 3, "0.000010000000", "0.000160000000")};
  const std::string text = kHeader + entries[0] + entries[1];
  // Where each entry's bcoef line ends (its line feed included).
  const std::size_t whole[] = {kHeader.size() + entries[0].size() - 1, text.size() - 1};
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
    bool is_log = false;
    const LogSet set = read_text(text.substr(0, cut), &is_log);
    const std::size_t complete = (cut >= whole[0]) + (cut >= whole[1]);
    EXPECT_EQ(set.entries.size(), complete);
    if (cut < kHeader.size()) {
      EXPECT_FALSE(is_log);
      ASSERT_EQ(set.problems.size(), 1u);
      // The line that is cut: none of an empty file, the curve line up to
      // its line feed, then the time line.
      const std::size_t first_line = kHeader.find('\n') + 1;
      EXPECT_EQ(set.problems[0].line, cut == 0 ? 0u : cut < first_line ? 1u : 2u);
      continue;
    }
    EXPECT_TRUE(is_log);
    const bool inside = cut > kHeader.size() + (complete ? entries[0].size() : 0) &&
                        cut < (complete ? whole[1] : whole[0]);
    // The empty line closing an entry may be cut off without loss.
    ASSERT_EQ(set.problems.size(), inside ? 1u : 0u);
    if (inside) {
      EXPECT_EQ(set.problems[0].line, complete ? 7u : 3u);
      EXPECT_THAT(set.problems[0].what, HasSubstr("cut short inside this entry"));
    }
  }
}

// One damaged file and what must come of it. The name becomes part of the test's name, so it may
// hold only letters and digits. A problem line of 0 means the file as a whole.
struct HostileCase {
  const char *name;
  std::string text;
  bool is_log;
  std::size_t entries;
  std::vector<std::size_t> problem_lines;  // in order
  const char *says;                        // in the first problem
};

class Hostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, OneProblemPerFlawAndTheRestIsRead) {
  const HostileCase &c = GetParam();
  // Starts as the wrong answer, so the check below can pass only if the value is really set.
  bool is_log = !c.is_log;
  const LogSet set = read_text(c.text, &is_log);
  EXPECT_EQ(is_log, c.is_log);
  EXPECT_EQ(set.entries.size(), c.entries);
  std::vector<std::size_t> lines;
  for (const Problem &p : set.problems) lines.push_back(p.line);
  EXPECT_EQ(lines, c.problem_lines);
  ASSERT_FALSE(set.problems.empty());
  EXPECT_THAT(set.problems[0].what, HasSubstr(c.says));
  for (const Problem &p : set.problems) {
    EXPECT_EQ(p.file, "x.log");
    // The cases include a first line of 1 MiB and a picture name of 3000 characters, so a message
    // has to shorten what it quotes to stay under this bound.
    EXPECT_LT(p.what.size(), 400u) << "a problem is one readable line";
    EXPECT_EQ(p.what.find('\n'), std::string::npos);
  }
}

// Placed after a flaw in the cases below: it counts as an entry only if the reader finds its way
// back to the next "im:" line.
const std::string kGood = entry("rose.bmp", 2, 1, "0.000040000000", "0.000020000000");

INSTANTIATE_TEST_SUITE_P(
    Files, Hostile,
    ::testing::Values(
        HostileCase{"Empty", "", false, 0, {0}, "the file is empty"},
        HostileCase{"Binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\n\x89PNG", 14), false, 0, {1},
                    "binary data"},
        HostileCase{"HugeFirstLine", std::string(1 << 20, 'c'), false, 0, {1}, "longer than any log line"},
        HostileCase{"OtherText", "curve: one (1: linear, 2: ^2, 3: sqrt)\n", false, 0, {1}, "\"curve: one (1: "},
        HostileCase{"NoTimeLine", "curve: 1 (1: linear, 2: ^2, 3: sqrt)\nim: rose.bmp, wavSB: [2,1]\n", false, 0,
                    {2}, "not \"time: YYYYMMDD_hh_mm_ss\""},
        // Inside a log: each flaw is skipped up to the next entry.
        HostileCase{"EntryWithoutSubband", kHeader + "im: rose.bmp\nacoef : 1.0\nbcoef : 1.0\n\n" + kGood, true, 1,
                    {3}, "is not \"im: NAME, wavSB: [LEVEL,ORIENTATION]\""},
        HostileCase{"MissingCoefficient", kHeader + "im: rose.bmp, wavSB: [2,1]\nbcoef : 0.5\n\n" + kGood, true, 1,
                    {4}, "where \"acoef : NUMBER\""},
        HostileCase{"NextEntryWhereACoefficientShouldBe",
                    kHeader + "im: a.bmp, wavSB: [2,1]\nacoef : 0.5\n" + kGood, true, 1, {5}, "the entry of a.bmp (line 3)"},
        HostileCase{"NegativeCoefficient", kHeader + entry("a.bmp", 1, 1, "-0.500000000000", "0.5") + kGood, true, 1,
                    {4}, "not negative"},
        HostileCase{"InfiniteCoefficient", kHeader + entry("a.bmp", 1, 1, "inf", "0.5") + kGood, true, 1, {4},
                    "\"acoef : inf\""},
        HostileCase{"LongNameBadCoefficient", kHeader + entry(std::string(3000, 'n'), 1, 1, "x", "0.5") + kGood, true,
                    1, {4}, "the entry of nnnnnnnnnn"},
        HostileCase{"LevelBeyondAnInt", kHeader + "im: a.bmp, wavSB: [99999999999,1]\nacoef : 0.5\nbcoef : 0.5\n\n" + kGood, true, 1, {3},
                    "the picture line"},
        HostileCase{"HugeLineInside", kHeader + kGood + std::string(100000, 'x') + "\n" + kGood, true, 2, {7},
                    "longer than any log line"},
        HostileCase{"BinaryTail", kHeader + kGood + std::string("\0\1\2\n\3\4\n", 7) + kGood, true, 2, {7},
                    "binary data"},
        HostileCase{"ManyFlaws",
                    [] {
                      std::string t = kHeader;
                      // The 30 bad lines must outnumber kMaxProblemsPerFile, or the limit is not
                      // reached and the expected list below does not hold.
                      for (int k = 0; k < 30; ++k) t += "im: bad\n";
                      return t + kGood;
                    }(),
                    true, 1,
                    [] {
                      std::vector<std::size_t> lines;
                      for (std::size_t k = 3; k < 3 + kMaxProblemsPerFile; ++k) lines.push_back(k);
                      // After the last reported line comes one more problem, for the file as a
                      // whole.
                      lines.push_back(0);
                      return lines;
                    }(),
                    "the picture line \"im: bad\""}),
    [](const ::testing::TestParamInfo<HostileCase> &info) { return std::string(info.param.name); });

// Sessions in the order they ran, whatever the order of reading and however
// their names sort: by the time in the log, then by the number of a later run
// in the same second, in today's names and in the "-N" ones of earlier
// versions (where "-10" sorts before "-3"); a log of another name is placed
// by its time alone.
TEST(LogReader, SessionsInTheOrderTheyRan) {
  const struct {
    const char *path, *stamp;
    std::vector<std::string> pictures;  // named after the session's place in the run order
  } logs[] = {
      {"exp/_output/output_20270103_11_28_01_10.log", "20270103_11_28_01", {"4a"}},
      {"old/_output/output_20270103_11_28_01-10.log", "20270103_11_28_01", {"6a"}},
      {"exp/_output/output_20270103_11_28_01_02.log", "20270103_11_28_01", {"3a", "3b"}},
      {"old/_output/output_20270103_11_28_01-3.log", "20270103_11_28_01", {"5a"}},
      {"exp/_output/output_20270103_11_28_01.log", "20270103_11_28_01", {"2a", "2b"}},
      {"exp/_output/output_20270103_11_28_00_05.log", "20270103_11_28_00", {"1a"}},
      {"z/copy.log", "20270103_11_27_59", {"0a"}},
  };
  LogSet set;
  for (const auto &log : logs) {
    std::string text = "curve: 1 (1: linear, 2: ^2, 3: sqrt)\ntime: " + std::string(log.stamp) + "\n";
    for (const std::string &p : log.pictures) text += entry(p, 1, 1, "0.5", "0.5");
    std::FILE *in = hushmark_test::text_stream(text);
    ASSERT_TRUE(read_log(in, log.path, set));
    std::fclose(in);
  }
  order_by_run(set);
  std::vector<std::string> paths;
  for (const Session &s : set.sessions) paths.push_back(s.path);
  EXPECT_EQ(paths, (std::vector<std::string>{
                       "z/copy.log", "exp/_output/output_20270103_11_28_00_05.log",
                       "exp/_output/output_20270103_11_28_01.log", "exp/_output/output_20270103_11_28_01_02.log",
                       "exp/_output/output_20270103_11_28_01_10.log", "old/_output/output_20270103_11_28_01-3.log",
                       "old/_output/output_20270103_11_28_01-10.log"}));
  std::vector<std::string> pictures;
  for (const Entry &e : set.entries) {
    pictures.push_back(e.picture);
    EXPECT_EQ(std::to_string(e.session), e.picture.substr(0, 1)) << "an entry keeps its session";
  }
  EXPECT_EQ(pictures, (std::vector<std::string>{"0a", "1a", "2a", "2b", "3a", "3b", "4a", "5a", "6a"}));
}

TEST(LogReader, ProblemsNameTheFileAndLine) {
  EXPECT_EQ(describe({"a/b.log", 7, "what"}), "a/b.log:7: what");
  EXPECT_EQ(describe({"a/b.log", 0, "what"}), "a/b.log: what");
}

}  // namespace
