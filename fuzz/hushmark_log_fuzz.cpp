// Feeds arbitrary bytes to hushmark-report's log reader: whatever it takes
// must be a whole entry as hushmark writes it, every problem must be one line
// naming a line of the input, and nothing past the input may be read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "hushmark-report/log_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  fuzz::MemoryStream in(data, size);
  if (!in.file) return 0;
  hushmark_report::LogSet set;
  const bool log = hushmark_report::read_log(in.file, "f.log", set);
  std::size_t lines = 1;
  for (std::size_t k = 0; k < size; ++k) lines += data[k] == '\n';
  fuzz::check(log == (set.sessions.size() == 1));
  fuzz::check(log || (set.entries.empty() && set.problems.size() == 1));
  for (const hushmark_report::Entry &e : set.entries) {
    fuzz::check(e.line >= 3 && e.line + 2 <= lines);
    fuzz::check(std::isfinite(e.acoef) && e.acoef >= 0 && std::isfinite(e.bcoef) && e.bcoef >= 0);
    fuzz::check(!e.acoef_text.empty() && !e.bcoef_text.empty());
    fuzz::check(e.picture.size() < hushmark_report::kMaxLogLine);
  }
  fuzz::check(set.problems.size() <= hushmark_report::kMaxProblemsPerFile + 1);
  for (const hushmark_report::Problem &p : set.problems) {
    fuzz::check(p.line <= lines);
    fuzz::check(p.what.find('\n') == std::string::npos && p.what.size() < 1000);
  }
  return 0;
}
