// The record of a session that ran in a test's folder, read with the
// program's own reader, and its lines of one kind.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "hushmark/session_record.hpp"
#include "hushmark_window/hushmark_session.hpp"

namespace hushmark_window {

// The record of the session whose log is _output/`log`: _sessions/ and the
// log's name with .jsonl for .log. Empty when it cannot be read.
inline hushmark::RecordReading record_of_log(const Session &run, const std::string &log) {
  const std::string name = log.substr(0, log.size() - 4) + ".jsonl";
  std::FILE *in = std::fopen(run.path("_sessions/" + name).c_str(), "r");
  if (!in) return {};
  hushmark::RecordReading r = hushmark::read_session_record(in);
  std::fclose(in);
  return r;
}

// The record of the one session that ran in `run`'s folder.
inline hushmark::RecordReading record_of(const Session &run) {
  const std::vector<std::string> logs = run.files_in("_output");
  return logs.size() == 1 ? record_of_log(run, logs[0]) : hushmark::RecordReading{};
}

// The log's two lines of an entry's coefficients, as hushmark prints them
// ("%12.12lf"), for coefficients a record holds.
inline std::string logged_coefficients(double acoef, double bcoef) {
  char text[128];
  std::snprintf(text, sizeof text, "acoef : %12.12lf\nbcoef : %12.12lf\n", acoef, bcoef);
  return text;
}

inline std::vector<hushmark::RecordEvent> events_named(const hushmark::RecordReading &r, const std::string &event) {
  std::vector<hushmark::RecordEvent> found;
  for (const auto &e : r.events)
    if (e.event() == event) found.push_back(e);
  return found;
}

}  // namespace hushmark_window
