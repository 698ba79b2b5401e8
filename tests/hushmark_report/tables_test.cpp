// The summary's statistics and the CSV spelling of the tables.
#include "hushmark-report/tables.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace hushmark_report;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each row holds unsorted input and its expected quartiles, interpolated linearly between the
// sorted values. With five values the positions (n - 1) p are the whole numbers 1, 2 and 3, so 1,
// 1, 1, 100, 100 gives 1, 1 and 100 with no interpolation.
TEST(Tables, Quartiles) {
  const struct {
    std::vector<double> values;
    double q1, median, q3;
  } cases[] = {
      {{5}, 5, 5, 5},
      {{4, 1, 3, 2}, 1.75, 2.5, 3.25},  // (n - 1) p: 0.75, 1.5, 2.25 between sorted values
      {{10, kNaN, 0, 20}, 5, 10, 15},   // NaN left out
      {{1, 1, 1, 100, 100}, 1, 1, 100},
  };
  for (const auto &c : cases) {
    const Quartiles q = quartiles(c.values);
    EXPECT_DOUBLE_EQ(q.q1, c.q1);
    EXPECT_DOUBLE_EQ(q.median, c.median);
    EXPECT_DOUBLE_EQ(q.q3, c.q3);
  }
  // With no value left to rank, whether the input was empty or all NaN, the result is NaN. It
  // needs isnan because NaN compares unequal even to itself.
  EXPECT_TRUE(std::isnan(quartiles({}).median));
  EXPECT_TRUE(std::isnan(quartiles({kNaN}).q1));
}

// Entries are known by their index here, 0 to 4 in the order of the add calls, and both the
// expected groups and the rms vectors rely on that order. The comma in the second session's name
// makes the table quote that field.
LogSet two_sessions() {
  LogSet set;
  set.sessions = {{"a.log", 1, "2026-01-05 07:03:09", ""}, {"b,c.log", 2, "2026-01-06 08:00:00", ""}};
  auto add = [&](std::size_t session, const char *picture, int level, int orientation, double a, double b) {
    Entry e;
    e.session = session;
    e.picture = picture;
    e.level = level;
    e.orientation = orientation;
    e.acoef = a;
    e.bcoef = b;
    // The table prints these texts as they stand (1.000000), while the summary prints statistics
    // worked out from the numbers (1).
    e.acoef_text = std::to_string(a);
    e.bcoef_text = std::to_string(b);
    set.entries.push_back(e);
  };
  add(0, "sky.bmp", 2, 1, 1, 10);
  add(0, "sky.bmp", 2, 1, 3, 30);  // the same picture twice in one session: one observer
  add(0, "rose.bmp", 1, 3, 1, 1);
  add(1, "sky.bmp", 2, 1, 2, 20);  // another curve: another group
  add(0, "rose.bmp", 1, 2, 1, 1);
  return set;
}

TEST(Tables, GroupsByPictureCurveAndSubband) {
  const LogSet set = two_sessions();
  const std::vector<Group> groups = group_entries(set);
  // The loop below indexes expected by k, so a wrong count has to stop the test here.
  ASSERT_EQ(groups.size(), 4u);
  const struct {
    const char *picture;
    int curve, level, orientation;
    std::vector<std::size_t> entries;
    std::size_t observers;
  } expected[] = {{"rose.bmp", 1, 1, 2, {4}, 1},
                  {"rose.bmp", 1, 1, 3, {2}, 1},
                  {"sky.bmp", 1, 2, 1, {0, 1}, 1},
                  {"sky.bmp", 2, 2, 1, {3}, 1}};
  for (std::size_t k = 0; k < groups.size(); ++k) {
    EXPECT_EQ(groups[k].picture, expected[k].picture);
    EXPECT_EQ(groups[k].curve, expected[k].curve);
    EXPECT_EQ(groups[k].level, expected[k].level);
    EXPECT_EQ(groups[k].orientation, expected[k].orientation);
    EXPECT_EQ(groups[k].entries, expected[k].entries);
    EXPECT_EQ(groups[k].observers, expected[k].observers);
  }
  // The median observer by amplitude; unmeasured entries do not count.
  Group g;
  g.entries = {0, 1, 2, 3};
  // Leaving out the NaN, the amplitudes rank 1, 2, 3; the median 2 belongs to entry 3. When none
  // is measured, the group's first entry is returned.
  EXPECT_EQ(median_entry(g, {3, kNaN, 1, 2}), 3u);
  EXPECT_EQ(median_entry(g, {kNaN, kNaN, kNaN, kNaN}), 0u);
}

std::string summary_of(const LogSet &set, const std::vector<double> &rms) {
  char *text = nullptr;
  std::size_t size = 0;
  std::FILE *out = ::open_memstream(&text, &size);
  const std::vector<Group> groups = group_entries(set);
  // rms runs parallel to set.entries, one amplitude per entry.
  write_summary(out, set, groups, rms, median_intervals(groups, set, rms));
  // The stream's buffer and size are only sure to be up to date after a flush or close, so the
  // text is copied after fclose; the buffer is then the caller's to free.
  std::fclose(out);
  std::string s(text, size);
  std::free(text);
  return s;
}

TEST(Tables, CsvText) {
  const LogSet set = two_sessions();
  // Entry 2 has no amplitude: its last table field is empty, and so are its group's three
  // amplitude quartiles in the summary.
  const std::vector<double> rms = {0.5, 1.5, kNaN, 2, 0.25};
  char *text = nullptr;
  std::size_t size = 0;
  std::FILE *out = ::open_memstream(&text, &size);
  write_table(out, set, rms);
  std::fclose(out);
  const std::string table(text, size);
  std::free(text);
  EXPECT_EQ(table,
            "session,time,curve,picture,level,orientation,acoef,bcoef,noise_rms\n"
            "a.log,2026-01-05 07:03:09,1,sky.bmp,2,1,1.000000,10.000000,0.5\n"
            "a.log,2026-01-05 07:03:09,1,sky.bmp,2,1,3.000000,30.000000,1.5\n"
            "a.log,2026-01-05 07:03:09,1,rose.bmp,1,3,1.000000,1.000000,\n"
            "\"b,c.log\",2026-01-06 08:00:00,2,sky.bmp,2,1,2.000000,20.000000,2\n"
            "a.log,2026-01-05 07:03:09,1,rose.bmp,1,2,1.000000,1.000000,0.25\n");
  const std::string summary = summary_of(set, rms);
  // The header line is skipped. In the first sky row, one observer with two entries has acoef 1
  // and 3, giving 1.5, 2, 2.5, and amplitudes 0.5 and 1.5, giving 0.75, 1, 1.25. The last two
  // fields stay empty in these groups of one observer each.
  EXPECT_EQ(summary.substr(summary.find('\n') + 1),
            "rose.bmp,1,2,1,1,1,1,1,1,1,1,1,0.25,0.25,0.25,,\n"
            "rose.bmp,1,3,1,1,1,1,1,1,1,1,1,,,,,\n"
            "sky.bmp,2,1,1,1,2,1.5,2,2.5,15,20,25,0.75,1,1.25,,\n"
            "sky.bmp,2,1,2,1,1,2,2,2,20,20,20,2,2,2,,\n");
  // A quote inside a field is doubled and the whole field quoted; a line break also forces quotes
  // but is kept as it is.
  EXPECT_EQ(csv_field("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(csv_field("two\nlines"), "\"two\nlines\"");
}

}  // namespace
