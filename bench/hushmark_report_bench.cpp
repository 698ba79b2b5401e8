// hushmark-report's reading and tables on 1,000 session logs of 48 entries
// each (48,000 entries), written once into a temporary folder: reading every
// log from its file, grouping, and writing both CSV tables; and apart, the
// bootstrap intervals of the summary's medians over the same sessions. The
// noise amplitude is left out here: it costs a few transforms per picture
// and subband, whatever the number of sessions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "hushmark-report/log_reader.hpp"
#include "hushmark-report/tables.hpp"

namespace {

namespace fs = std::filesystem;
using namespace hushmark_report;

constexpr int kSessions = 1000, kEntries = 48;

// The logs, made on first use and removed at exit.
struct Logs {
  fs::path dir;
  std::vector<std::string> paths;
  Logs() {
    dir = fs::temp_directory_path() / ("bench-hushmark-report-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (int s = 0; s < kSessions; ++s) {
      char stamp[32];
      std::snprintf(stamp, sizeof stamp, "2026%02d%02d_%02d_%02d_%02d", 1 + s % 12, 1 + s % 28, s % 24, s % 60,
                    (7 * s) % 60);
      const std::string path = (dir / ("output_" + std::string(stamp) + "-" + std::to_string(s) + ".log")).string();
      std::FILE *f = std::fopen(path.c_str(), "w");
      std::fprintf(f, "curve: %d (1: linear, 2: ^2, 3: sqrt)\ntime: %s\n", 1 + s % 3, stamp);
      for (int e = 0; e < kEntries; ++e)
        std::fprintf(f, "im: pictures/picture_%02d.bmp, wavSB: [%d,%d]\nacoef : %12.12lf\nbcoef : %12.12lf\n\n", e,
                     1 + e % 4, 1 + e % 3, 0.00002 * std::pow(2.0, (s + e) % 11), 0.00002 * std::pow(3.0, (s * e) % 7));
      std::fclose(f);
      paths.push_back(path);
    }
  }
  ~Logs() { fs::remove_all(dir); }
};

const Logs &logs() {
  static const Logs made;
  return made;
}

void BM_ReadAndTabulate(benchmark::State &state) {
  const Logs &l = logs();
  std::FILE *sink = std::fopen("/dev/null", "w");
  std::size_t entries = 0;
  for (auto _ : state) {
    LogSet set;
    for (const std::string &path : l.paths) {
      std::FILE *in = std::fopen(path.c_str(), "rb");
      read_log(in, path, set);
      std::fclose(in);
    }
    const std::vector<double> rms(set.entries.size(), 1.0);
    const std::vector<Group> groups = group_entries(set);
    write_table(sink, set, rms);
    const Interval none{std::nan(""), std::nan("")};
    write_summary(sink, set, groups, rms, std::vector<Interval>(groups.size(), none));
    entries = set.entries.size();
    if (!set.problems.empty()) state.SkipWithError("the logs did not read cleanly");
  }
  std::fclose(sink);
  state.counters["entries"] = double(entries);
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(entries));
}
BENCHMARK(BM_ReadAndTabulate)->Unit(benchmark::kMillisecond);

// 144 groups (48 pictures, 3 curves) of some 333 observers each, every
// amplitude different.
void BM_MedianIntervals(benchmark::State &state) {
  const Logs &l = logs();
  LogSet set;
  for (const std::string &path : l.paths) {
    std::FILE *in = std::fopen(path.c_str(), "rb");
    read_log(in, path, set);
    std::fclose(in);
  }
  std::vector<double> rms;
  for (std::size_t k = 0; k < set.entries.size(); ++k) rms.push_back(set.entries[k].acoef * set.entries[k].bcoef);
  const std::vector<Group> groups = group_entries(set);
  for (auto _ : state) benchmark::DoNotOptimize(median_intervals(groups, set, rms));
  state.counters["groups"] = double(groups.size());
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(groups.size()));
}
BENCHMARK(BM_MedianIntervals)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
