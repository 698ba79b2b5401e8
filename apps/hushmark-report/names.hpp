// How the figures name what they show: a subband by its level and the
// detail it holds, a curve by its shape, an observer by their session.
#pragma once

#include <string>
#include <vector>

#include "hushmark-report/log_reader.hpp"

namespace hushmark_report {

// "level 2 vertical detail". The first filter of a quadrant's name runs
// along the rows: high_low (orientation 1, top right) is high-pass from
// column to column, so it holds the vertical edges, "vertical detail";
// low_high (3, bottom left) is high-pass from row to row, "horizontal
// detail"; high_high (2, bottom right) is "diagonal detail"; the whole
// top-left block (4) is the picture's "low-pass" at that level.
std::string subband_name(int level, int orientation);

// "linear", "square", "square root" (the gain curves 1 to 3).
std::string curve_name(int curve);

// One label per session: "session 2026-01-05 07:03:09", with the log's file
// name after it where two sessions share their time.
std::vector<std::string> observer_labels(const LogSet &set);

}  // namespace hushmark_report
