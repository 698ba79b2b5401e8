/*
 * Sorts the accepted entries into groups and writes two CSV tables, one with a row per entry and
 * one with a row per group. Groups hold indices into set.entries, and the same indices select from
 * `rms`, which therefore needs one value per entry in that order. The intervals are matched to the
 * groups by position, so both must come from the same group list. An unknown amplitude is carried
 * as NaN and ends as an empty field.
 */
#include "hushmark-report/tables.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>

namespace hushmark_report {

namespace {

std::string number(double v) {
  if (std::isnan(v)) return "";
  char text[40];
  // Nine significant digits at most, without trailing zeros: 0.25 stays 0.25 and 1234.567891
  // becomes 1234.56789.
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

}  // namespace

Quartiles quartiles(std::vector<double> values) {
  // NaN must go before the sort: it compares false with everything, which breaks the ordering
  // std::sort relies on.
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }), values.end());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (values.empty()) return {nan, nan, nan};
  std::sort(values.begin(), values.end());
  return {sorted_quantile(values, 0.25), sorted_quantile(values, 0.5), sorted_quantile(values, 0.75)};
}

double sorted_quantile(const std::vector<double> &sorted, double p) {
  // For the values 1, 2, 3, 4 and p = 0.25, h is 0.75 and k is 0, giving 1 + 0.75 * (2 - 1) =
  // 1.75. An empty vector would make size() - 1 wrap around.
  const double h = double(sorted.size() - 1) * p;
  const std::size_t k = std::size_t(h);
  // At the last value there is no right-hand neighbour to read, so it is returned as it is.
  return k + 1 < sorted.size() ? sorted[k] + (h - double(k)) * (sorted[k + 1] - sorted[k]) : sorted[k];
}

std::vector<Group> group_entries(const LogSet &set) {
  // The key's field order sets the order of the groups, and so of the summary's rows.
  std::map<std::tuple<std::string, int, int, int>, Group> groups;
  for (std::size_t k = 0; k < set.entries.size(); ++k) {
    const Entry &e = set.entries[k];
    const int curve = set.sessions[e.session].curve;
    Group &g = groups[{e.picture, curve, e.level, e.orientation}];
    g.picture = e.picture;
    g.level = e.level;
    g.orientation = e.orientation;
    g.curve = curve;
    g.entries.push_back(k);
  }
  std::vector<Group> out;
  for (auto &[key, g] : groups) {
    // A set, so a session that accepted the same subband several times counts as one observer.
    std::set<std::size_t> sessions;
    for (std::size_t k : g.entries) sessions.insert(set.entries[k].session);
    g.observers = sessions.size();
    out.push_back(std::move(g));
  }
  return out;
}

std::size_t median_entry(const Group &g, const std::vector<double> &rms) {
  std::vector<std::size_t> measured;
  for (std::size_t k : g.entries)
    if (!std::isnan(rms[k])) measured.push_back(k);
  if (measured.empty()) return g.entries.front();
  // Stable, so among equal amplitudes the entry read first stays first and the choice is
  // repeatable.
  std::stable_sort(measured.begin(), measured.end(), [&](std::size_t a, std::size_t b) { return rms[a] < rms[b]; });
  // Four measured entries give index 1, five give index 2.
  return measured[(measured.size() - 1) / 2];
}

std::vector<Interval> median_intervals(const std::vector<Group> &groups, const LogSet &set,
                                       const std::vector<double> &rms) {
  std::vector<Interval> intervals;
  for (const Group &g : groups) {
    std::map<std::size_t, std::vector<double>> of_session;
    // Amplitudes are kept together by session, since the interval is taken over observers and not
    // over single entries; NaN values are passed on too.
    for (std::size_t k : g.entries) of_session[set.entries[k].session].push_back(rms[k]);
    std::vector<std::vector<double>> values;
    for (auto &[session, v] : of_session) values.push_back(std::move(v));
    intervals.push_back(median_interval(values));
  }
  return intervals;
}

std::string csv_field(const std::string &text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string q = "\"";
  for (char c : text) {
    // Quotes inside the field are doubled: a"b,c is written as "a""b,c".
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

void write_table(std::FILE *out, const LogSet &set, const std::vector<double> &rms) {
  std::fputs("session,time,curve,picture,level,orientation,acoef,bcoef,noise_rms\n", out);
  for (std::size_t k = 0; k < set.entries.size(); ++k) {
    const Entry &e = set.entries[k];
    const Session &s = set.sessions[e.session];
    // The coefficients are written from their stored text, not through number(), so they are not
    // rounded here.
    std::fprintf(out, "%s,%s,%d,%s,%d,%d,%s,%s,%s\n", csv_field(s.path).c_str(), s.time.c_str(), s.curve,
                 csv_field(e.picture).c_str(), e.level, e.orientation, e.acoef_text.c_str(), e.bcoef_text.c_str(),
                 number(rms[k]).c_str());
  }
}

void write_summary(std::FILE *out, const LogSet &set, const std::vector<Group> &groups,
                   const std::vector<double> &rms, const std::vector<Interval> &intervals) {
  std::fputs(
      "picture,level,orientation,curve,observers,accepted,acoef_q1,acoef_median,acoef_q3,"
      "bcoef_q1,bcoef_median,bcoef_q3,noise_rms_q1,noise_rms_median,noise_rms_q3,"
      "noise_rms_median_low95,noise_rms_median_high95\n",
      out);
  for (std::size_t n = 0; n < groups.size(); ++n) {
    const Group &g = groups[n];
    std::vector<double> a, b, r;
    for (std::size_t k : g.entries) {
      a.push_back(set.entries[k].acoef);
      b.push_back(set.entries[k].bcoef);
      r.push_back(rms[k]);
    }
    std::fprintf(out, "%s,%d,%d,%d,%zu,%zu", csv_field(g.picture).c_str(), g.level, g.orientation, g.curve,
                 g.observers, g.entries.size());
    // The order must match the header's columns. Only quartiles() drops NaN, so the amplitude
    // figures can rest on fewer entries than the accepted count.
    for (const Quartiles &q : {quartiles(a), quartiles(b), quartiles(r)})
      std::fprintf(out, ",%s,%s,%s", number(q.q1).c_str(), number(q.median).c_str(), number(q.q3).c_str());
    std::fprintf(out, ",%s,%s\n", number(intervals[n].low).c_str(), number(intervals[n].high).c_str());
  }
}

}  // namespace hushmark_report
