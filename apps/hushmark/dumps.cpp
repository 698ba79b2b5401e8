#include "hushmark/dumps.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "hushmark/marking.hpp"

namespace hushmark {

namespace {

// The rows [0, rows) and columns [0, cols) of m as tim text. Each row is
// built in memory and written at once; std::to_chars with six decimals
// writes exactly what "%lf" writes (signs of zeros, "inf", "nan" and "-nan"
// included) at a fraction of fprintf's cost per value.
bool write_block(std::FILE *stream, mat m, idx_t rows, idx_t cols) {
  // A sign, 309 integer digits, the point, six decimals and the tab.
  constexpr std::size_t kLongestField = 1 + 309 + 1 + 6 + 1;
  std::vector<char> line(std::size_t(cols) * kLongestField + 1);
  for (idx_t i = 0; i < rows; ++i) {
    char *p = line.data();
    for (idx_t j = 0; j < cols; ++j) {
      p = std::to_chars(p, p + kLongestField, m[i][j], std::chars_format::fixed, 6).ptr;
      *p++ = '\t';
    }
    *p++ = '\n';
    std::fwrite(line.data(), 1, std::size_t(p - line.data()), stream);
  }
  return !std::ferror(stream);
}

}  // namespace

void write_tim_file(const std::string &path, mat m, idx_t rows, idx_t cols) {
  std::FILE *f = std::fopen(path.c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return;
  }
  bool ok = write_block(f, m, rows, cols);
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "cannot write %s: the file is incomplete\n", path.c_str());
}

bool fmat2D_fwrite(std::FILE *stream, mat m) { return write_block(stream, m, mat_height(m), mat_width(m)); }

std::string subband_dump_path(const std::string &imagename, int level) {
  return "_sb/sb_" + imagename + "_" + std::to_string(level) + "_4.tim";
}

void getRange(mat mt, int level, int orientation, const std::string &imagename, std::FILE *console) {
  const idx_t w = mat_width(mt), h = mat_height(mt);
  const SubbandBounds s = subband_bounds(w, h, level);
  const Rect r = subband_rect(w, h, level, orientation);
  double min = 1000, max = 0, sum = 0;
  if (orientation == 4) write_tim_file(subband_dump_path(imagename, level), mt, s.H1, s.W1);
  for (idx_t i = r.row0; i < r.row1; ++i)
    for (idx_t j = r.col0; j < r.col1; ++j) {
      const double x = mt[i][j];
      if (!(x > min)) min = x;
      if (!(x < max)) max = x;
      sum += x;
    }
  const bool known = orientation >= 1 && orientation <= 4;
  const double N = orientation == 1 || orientation == 4 ? double(s.W1) : double(s.W0 - s.W1);
  const double mean = known ? sum / (N * N) : 0;
  sum = 0;
  for (idx_t i = r.row0; i < r.row1; ++i)
    for (idx_t j = r.col0; j < r.col1; ++j) sum += std::pow(mt[i][j] - mean, 2);
  const double stdev = known ? std::sqrt(sum / (N * N)) : 0;
  std::fprintf(console, "stdev: %lf\n", stdev);
  if (known) std::fprintf(console, "SB range: [%lf, %lf]\n", min, max);
}

}  // namespace hushmark
