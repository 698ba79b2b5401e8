// Matrix statistics: sums and means, extremes with the column-major tie rule,
// norms, variance, covariance and normalisation.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/matrices.hpp"
#include "support/vectors.hpp"
#include "zu/mat.h"

namespace {

using namespace zu_test;
// Checks sums, means, extremes, norms, spreads and normalisation on small matrices whose results
// can be worked out by hand. Many inputs are chosen so that the order of evaluation or the
// treatment of ties, NaN, overflow and empty shapes changes the answer. The int sum tests also
// capture stderr and use count to tell how many overflow warnings were printed. Index outputs are
// usually preset to a value that cannot be a result, so a call that leaves them alone can be
// recognised.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();


// The search resumes one character after the start of each match, so overlapping matches count
// too: "aa" occurs twice in "aaa".
int count(const std::string &s, const std::string &what) {
  int n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) n++;
  return n;
}

// ---------------------------------------------------------------- sums

TEST(MatSums, RunningSumsFollowTheirOrder) {
  // 1e16 + 1 rounds back to 1e16: row-major order gives 1, column order 2.
  mat m = make_mat({{1e16, 1}, {-1e16, 1}});
  EXPECT_EQ(mat_sum(m), 1.0);
  EXPECT_EQ(mat_col_sum(m, 0), 0.0);
  EXPECT_EQ(mat_col_sum(m, end), 2.0);
  EXPECT_EQ(mat_row_sum(m, 0), 1e16);
  EXPECT_EQ(mat_row_sum(m, end), -1e16 + 1);
  vec r = mat_rows_sum(m), c = mat_cols_sum(m);
  EXPECT_EQ(contents(r), (std::vector<double>{1e16, -1e16 + 1}));
  EXPECT_EQ(contents(c), (std::vector<double>{0, 2}));
  vec_delete(r);
  vec_delete(c);
  // The mean divides the running sum 1 by the 4 elements; the exact sum 2 would have given 0.5.
  EXPECT_EQ(mat_mean(m), 0.25);
  mat_delete(m);
}

TEST(MatSums, EmptyAndRectangularShapes) {
  // With no rows the matrix still has a width of 3, so there are three empty column sums but no
  // row sums. The mean is 0 / 0, hence NaN.
  mat e = mat_new(0, 3);
  EXPECT_EQ(mat_sum(e), 0.0);
  vec c = mat_cols_sum(e);
  EXPECT_EQ(contents(c), (std::vector<double>{0, 0, 0}));
  vec_delete(c);
  vec r = mat_rows_sum(e);
  EXPECT_EQ(vec_length(r), 0);
  vec_delete(r);
  EXPECT_TRUE(std::isnan(mat_mean(e)));
  mat_delete(e);

  mat t = make_mat({{1, 2}, {3, 4}, {5, 6}});
  // The diagonal ends at the shorter side: 1 + 4 in the 3 x 2 matrix, 1 + 5 in the 2 x 3 one.
  EXPECT_EQ(mat_diag_sum(t), 5.0);
  mat_delete(t);
  mat w = make_mat({{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(mat_diag_sum(w), 6.0);
  mat_delete(w);
}

TEST(MatSums, OnlyIntRowSumsWarn) {
  imat m = make_imat({{INT_MAX, 1}, {INT_MAX, 1}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(imat_sum(m), 0);  // 2·2^31 wraps to 0
  EXPECT_EQ(imat_col_sum(m, 0), -2);
  ivec cs = imat_cols_sum(m);
  EXPECT_EQ(contents(cs), (std::vector<int>{-2, 2}));
  ivec_delete(cs);
  EXPECT_EQ(imat_diag_sum(m), INT_MIN);
  // The mean is taken from the wrapped sum 0; a sum in doubles would give 2^30.
  EXPECT_EQ(imat_mean(m), 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // A second capture separates the row sums, which warn, from the silent calls above. imat_row_sum
  // contributes one warning and imat_rows_sum one for each of the two rows, which makes three.
  testing::internal::CaptureStderr();
  EXPECT_EQ(imat_row_sum(m, end), INT_MIN);
  ivec rs = imat_rows_sum(m);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(contents(rs), (std::vector<int>{INT_MIN, INT_MIN}));
  EXPECT_EQ(count(err, "##  overflow in ivec_sum\n"), 3);
  ivec_delete(rs);
  imat_delete(m);

  imat s = make_imat({{1, 2}, {3, 4}});
  EXPECT_EQ(imat_mean(s), 2.5);
  imat_delete(s);

  bmat b = bmat_new(2, 2);
  bmat_set(b, 200);
  // As a byte, 200 + 200 would wrap to 144.
  EXPECT_EQ(bmat_diag_sum(b), 400);  // an int, not a byte
  bmat_delete(b);
}

TEST(MatSums, ComplexSums) {
  cmat m = cmat_new(2, 2);
  m[0][0] = cplx_new(1, 1);
  m[0][1] = cplx_new(2, -1);
  m[1][0] = cplx_new(3, 0.5);
  m[1][1] = cplx_new(-4, 2);
  cplx s = cmat_sum(m);
  // Real and imaginary parts add separately: 1 + 2 + 3 - 4 = 2 and 1 - 1 + 0.5 + 2 = 2.5. The
  // values are exact in binary, and so are the quotients by 4.
  EXPECT_EQ(s.r, 2.0);
  EXPECT_EQ(s.i, 2.5);
  s = cmat_mean(m);
  EXPECT_EQ(s.r, 0.5);
  EXPECT_EQ(s.i, 0.625);
  s = cmat_row_sum(m, 1);
  EXPECT_EQ(s.r, -1.0);
  EXPECT_EQ(s.i, 2.5);
  s = cmat_col_sum(m, end);
  EXPECT_EQ(s.r, -2.0);
  EXPECT_EQ(s.i, 1.0);
  s = cmat_diag_sum(m);
  EXPECT_EQ(s.r, -3.0);
  EXPECT_EQ(s.i, 3.0);
  cvec r = cmat_rows_sum(m), c = cmat_cols_sum(m);
  ASSERT_EQ(cvec_length(r), 2);
  ASSERT_EQ(cvec_length(c), 2);
  EXPECT_EQ(r[0].r, 3.0);
  EXPECT_EQ(r[0].i, 0.0);
  EXPECT_EQ(c[0].r, 4.0);
  EXPECT_EQ(c[0].i, 1.5);
  cvec_delete(r);
  cvec_delete(c);
  cmat_delete(m);
}

// ---------------------------------------------------------------- extremes

TEST(MatExtremes, TiesGoToTheFirstInColumnMajorOrder) {
  // In the first case the 5 at (1, 0) wins over the one at (0, 1) because column 0 is scanned
  // first. NaN loses every comparison, so the 2 is found behind one. A zero does not beat an equal
  // zero of the other sign, so -0.0 stays the maximum when it comes first.
  struct Case {
    Rows x;
    bool max;
    double value;
    idx_t r, c;
  } cases[] = {
      {{{1, 5}, {5, 2}}, true, 5, 1, 0},
      {{{3, 1}, {1, 3}}, false, 1, 1, 0},
      {{{7, 7}, {7, 7}}, true, 7, 0, 0},
      {{{kNaN, 2}, {kNaN, kNaN}}, false, 2, 0, 1},
      {{{-kInf, 4}, {0.0, -0.0}}, false, -kInf, 0, 0},
      {{{-0.0, 0.0}}, true, -0.0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << (c.max ? "max " : "min ") << c.value);
    mat m = make_mat(c.x);
    idx_t r = -7, col = -7;
    double v = c.max ? mat_max_index(m, &r, &col) : mat_min_index(m, &r, &col);
    EXPECT_EQ(v, c.value);
    // The value check treats -0.0 and 0.0 as equal, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(v), std::signbit(c.value));
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(col, c.c);
    EXPECT_EQ(c.max ? mat_max(m) : mat_min(m), c.value);
    mat_delete(m);
  }
}

TEST(MatExtremes, ColumnRowAndSubmatrixForms) {
  mat m = make_mat({{1, 5}, {7, 5}});
  idx_t r = -1, c = -1;
  // Column 1 holds 5 twice, and the tie goes to the upper row.
  EXPECT_EQ(mat_max_col_index(m, 1, &r), 5.0);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(mat_max_row_index(m, 1, &c), 7.0);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(mat_min_col_index(m, 0, &r), 1.0);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(mat_min_row_index(m, 1, &c), 5.0);
  EXPECT_EQ(c, 1);
  mat_delete(m);

  // Rows 1..2 and columns 0..1 only: the 100s lie outside.
  mat s = make_mat({{100, -100, 0}, {1, 9, 100}, {8, -3, -100}, {100, -100, 0}});
  r = c = -1;
  // The bounds are half-open: 1, 3 selects rows 1 and 2. The indices returned count from the start
  // of the whole matrix, not of the block.
  EXPECT_EQ(mat_max_index_submatrix(s, 1, 3, 0, 2, &r, &c), 9.0);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(mat_min_index_submatrix(s, 1, 3, 0, 2, &r, &c), -3.0);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(c, 1);
  r = c = 42;
  EXPECT_EQ(mat_max_index_submatrix(s, 2, 2, 0, 3, &r, &c), -kInf);  // empty range
  // With no element to examine, the starting value comes back and the index outputs keep their
  // 42s, so a caller must not read them as a position.
  EXPECT_EQ(r, 42);
  EXPECT_EQ(c, 42);
  mat_delete(s);
}

TEST(MatExtremes, NothingBeatsTheStartingValue) {
  mat e = mat_new(0, 2);
  idx_t r = 3, c = 4;
  // The maximum starts at -infinity and the minimum at +infinity, so an empty matrix returns those
  // values and leaves r and c as they were.
  EXPECT_EQ(mat_max_index(e, &r, &c), -kInf);
  EXPECT_EQ(mat_min_index(e, &r, &c), kInf);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(c, 4);
  mat_delete(e);

  imat ie = imat_new(0, 0);
  EXPECT_EQ(imat_min(ie), INT_MAX);
  EXPECT_EQ(imat_max(ie), INT_MIN);
  imat_delete(ie);

  imat low = make_imat({{INT_MIN, INT_MIN}});
  r = c = 9;
  // An element must be strictly greater than the starting INT_MIN to be recorded. The value
  // returned is right, but no position is written even though the matrix has elements.
  EXPECT_EQ(imat_max_index(low, &r, &c), INT_MIN);
  EXPECT_EQ(r, 9);
  EXPECT_EQ(c, 9);
  imat_delete(low);
}

TEST(MatExtremes, IntForms) {
  imat m = make_imat({{4, -2, 9}, {9, -2, 0}});
  idx_t r = -1, c = -1;
  EXPECT_EQ(imat_max_index(m, &r, &c), 9);
  // The 9 at (1, 0) precedes the one at (0, 2) in column order.
  EXPECT_EQ(r, 1);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(imat_min_index(m, &r, &c), -2);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(imat_max(m), 9);
  EXPECT_EQ(imat_min(m), -2);
  EXPECT_EQ(imat_max_col_index(m, 2, &r), 9);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(imat_min_col_index(m, 2, &r), 0);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(imat_max_row_index(m, 1, &c), 9);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(imat_min_row_index(m, 1, &c), -2);
  EXPECT_EQ(c, 1);
  // Columns 1 and 2 exclude the 9 in column 0, so the one at (0, 2) is found this time.
  EXPECT_EQ(imat_max_index_submatrix(m, 0, 2, 1, 3, &r, &c), 9);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(imat_min_index_submatrix(m, 0, 1, 0, 1, &r, &c), 4);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(c, 0);
  imat_delete(m);
}

// ---------------------------------------------------------------- norms, spreads

TEST(MatNorms, RowAndColumnAbsoluteSums) {
  mat m = make_mat({{1, -2}, {3, 4}});
  // mat_norm_1 gives the largest row sum of absolute values, max(3, 7), and mat_norm_inf the
  // largest column sum, max(4, 6).
  EXPECT_EQ(mat_norm_1(m), 7.0);
  EXPECT_EQ(mat_norm_inf(m), 6.0);
  mat_delete(m);
  mat e = mat_new(0, 2);
  // The running maximum starts at -1, below any absolute sum, and is returned unchanged when there
  // are no rows to sum. The 2 x 0 matrix below mirrors this for columns.
  EXPECT_EQ(mat_norm_1(e), -1.0);
  EXPECT_EQ(mat_norm_inf(e), 0.0);  // two columns of empty sums
  mat_delete(e);
  mat z = mat_new(2, 0);
  EXPECT_EQ(mat_norm_inf(z), -1.0);
  EXPECT_EQ(mat_norm_1(z), 0.0);
  mat_delete(z);
}

TEST(MatSpreads, VarianceAndCovariance) {
  mat m = make_mat({{1, 2}, {3, 4}});
  // The squared deviations from 2.5 add up to 5 and are divided by n - 1 = 3. For a single element
  // that is 0 / 0, hence the NaN below.
  EXPECT_EQ(mat_variance(m), 5.0 / 3.0);
  mat_delete(m);
  mat one = make_mat({{8}});
  EXPECT_TRUE(std::isnan(mat_variance(one)));
  mat_delete(one);

  mat x = make_mat({{1, 2, 3, 4}, {2, 1, 0.5, 7}, {0, 0, 0, 0}});
  // Rows are the variables and columns the observations, so three rows of four give a 3 x 3
  // result.
  mat c = mat_cov(x);
  ASSERT_EQ(mat_height(c), 3);
  ASSERT_EQ(mat_width(c), 3);
  for (idx_t i = 0; i < 3; i++)
    for (idx_t j = 0; j < 3; j++) {
      vec a = mat_get_row(x, i), b = mat_get_row(x, j);
      EXPECT_EQ(c[i][j], vec_cov(a, b)) << i << "," << j;
      EXPECT_EQ(c[i][j], c[j][i]);
      vec_delete(a);
      vec_delete(b);
    }
  // Here the divisor is n, unlike in mat_variance: row 0 has squared deviations summing to 5, and
  // 5 / 4 = 1.25.
  EXPECT_EQ(c[0][0], 1.25);
  EXPECT_EQ(c[2][1], 0.0);
  mat_delete(c);
  mat_delete(x);
}

// ---------------------------------------------------------------- normalisation

TEST(MatNormalize, WholeColumnsAndRows) {
  mat m = make_mat({{1, 3}});
  mat_normalize(m);
  EXPECT_EQ(rows(m), (Rows{{0.25, 0.75}}));
  mat_delete(m);

  mat c = make_mat({{3, 1, 0}, {4, -3, 0}});
  // Column 0 has the Euclidean norm 5, so 3 and 4 become 0.6 and 0.8.
  mat_cols_normalize(c, 2);
  EXPECT_EQ(c[0][0], 0.6);
  EXPECT_EQ(c[1][0], 0.8);
  EXPECT_TRUE(std::isnan(c[0][2]));  // a zero column is divided all the same
  mat_delete(c);
  mat a = make_mat({{1}, {-3}});
  mat_cols_normalize(a, 1);  // absolute values, also for nr = 1
  EXPECT_EQ(rows(a), (Rows{{0.25}, {-0.75}}));
  mat_delete(a);

  mat r = make_mat({{1, -3}, {1, -1}, {3, 4}});
  mat_rows_normalize(r, 1);  // the signed sum; a zero sum leaves the row
  // Row 0 sums to 1 - 3 = -2, which flips its signs. Row 1 sums to 0 and is kept, where a zero
  // column would have been divided.
  EXPECT_EQ(rows(r), (Rows{{-0.5, 1.5}, {1, -1}, {3.0 / 7, 4.0 / 7}}));
  mat_rows_normalize(r, 2);
  // The row is already 3/7, 4/7 from the step before, so rounding has happened twice and the check
  // allows a few units in the last place.
  EXPECT_DOUBLE_EQ(r[2][0], 0.6);
  EXPECT_DOUBLE_EQ(r[2][1], 0.8);
  mat_delete(r);
}

}  // namespace
