// What the figures call a subband, held to the transform: stripes that run
// down the picture (a vertical structure) put their energy in the band named
// vertical detail, and so on; and observers told apart by their sessions.
#include "hushmark-report/names.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "hushmark/marking.hpp"
#include "hushmark/owners.hpp"
#include "zu/wavelet2D.h"

using namespace hushmark_report;
using ::testing::HasSubstr;

namespace {

// The test takes no orientation number for granted: it finds the orientation holding the most
// energy for each picture, then checks the name given to that number.
TEST(Names, EachDetailIsWhereTheTransformPutsSuchStructure) {
  constexpr idx_t n = 64;
  const struct {
    const char *detail;
    // At 2.6 radians a pixel the wave repeats about every 2.4 pixels, near the finest a grid can
    // hold, so its energy falls in the level 1 details. Grey stays within 68 to 188.
    std::function<double(idx_t, idx_t)> picture;  // of row i, column j
  } cases[] = {
      {"vertical detail", [](idx_t, idx_t j) { return 128 + 60 * std::cos(2.6 * j); }},
      {"horizontal detail", [](idx_t i, idx_t) { return 128 + 60 * std::cos(2.6 * i); }},
      {"diagonal detail", [](idx_t i, idx_t j) { return 128 + 60 * std::cos(2.6 * i) * std::cos(2.6 * j); }},
  };
  for (const auto &c : cases) {
    hushmark::MatOwner Y(mat_new(n, n));
    for (idx_t i = 0; i < n; ++i)
      for (idx_t j = 0; j < n; ++j) Y.get()[i][j] = c.picture(i, j);
    hushmark::MatOwner t(zu_dwt2D(Y.get(), zu_wavelet_lifting_97, 1));
    int strongest = 0;
    // Below any sum of squares, so orientation 1 always replaces it and `strongest` cannot stay 0.
    double most = -1;
    // Orientation 4, the low-pass, is left out: it carries the mean grey of 128 and would outweigh
    // the stripes.
    for (int orientation = 1; orientation <= 3; ++orientation) {
      const hushmark::Rect r = hushmark::subband_rect(n, n, 1, orientation);
      double energy = 0;
      for (idx_t i = r.row0; i < r.row1; ++i)
        for (idx_t j = r.col0; j < r.col1; ++j) energy += t.get()[i][j] * t.get()[i][j];
      if (energy > most) most = energy, strongest = orientation;
    }
    EXPECT_EQ(subband_name(1, strongest), std::string("level 1 ") + c.detail);
  }
  EXPECT_EQ(subband_name(3, 4), "level 3 low-pass");
}

TEST(Names, ObserversOfTheSameSecondKeepTheirLogsName) {
  LogSet set;
  // The first two share a time, so their labels add the file name without its folder; the third
  // has its time to itself and needs none.
  set.sessions = {{"exp/_output/output_20260105_08_00_00.log", 1, "2026-01-05 08:00:00", "exp"},
                  {"exp/_output/output_20260105_08_00_00_02.log", 1, "2026-01-05 08:00:00", "exp"},
                  {"exp/_output/output_20260105_09_00_00.log", 1, "2026-01-05 09:00:00", "exp"}};
  EXPECT_EQ(observer_labels(set),
            (std::vector<std::string>{"session 2026-01-05 08:00:00 (output_20260105_08_00_00.log)",
                                      "session 2026-01-05 08:00:00 (output_20260105_08_00_00_02.log)",
                                      "session 2026-01-05 09:00:00"}));
}

}  // namespace
