// The report's tables: one row per accepted picture, and a summary per
// picture, subband and curve.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "hushmark-report/log_reader.hpp"
#include "hushmark-report/median_interval.hpp"

namespace hushmark_report {

// First quartile, median and third quartile, each interpolated linearly
// between the two nearest of the sorted values (position (n - 1) p); NaN for
// no values. NaN values are left out.
struct Quartiles {
  double q1, median, q3;
};
Quartiles quartiles(std::vector<double> values);

// The point at position (n - 1) p of `sorted` (n > 0, no NaN), interpolated
// linearly between its two neighbours.
double sorted_quantile(const std::vector<double> &sorted, double p);

// The entries of one picture (by its name in the logs), subband and curve.
struct Group {
  std::string picture;
  int level = 0, orientation = 0, curve = 0;
  std::vector<std::size_t> entries;  // indices into LogSet::entries, in reading order
  std::size_t observers = 0;         // sessions among them
};

// Every group, ordered by picture, curve, level and orientation.
std::vector<Group> group_entries(const LogSet &set);

// The entry whose noise amplitude is the median of its group (the lower
// middle one for an even count); the group's first entry when none has an
// amplitude.
std::size_t median_entry(const Group &g, const std::vector<double> &rms);

// For each group, the 95 % bootstrap interval of its median noise amplitude
// over observers (sessions): median_interval.hpp.
std::vector<Interval> median_intervals(const std::vector<Group> &groups, const LogSet &set,
                                       const std::vector<double> &rms);

// CSV (RFC 4180: a field holding a comma, a quote or a line break is quoted)
// with a header line. `rms` holds each entry's noise amplitude in grey
// levels, NaN (an empty field) where the picture could not be measured.
//   session,time,curve,picture,level,orientation,acoef,bcoef,noise_rms
void write_table(std::FILE *out, const LogSet &set, const std::vector<double> &rms);
//   picture,level,orientation,curve,observers,accepted,
//   acoef_q1,acoef_median,acoef_q3,bcoef_q1,bcoef_median,bcoef_q3,
//   noise_rms_q1,noise_rms_median,noise_rms_q3,
//   noise_rms_median_low95,noise_rms_median_high95
// the last two each group's entry of `intervals` (median_intervals), empty
// with fewer than two observers.
void write_summary(std::FILE *out, const LogSet &set, const std::vector<Group> &groups,
                   const std::vector<double> &rms, const std::vector<Interval> &intervals);

std::string csv_field(const std::string &text);

}  // namespace hushmark_report
