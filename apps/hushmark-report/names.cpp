/*
 * Builds label text from plain values by table lookup or from session fields, keeping nothing
 * between calls.
 */
#include "hushmark-report/names.hpp"

#include <filesystem>
#include <map>

namespace hushmark_report {

std::string subband_name(int level, int orientation) {
  static const char *const details[] = {"vertical detail", "diagonal detail", "horizontal detail", "low-pass"};
  // Orientations count from 1 and the table from 0, so 3 reads details[2]; a value outside 1 to 4,
  // such as 5, becomes "orientation 5" instead of reading past the table.
  const std::string what = orientation >= 1 && orientation <= 4 ? details[orientation - 1]
                                                                : "orientation " + std::to_string(orientation);
  return "level " + std::to_string(level) + " " + what;
}

std::string curve_name(int curve) {
  static const char *const names[] = {"linear", "square", "square root"};
  return curve >= 1 && curve <= 3 ? names[curve - 1] : "curve " + std::to_string(curve);
}

std::vector<std::string> observer_labels(const LogSet &set) {
  std::map<std::string, int> sharing;
  // Counting every time first lets the earliest of several sessions sharing one get its file name
  // too.
  for (const Session &s : set.sessions) ++sharing[s.time];
  std::vector<std::string> labels;
  for (const Session &s : set.sessions) {
    std::string label = "session " + s.time;
    if (sharing[s.time] > 1) label += " (" + std::filesystem::path(s.path).filename().string() + ")";
    labels.push_back(label);
  }
  return labels;
}

}  // namespace hushmark_report
