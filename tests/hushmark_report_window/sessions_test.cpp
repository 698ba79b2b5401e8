// hushmark-report on logs that hushmark itself wrote: three observers play
// known keys on the same playlist (one of them is killed on the second
// picture), and the report's table and summary must hold exactly the
// coefficients those keys give, its rows in the order the sessions ran
// (whether or not they started within one second).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "hushmark_report/report_run.hpp"
#include "hushmark_window/hushmark_session.hpp"

using ::testing::HasSubstr;

namespace hushmark_window {
namespace {

// The fields of a table row up to the noise amplitude, and the amplitude.
std::pair<std::string, double> split_row(const std::string &row) {
  const std::size_t last = row.rfind(',');
  return {row.substr(0, last), std::stod(row.substr(last + 1))};
}

TEST(ReportOfSessions, CoefficientsOfTheKeysPlayed) {
  Session run;
  run.write_playlist("1 2\nrose.bmp 3 2 1\nsky.bmp 4 1 3\n");
  struct Observer {
    std::vector<std::string> keys;
    bool killed;
  };
  const Observer observers[] = {
      // rose: factor 5, Up twice (acoef 0.0005); sky: Right twice (bcoef 0.00008)
      {{"Return", "5", "Up", "Up", "space", "Return", "space", "Right", "Right", "Return", "space", "Return"}, false},
      // rose: Up (acoef 0.00004); sky: Down, Left (both 0.00001)
      {{"Return", "Up", "space", "Return", "Down", "space", "Left", "Return", "space", "Return"}, false},
      // rose as it starts, then killed while the sky is shown
      {{"Return", "space", "Return"}, true},
  };
  // Each session's log, in the order the sessions ran: sessions that start
  // in the same second differ only in the names hushmark gives their logs.
  std::vector<std::string> logs;
  for (const Observer &o : observers) {
    const std::vector<std::string> logs_before = run.files_in("_output");
    run.start({"playlist.txt"});
    ASSERT_TRUE(run.wait_for_introduction());
    ASSERT_TRUE(run.press(o.keys));
    if (o.killed) {
      ASSERT_TRUE(run.wait_for_picture("sky.bmp"));
      run.kill();
    } else {
      int status = -1;
      ASSERT_TRUE(run.wait_for_exit(status));
      ASSERT_EQ(status, 0) << run.err();
    }
    const std::vector<std::string> logs_after = run.files_in("_output");
    std::vector<std::string> added;
    std::set_difference(logs_after.begin(), logs_after.end(), logs_before.begin(), logs_before.end(),
                        std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u) << "one new log per session";
    ASSERT_EQ(logs_after.size(), logs_before.size() + 1);
    logs.push_back(added[0]);
  }

  const std::filesystem::path here = std::filesystem::path(run.path("playlist.txt")).parent_path();
  const std::filesystem::path results = here.parent_path() / (here.filename().string() + "-report");
  std::filesystem::create_directories(results);
  const report_run::Outcome r = report_run::report(
      here, {"--csv", (results / "t.csv").string(), "--summary", (results / "s.csv").string(), "."});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "") << "every entry of the killed session's log is whole";

  const std::vector<std::string> table = report_run::lines_of(report_run::text_of((results / "t.csv").string()));
  ASSERT_EQ(table.size(), 6u);
  const struct {
    std::size_t log;
    const char *rest;  // curve to bcoef
  } expected[] = {
      {0, "1,rose.bmp,2,1,0.000500000000,0.000020000000"},
      {0, "1,sky.bmp,1,3,0.000020000000,0.000080000000"},
      {1, "1,rose.bmp,2,1,0.000040000000,0.000020000000"},
      {1, "1,sky.bmp,1,3,0.000010000000,0.000010000000"},
      {2, "1,rose.bmp,2,1,0.000020000000,0.000020000000"},
  };
  std::vector<double> rms;
  for (std::size_t k = 0; k < 5; ++k) {
    const auto [fields, amplitude] = split_row(table[k + 1]);
    const std::string &log = logs[expected[k].log];
    // "output_YYYYMMDD_hh_mm_ss[_NN].log" and its time as the table writes it.
    const std::string time = log.substr(7, 4) + "-" + log.substr(11, 2) + "-" + log.substr(13, 2) + " " +
                             log.substr(16, 2) + ":" + log.substr(19, 2) + ":" + log.substr(22, 2);
    EXPECT_EQ(fields, "_output/" + log + "," + time + "," + expected[k].rest);
    rms.push_back(amplitude);
  }
  // With the same floor, a larger slope is more noise; on the smooth sky the
  // floor dominates.
  EXPECT_GT(rms[0], rms[2]);
  EXPECT_GT(rms[2], rms[4]);
  EXPECT_GT(rms[1], 4 * rms[3]);

  const std::vector<std::string> summary = report_run::lines_of(report_run::text_of((results / "s.csv").string()));
  ASSERT_EQ(summary.size(), 3u);
  // rose: acoef 2e-05, 4e-05, 5e-04 (quartiles at positions 0.5, 1, 1.5)
  EXPECT_THAT(summary[1], HasSubstr("rose.bmp,2,1,1,3,3,3e-05,4e-05,0.00027,2e-05,2e-05,2e-05,"));
  // sky: acoef 1e-05 and 2e-05, bcoef 1e-05 and 8e-05
  EXPECT_THAT(summary[2], HasSubstr("sky.bmp,1,3,1,2,2,1.25e-05,1.5e-05,1.75e-05,2.75e-05,4.5e-05,6.25e-05,"));
  std::filesystem::remove_all(results);
}

}  // namespace
}  // namespace hushmark_window
