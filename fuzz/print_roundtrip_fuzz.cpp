// The printer and the text readers agree: every double printed with 17
// significant digits ("%.17g" alone, "$.17g" in a vector, "#.17g" in a
// matrix) reads back to the same bits, -0 and subnormals included.
//
// Infinities and not-a-number print as words ("inf", "-nan") that are not
// numbers in the readers' notation (zu/parse.h): the scalar reader ends the
// process on any of them; the vector and matrix readers skip an unsigned
// word like any other text between delimiters, and end the process on a
// signed one, whose lone sign does not reach a delimiter. That is what the
// target expects of them.
//
// Input: one byte for the matrix shape, then the doubles, 8 bytes each.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "error_guard.hpp"
#include "support/captured_text.hpp"
#include "zu/parse.h"
#include "zu/print.h"

namespace {

using fuzz::check;
using zu_test::printed;
using Row = std::vector<double>;

// A signed word: the reader stops at its sign and ends the process.
bool ends_reading(double x) { return !std::isfinite(x) && std::signbit(x); }

// The elements of a printed row that read back: the finite ones.
Row readable(const Row &row) {
  Row kept;
  for (double x : row)
    if (std::isfinite(x)) kept.push_back(x);
  return kept;
}

bool same_row(const double *got, idx_t n, const Row &want) {
  return std::size_t(n) == want.size() && fuzz::same_bits(got, want.data(), want.size());
}

void check_scalar(double x) {
  const std::string text = printed("%.17g", x);
  double back = 0.0;
  const char *end = nullptr;
  const bool returned = error_guard::run([&] { end = zu_read_double(text.c_str(), &back); });
  check(returned == bool(std::isfinite(x)));
  if (!returned) return;
  check(end == text.c_str() + text.size());
  check(fuzz::same_bits(&back, &x, 1));
}

void check_vector(const Row &values) {
  vec v = vec_new(idx_t(values.size()));
  if (!values.empty()) std::memcpy(v, values.data(), values.size() * sizeof(double));
  const std::string text = printed("$.17g", v);
  vec_delete(v);

  bool ends = false;
  for (double x : values) ends = ends || ends_reading(x);
  vec back = nullptr;
  const char *end = nullptr;
  // Everything the reader allocates is made inside the guard, which frees
  // it when the reader reports an error.
  const bool returned = error_guard::run([&] {
    back = vec_new(0);
    end = zu_read_vec(text.c_str(), &back);
  });
  check(returned == !ends);
  if (!returned) return;
  check(end == text.c_str() + text.size());
  check(same_row(back, vec_length(back), readable(values)));
  vec_delete(back);
}

void check_matrix(const std::vector<Row> &rows, idx_t width) {
  mat m = mat_new(idx_t(rows.size()), width);
  for (std::size_t r = 0; r < rows.size(); r++)
    if (width > 0) std::memcpy(m[r], rows[r].data(), std::size_t(width) * sizeof(double));
  const std::string text = printed("#.17g", m);
  mat_delete(m);

  bool ends = false;
  for (const Row &row : rows)
    for (double x : row) ends = ends || ends_reading(x);
  mat back = nullptr;
  const char *end = nullptr;
  const bool returned = error_guard::run([&] {
    back = mat_new(0, 0);
    end = zu_read_mat(text.c_str(), &back);
  });
  check(returned == !ends);
  if (!returned) return;
  check(end == text.c_str() + text.size());
  check(std::size_t(mat_height(back)) == rows.size());
  for (std::size_t r = 0; r < rows.size(); r++) check(same_row(back[r], vec_length(back[r]), readable(rows[r])));
  mat_delete(back);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  error_guard::install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  fuzz::ByteReader in(data, size);
  const unsigned shape = in.take<std::uint8_t>();
  Row values;
  while (in.left() > 0) values.push_back(in.take<double>());

  if (!values.empty()) check_scalar(values[0]);
  check_vector(values);

  // The matrix takes the same doubles row by row; a width of 0 gives rows of
  // no element, as many as the shape byte says.
  const idx_t width = shape % 9;
  const std::size_t height = width ? values.size() / std::size_t(width) : shape / 9 % 4;
  std::vector<Row> rows(height);
  for (std::size_t r = 0; r < height; r++)
    rows[r].assign(values.begin() + std::ptrdiff_t(r * width), values.begin() + std::ptrdiff_t((r + 1) * width));
  check_matrix(rows, width);
  return 0;
}
