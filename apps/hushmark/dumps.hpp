// Subband analysis dumps: the statistics of one subband rectangle on the
// console, and matrices as tab-separated text (".tim" files) for later
// analysis.
#pragma once

#include <cstdio>
#include <string>

#include "zu/mat_storage.h"

namespace hushmark {

// Writes m, one line per row from the top: every element as "%lf\t" (the
// last one too), then a line feed. Returns false when the stream reports a
// write error.
bool fmat2D_fwrite(std::FILE *stream, mat m);

// Writes the rows [0, rows) and columns [0, cols) of m as a new text file at
// `path` ("w"). A file that cannot be written completely is reported on
// standard error; the caller goes on.
void write_tim_file(const std::string &path, mat m, idx_t rows, idx_t cols);

// Where getRange writes the top-left block of a level: "_sb/sb_%s_%d_4.tim".
std::string subband_dump_path(const std::string &imagename, int level);

// Measures the rectangle of `orientation` at `level` in the transform mt
// (the bounds of marking.hpp) and prints on `console`
//   "stdev: %lf\n"                    always (0 for an unknown orientation)
//   "SB range: [%lf, %lf]\n"          for orientations 1 to 4
// The running minimum starts at 1000 and the maximum at 0, so the minimum
// printed is never above 1000 and the maximum never below 0. The mean and the
// deviation divide by N * N with N the rectangle's width (W1 for orientations
// 1 and 4, W0 - W1 for 2 and 3), as if the rectangle were square.
// For orientation 4 the block is also written with fmat2D_fwrite to
// subband_dump_path(imagename, level); a file that cannot be written is
// reported on standard error and the statistics are printed all the same.
void getRange(mat mt, int level, int orientation, const std::string &imagename, std::FILE *console = stdout);

}  // namespace hushmark
