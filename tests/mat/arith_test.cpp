// Matrix arithmetic: scalar, column, row and element-wise operations, matrix
// and matrix–vector products, function application.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "support/matrices.hpp"
#include "zu/mat.h"

namespace {

using namespace zu_test;

// Checks in-place arithmetic, products and function application on matrices against literal
// results or, for larger products, against a plain triple loop. Literal cases build a small
// matrix, apply one or more operations and compare the rows. Random product cases draw operands
// from a seeded generator, compute a reference with naive_mul and hand both results to
// expect_same_bits. That comparison works on bytes, so it separates +0 from -0 and shows a change
// in the last bit. The tests share no matrices: each creates its own, and deletes the new ones
// that library calls return.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Values are drawn row by row from the caller's generator, which carries its state from one call
// to the next. Swapping two calls or changing a size therefore changes the data of later matrices.
// The caller deletes the result.
mat random_mat(std::mt19937 &gen, idx_t h, idx_t w) {
  std::normal_distribution<double> nd;
  mat m = mat_new(h, w);
  for (idx_t i = 0; i < h; i++)
    for (idx_t j = 0; j < w; j++) m[i][j] = nd(gen);
  return m;
}

// ---------------------------------------------------------------- scalars

TEST(MatScalar, DoubleOperationsOnEveryElement) {
  struct Case {
    void (*op)(mat, double);
    double a;
    Rows want;
  } cases[] = {
      {mat_incr, 1.5, {{2.5, -0.5}, {6.5, 11.5}}},
      {mat_decr, 1.5, {{-0.5, -3.5}, {3.5, 8.5}}},
      {mat_mul_by, -2, {{-2, 4}, {-10, -20}}},
      // True division: 5/3 and 10/3 differ in the last bit from 5·(1/3).
      {mat_div_by, 3, {{1.0 / 3, -2.0 / 3}, {5.0 / 3, 10.0 / 3}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "a = " << c.a);
    // The operations work in place, so each case needs a fresh matrix; a shared one would carry
    // the previous case's result into the next.
    mat m = make_mat({{1, -2}, {5, 10}});
    c.op(m, c.a);
    // Exact comparison is possible because the sums and products here have no rounding, and the
    // expected thirds are written as the same divisions the operation must perform.
    EXPECT_EQ(rows(m), c.want);
    mat_delete(m);
  }
}

// Results are reduced modulo 2^32 and quotients drop their fraction. With the input below, INT_MAX
// * 2 = 2^32 - 2 becomes -2, INT_MIN * 2 = -2^32 becomes 0, INT_MIN - 2 becomes INT_MAX - 1, and
// -3 / 2 gives -1, not -2.
TEST(MatScalar, IntOperationsWrapAndTruncate) {
  struct Case {
    void (*op)(imat, int);
    int a;
    IRows want;
  } cases[] = {
      {imat_incr, 1, {{INT_MIN, -2}, {0, INT_MIN + 1}}},
      {imat_decr, 2, {{INT_MAX - 2, -5}, {-3, INT_MAX - 1}}},
      {imat_mul_by, 2, {{-2, -6}, {-2, 0}}},
      {imat_div_by, 2, {{INT_MAX / 2, -1}, {0, -1073741824}}},
      {imat_div_by, -1, {{-INT_MAX, 3}, {1, INT_MIN}}},  // INT_MIN / -1 wraps
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "a = " << c.a);
    imat m = make_imat({{INT_MAX, -3}, {-1, INT_MIN}});
    c.op(m, c.a);
    EXPECT_EQ(rows(m), c.want);
    imat_delete(m);
  }
}

TEST(MatScalar, ComplexOperations) {
  cmat m = cmat_new(1, 2);
  m[0][0] = cplx_new(1, 0);
  m[0][1] = cplx_new(1, 2);
  // Dividing by 2i multiplies by -i/2, so 1 becomes -0.5i and 1 + 2i becomes 1 - 0.5i. Every later
  // step works on the previous result: back to 1 + 2i, then 2 + i, then 0.
  cmat_div_by(m, cplx_new(0, 2));
  EXPECT_EQ(m[0][0].r, 0.0);
  EXPECT_EQ(m[0][0].i, -0.5);
  EXPECT_EQ(m[0][1].r, 1.0);
  EXPECT_EQ(m[0][1].i, -0.5);
  cmat_mul_by(m, cplx_new(0, 2));  // back
  EXPECT_EQ(m[0][1].r, 1.0);
  EXPECT_EQ(m[0][1].i, 2.0);
  cmat_incr(m, cplx_new(1, -1));
  EXPECT_EQ(m[0][1].r, 2.0);
  EXPECT_EQ(m[0][1].i, 1.0);
  cmat_decr(m, cplx_new(2, 1));
  EXPECT_EQ(m[0][1].r, 0.0);
  EXPECT_EQ(m[0][1].i, 0.0);
  cmat_delete(m);
}

TEST(MatScalar, ColumnFormsDivideAndAcceptEnd) {
  mat m = make_mat({{1, 5}, {2, 10}});
  mat_col_div_by(m, end, 3);
  EXPECT_EQ(rows(m), (Rows{{1, 5.0 / 3}, {2, 10.0 / 3}}));
  // Overwriting the column removes the inexact thirds, so the remaining steps are exact: column 0
  // goes 1, 2 to 2, 3 to 1.5, 2.5, and column 1 goes from 7 to 14.
  mat_col_set(m, 1, 7);
  mat_col_incr(m, 0, 1);
  mat_col_mul_by(m, end, 2);
  mat_col_decr(m, 0, 0.5);
  EXPECT_EQ(rows(m), (Rows{{1.5, 14}, {2.5, 14}}));
  mat_delete(m);

  imat im = make_imat({{-3, INT_MAX}, {7, 1}});
  imat_col_div_by(im, 0, 2);
  imat_col_incr(im, end, 1);
  EXPECT_EQ(rows(im), (IRows{{-1, INT_MIN}, {3, 2}}));
  imat_col_set(im, 0, 9);
  // The last column holds INT_MIN and 2 here. INT_MIN * 3 = -2^31 - 2^32 wraps back to INT_MIN,
  // while 2 becomes 6.
  imat_col_mul_by(im, end, 3);
  imat_col_decr(im, 0, 10);
  EXPECT_EQ(rows(im), (IRows{{-1, INT_MIN}, {-1, 6}}));
  imat_delete(im);
}

TEST(MatScalar, RowFormsAreTheVectorOperations) {
  // The row division is vec_div_by, which multiplies by the reciprocal.
  mat m = make_mat({{5, 10}, {5, 10}});
  mat_row_div_by(m, end, 3);
  // The expected value must be written as a product with 1.0 / 3; writing 5.0 / 3 would test the
  // column form's rounding instead.
  EXPECT_EQ(m[1][0], 5 * (1.0 / 3));
  EXPECT_EQ(m[1][1], 10 * (1.0 / 3));
  EXPECT_EQ(m[0][0], 5.0);
  // Row 0 goes from 5, 10 to 6, 11, then 12, 22, then 10, 20, and the divided row 1 is not
  // involved.
  mat_row_incr(m, 0, 1);
  mat_row_mul_by(m, 0, 2);
  mat_row_decr(m, 0, 2);
  EXPECT_EQ(rows(m)[0], (std::vector<double>{10, 20}));
  mat_delete(m);

  imat im = make_imat({{7, -7}, {1, 2}});
  // The steps on row 0 and the last row are interleaved but independent: 7, -7 truncates to 3, -3,
  // then becomes 9, -9 and 8, -10, while 1 and 2 plus INT_MAX wrap.
  imat_row_div_by(im, 0, 2);
  imat_row_incr(im, end, INT_MAX);
  imat_row_mul_by(im, 0, 3);
  imat_row_decr(im, 0, 1);
  EXPECT_EQ(rows(im), (IRows{{8, -10}, {INT_MIN, INT_MIN + 1}}));
  imat_delete(im);
}

// ---------------------------------------------------------------- element-wise

TEST(MatElementWise, TwoMatricesTakeTheFirstOnesExtent) {
  // The elem_add and add forms expect the same result, as do the elem_sub and sub forms, so one
  // table covers both spellings.
  struct Case {
    void (*op)(mat, mat);
    Rows want;
  } cases[] = {
      {mat_elem_add, {{3, 1}}}, {mat_elem_sub, {{-1, 3}}}, {mat_elem_mul, {{2, -2}}},
      {mat_elem_div, {{0.5, -2}}}, {mat_add, {{3, 1}}},      {mat_sub, {{-1, 3}}},
  };
  for (const auto &c : cases) {
    mat m1 = make_mat({{1, 2}});
    mat m2 = make_mat({{2, -1, 99}, {99, 99, 99}});  // larger: extra ignored
    c.op(m1, m2);
    EXPECT_EQ(rows(m1), c.want);
    // The second operand is input only: its values and its larger extent must survive the call.
    EXPECT_EQ(rows(m2), (Rows{{2, -1, 99}, {99, 99, 99}}));
    mat_delete(m1);
    mat_delete(m2);
  }
}

TEST(MatElementWise, IntAndComplexFamilies) {
  imat a = make_imat({{INT_MAX, INT_MIN, 7, 65536}});
  imat b = make_imat({{1, -1, -2, 65536}});
  // Column by column this tests overflow upwards, overflow downwards, a plain sum and a power of
  // two. Subtracting b afterwards wraps the other way and restores the starting values exactly.
  imat_elem_add(a, b);
  EXPECT_EQ(rows(a), (IRows{{INT_MIN, INT_MAX, 5, 131072}}));
  imat_elem_sub(a, b);
  EXPECT_EQ(rows(a), (IRows{{INT_MAX, INT_MIN, 7, 65536}}));
  // INT_MIN / -1 wraps to INT_MIN, and 7 / -2 truncates to -3. The truncation is why multiplying
  // back gives 6 rather than 7.
  imat_elem_div(a, b);
  EXPECT_EQ(rows(a), (IRows{{INT_MAX, INT_MIN, -3, 1}}));
  imat_elem_mul(a, b);
  EXPECT_EQ(rows(a), (IRows{{INT_MAX, INT_MIN, 6, 65536}}));
  // Squares keep their low 32 bits: INT_MAX squared is 2^62 - 2^32 + 1, which leaves 1, while
  // INT_MIN squared and 65536 squared leave 0.
  imat_elem_sqr(a);
  EXPECT_EQ(rows(a), (IRows{{1, 0, 36, 0}}));
  // One addition and two subtractions amount to subtracting b once, so 36 becomes 36 - (-2) = 38.
  imat_add(a, b);
  imat_sub(a, b);
  imat_sub(a, b);
  EXPECT_EQ(rows(a), (IRows{{0, 1, 38, -65536}}));
  imat_delete(a);
  imat_delete(b);

  cmat x = cmat_new(1, 1), y = cmat_new(1, 1);
  x[0][0] = cplx_new(1, 2);
  y[0][0] = cplx_new(3, 4);
  // (1 + 2i)(3 + 4i) = (3 - 8) + (4 + 6)i = -5 + 10i. The division undoes it, and the two
  // additions and two subtractions that follow cancel, so x ends where it started.
  cmat_elem_mul(x, y);
  EXPECT_EQ(x[0][0].r, -5.0);
  EXPECT_EQ(x[0][0].i, 10.0);
  cmat_elem_div(x, y);
  EXPECT_EQ(x[0][0].r, 1.0);
  EXPECT_EQ(x[0][0].i, 2.0);
  cmat_elem_add(x, y);
  cmat_add(x, y);
  cmat_elem_sub(x, y);
  cmat_sub(x, y);
  EXPECT_EQ(x[0][0].r, 1.0);
  EXPECT_EQ(x[0][0].i, 2.0);
  cmat_delete(x);
  cmat_delete(y);
}

TEST(MatElementWise, OneArgumentFunctions) {
  mat m = make_mat({{-0.0, -2, 4, 0.5}});
  mat_elem_abs(m);
  // -0.0 == 0.0 holds, so the row comparison alone would not notice a sign left on the zero.
  EXPECT_FALSE(std::signbit(m[0][0]));
  EXPECT_EQ(rows(m), (Rows{{0, 2, 4, 0.5}}));
  mat_elem_sqr(m);
  EXPECT_EQ(rows(m), (Rows{{0, 4, 16, 0.25}}));
  mat_elem_sqrt(m);
  EXPECT_EQ(rows(m), (Rows{{0, 2, 4, 0.5}}));
  mat_elem_pow(m, 3);
  EXPECT_EQ(rows(m), (Rows{{0, 8, 64, 0.125}}));
  mat_elem_exp(m);
  EXPECT_EQ(rows(m), (Rows{{1, std::exp(8.0), std::exp(64.0), std::exp(0.125)}}));
  mat_delete(m);

  mat n = make_mat({{-1}});
  mat_elem_sqrt(n);
  // NaN is unequal even to itself, so the result has to be tested with isnan rather than by
  // comparing rows.
  EXPECT_TRUE(std::isnan(n[0][0]));
  mat_delete(n);
}

TEST(MatElementWise, NewFormsCloneTheFirstOperand) {
  mat a = make_mat({{5, 5}}), b = make_mat({{1, 2}});
  mat d = mat_new_sub(a, b), s = mat_new_add(a, b);
  EXPECT_EQ(rows(d), (Rows{{4, 3}}));
  EXPECT_EQ(rows(s), (Rows{{6, 7}}));
  // The result lives in a new matrix; a change to the first operand would mean that the operation
  // ran on the original instead of its clone.
  EXPECT_EQ(rows(a), (Rows{{5, 5}}));
  mat_delete(d);
  mat_delete(s);
  mat_delete(a);
  mat_delete(b);

  imat ia = make_imat({{INT_MIN}}), ib = make_imat({{1}});
  imat id = imat_new_sub(ia, ib), is = imat_new_add(ia, ib);
  // The int forms wrap as the in-place ones do: INT_MIN - 1 becomes INT_MAX.
  EXPECT_EQ(id[0][0], INT_MAX);
  EXPECT_EQ(is[0][0], INT_MIN + 1);
  imat_delete(id);
  imat_delete(is);
  imat_delete(ia);
  imat_delete(ib);

  cmat ca = cmat_new(1, 1), cb = cmat_new(1, 1);
  ca[0][0] = cplx_new(1, 1);
  cb[0][0] = cplx_new(0.5, -1);
  cmat cs = cmat_new_add(ca, cb), cd = cmat_new_sub(ca, cb);
  EXPECT_EQ(cs[0][0].r, 1.5);
  EXPECT_EQ(cs[0][0].i, 0.0);
  EXPECT_EQ(cd[0][0].r, 0.5);
  EXPECT_EQ(cd[0][0].i, 2.0);
  EXPECT_EQ(ca[0][0].r, 1.0);
  cmat_delete(cs);
  cmat_delete(cd);
  cmat_delete(ca);
  cmat_delete(cb);
}

// ---------------------------------------------------------------- products

// The defining loop: zero, then += in increasing k.
void naive_mul(mat out, mat a, mat b) {
  // Clearing first lets out hold anything on entry and leaves zeros when the inner dimension is 0.
  // It also means that out must not share rows with a or b, whose elements would be lost before
  // they are read.
  for (idx_t i = 0; i < mat_height(a); i++)
    for (idx_t j = 0; j < mat_width(b); j++) out[i][j] = 0.0;
  for (idx_t i = 0; i < mat_height(a); i++)
    for (idx_t j = 0; j < mat_width(b); j++)
      for (idx_t k = 0; k < mat_width(a); k++) out[i][j] += a[i][k] * b[k][j];
}

// Differences are counted and reported once, since a large product could otherwise produce
// thousands of failures. The dimension checks come first because the loop indexes got by want's
// extent. A failed ASSERT leaves only this helper; the calling test continues and still deletes
// its matrices.
void expect_same_bits(mat got, mat want) {
  ASSERT_EQ(mat_height(got), mat_height(want));
  ASSERT_EQ(mat_width(got), mat_width(want));
  int differing = 0;
  for (idx_t i = 0; i < mat_height(want); i++)
    for (idx_t j = 0; j < mat_width(want); j++) differing += !same_bits(got[i][j], want[i][j]);
  EXPECT_EQ(differing, 0);
}

TEST(MatProduct, EqualsTheTripleLoopBitForBit) {
  // Sizes that leave partial tiles on every side and span several blocks of
  // the inner dimension; Gaussian data makes any change of summation order
  // show in the last bits.
  struct Size {
    idx_t h, k, w;
  } sizes[] = {{37, 300, 71}, {64, 513, 130}, {1, 1, 1}, {5, 3, 2}, {130, 17, 259}};
  // The fixed seed makes the operands the same on every run, so a failing size can be reproduced.
  std::mt19937 gen(42);
  for (const auto &s : sizes) {
    SCOPED_TRACE(testing::Message() << s.h << "x" << s.k << " by " << s.k << "x" << s.w);
    mat a = random_mat(gen, s.h, s.k), b = random_mat(gen, s.k, s.w);
    // The filler 12345 shows up in the result if mat_mul adds to the old contents or skips an
    // element.
    mat want = mat_new(s.h, s.w), got = mat_new_set(12345.0, s.h, s.w);
    naive_mul(want, a, b);
    mat_mul(got, a, b);
    expect_same_bits(got, want);
    mat fresh = mat_new_mul(a, b);
    expect_same_bits(fresh, want);
    mat_delete(fresh);
    mat_delete(got);
    mat_delete(want);
    mat_delete(a);
    mat_delete(b);
  }
}

TEST(MatProduct, SmallCasesAndTheZeroStart) {
  mat a = make_mat({{1, 2}, {3, 4}}), b = make_mat({{5, 6}, {7, 8}});
  mat c = mat_new_mul(a, b);
  EXPECT_EQ(rows(c), (Rows{{19, 22}, {43, 50}}));
  mat_delete(c);
  mat_delete(a);
  mat_delete(b);

  // Each element starts from +0: a single term of -0 gives +0.
  mat z1 = make_mat({{-1}}), z2 = make_mat({{0}});
  // -1 * 0 is -0, and +0 + -0 is +0. A product that stored its first term instead of adding it to
  // zero would return -0, which only the signbit check can tell apart.
  mat z = mat_new_mul(z1, z2);
  EXPECT_EQ(z[0][0], 0.0);
  EXPECT_FALSE(std::signbit(z[0][0]));
  mat_delete(z);
  mat_delete(z1);
  mat_delete(z2);

  // An inner dimension of 0 leaves zeros.
  mat e1 = mat_new(2, 0), e2 = mat_new(0, 3);
  // The 7s must be overwritten although there are no terms to add.
  mat e = mat_new_set(7, 2, 3);
  mat_mul(e, e1, e2);
  EXPECT_EQ(rows(e), (Rows{{0, 0, 0}, {0, 0, 0}}));
  mat_delete(e);
  mat_delete(e1);
  mat_delete(e2);
}

TEST(MatProduct, IntAndComplexProducts) {
  imat a = make_imat({{65536, 1}, {2, 3}}), b = make_imat({{65536, 0}, {4, 5}});
  imat c = imat_new_mul(a, b);
  EXPECT_EQ(rows(c), (IRows{{4, 5}, {131084, 15}}));  // 2^32 wraps to 0
  // Stale 9s in the destination prove that imat_mul starts from zero rather than accumulating.
  imat_set(c, 9);
  imat_mul(c, a, b);
  EXPECT_EQ(rows(c), (IRows{{4, 5}, {131084, 15}}));
  imat_delete(c);
  imat_delete(a);
  imat_delete(b);

  cmat x = cmat_new(1, 2), y = cmat_new(2, 1);
  x[0][0] = cplx_new(1, 2);
  x[0][1] = cplx_new(0, 1);
  y[0][0] = cplx_new(3, 4);
  y[1][0] = cplx_new(0, 1);
  cmat p = cmat_new_mul(x, y);
  ASSERT_EQ(cmat_height(p), 1);
  ASSERT_EQ(cmat_width(p), 1);
  EXPECT_EQ(p[0][0].r, -6.0);  // (-5 + 10i) + (-1)
  EXPECT_EQ(p[0][0].i, 10.0);
  cmat_delete(p);
  cmat_delete(x);
  cmat_delete(y);
}

TEST(MatProduct, TransposedFormsMatchTheProductOfTransposes) {
  // Each transposed form adds the same terms in the same k order as mat_mul
  // on explicitly transposed operands, so the results agree bit for bit.
  std::mt19937 gen(3);
  // a and b share their height, a and c their width, and d is as wide as a is high. The other
  // dimensions differ, so a mixed-up operand gives a wrong shape.
  mat a = random_mat(gen, 23, 9), b = random_mat(gen, 23, 14), c = random_mat(gen, 11, 9);
  mat d = random_mat(gen, 6, 23);
  mat at = mat_new_transpose(a), ct = mat_new_transpose(c), dt = mat_new_transpose(d);

  mat got = mat_new(9, 14), want = mat_new(9, 14);
  mat_mul_transpose_left(got, a, b);  // aᵀ b
  naive_mul(want, at, b);
  expect_same_bits(got, want);
  mat_delete(got);
  mat_delete(want);

  got = mat_new(23, 11);
  want = mat_new(23, 11);
  mat_mul_transpose_right(got, a, c);  // a cᵀ
  naive_mul(want, a, ct);
  expect_same_bits(got, want);
  mat_delete(got);
  mat_delete(want);

  got = mat_new(9, 6);
  want = mat_new(9, 6);
  mat_mul_transpose_leftright(got, a, d);  // aᵀ dᵀ
  naive_mul(want, at, dt);
  expect_same_bits(got, want);
  mat_delete(got);
  mat_delete(want);

  // got and want were deleted after each form, which leaves just the four operands and three
  // transposes to release.
  for (mat m : {a, b, c, d, at, ct, dt}) mat_delete(m);
}

TEST(MatProduct, MatrixVectorProducts) {
  mat m = make_mat({{1, 2}, {3, 4}});
  vec ones = vec_new_ones(2);
  // With a vector of ones, the matrix on the left gives row sums 3 and 7, and the vector on the
  // left gives column sums 4 and 6. The asymmetric matrix keeps the two directions
  // distinguishable. r is reused, so each result is deleted before the next assignment.
  vec r = mat_vec_mul(m, ones);
  EXPECT_EQ(std::vector<double>(r, r + vec_length(r)), (std::vector<double>{3, 7}));
  vec_delete(r);
  r = vec_mat_mul(ones, m);
  EXPECT_EQ(std::vector<double>(r, r + vec_length(r)), (std::vector<double>{4, 6}));
  vec_delete(r);
  ivec iones = ivec_new_ones(2);
  r = mat_ivec_mul(m, iones);
  EXPECT_EQ(std::vector<double>(r, r + vec_length(r)), (std::vector<double>{3, 7}));
  vec_delete(r);
  vec_delete(ones);
  mat_delete(m);

  // Terms in increasing index: 1e16 + 1 rounds back to 1e16.
  mat big = make_mat({{1e16, 1, -1e16, 1}});
  vec four = vec_new_ones(4);
  r = mat_vec_mul(big, four);
  // The running sum goes 1e16, 1e16, 0, 1. Another order could give the exact sum 2.
  EXPECT_EQ(r[0], 1.0);
  vec_delete(r);
  mat col = make_mat({{1e16}, {1}, {-1e16}, {1}});
  r = vec_mat_mul(four, col);
  EXPECT_EQ(r[0], 1.0);
  vec_delete(r);
  mat_delete(col);
  mat_delete(big);
  vec_delete(four);

  imat im = make_imat({{INT_MAX, 1}, {-2, 3}});
  vec half = vec_new_set(0.5, 2);
  r = imat_vec_mul(im, half);
  // INT_MAX * 0.5 + 0.5 is 1073741823.5 + 0.5, which a double holds exactly.
  EXPECT_EQ(r[0], 1073741824.0);  // computed in doubles, no wrap
  EXPECT_EQ(r[1], 0.5);
  vec_delete(r);
  vec_delete(half);
  ivec ir = imat_ivec_mul(im, iones);
  EXPECT_EQ(ir[0], INT_MIN);  // wraps
  EXPECT_EQ(ir[1], 1);
  ivec_delete(ir);
  bvec b = bvec_new(2);
  b[0] = 200;
  b[1] = 1;
  ir = imat_bvec_mul(im, b);
  // Bytes count as 0 to 255, so 200 stays positive. Unsigned arithmetic gives the wrapped value
  // without signed overflow in the test itself; it comes to -200 + 1 = -199.
  EXPECT_EQ(ir[0], int(unsigned(INT_MAX) * 200u + 1u));
  EXPECT_EQ(ir[1], -397);
  ivec_delete(ir);
  bvec_delete(b);
  ir = ivec_imat_mul(iones, im);
  EXPECT_EQ(ir[0], INT_MAX - 2);
  EXPECT_EQ(ir[1], 4);
  ivec_delete(ir);
  imat_delete(im);
  ivec_delete(iones);

  cmat cm = cmat_new(1, 2);
  cm[0][0] = cplx_new(1, 2);
  cm[0][1] = cplx_new(3, -1);
  vec w = vec_new(2);
  w[0] = 2;
  w[1] = -1;
  cvec cr = cmat_vec_mul(cm, w);
  // 2(1 + 2i) - (3 - i) = -1 + 5i: a real weight scales both parts.
  EXPECT_EQ(cr[0].r, -1.0);
  EXPECT_EQ(cr[0].i, 5.0);
  cvec_delete(cr);
  vec_delete(w);
  cvec cw = cvec_new(2);
  cw[0] = cplx_new(0, 1);
  cw[1] = cplx_new(1, 0);
  cr = cmat_cvec_mul(cm, cw);
  EXPECT_EQ(cr[0].r, 1.0);  // (-2 + i) + (3 - i)
  EXPECT_EQ(cr[0].i, 0.0);
  cvec_delete(cr);
  cvec_delete(cw);
  cmat_delete(cm);
}

// ---------------------------------------------------------------- functions

double add_arg(double x, zu_args_t args) { return x + *static_cast<double *>(args); }
// The argument pointer is untyped, so its pointee must match the callback: an int here, a double
// for add_arg. Passing the other type would compile and read the wrong bytes.
int times_arg(int x, zu_args_t args) { return x * *static_cast<int *>(args); }

TEST(MatApply, EveryRowInPlaceOrOnAClone) {
  double d = 0.25;
  mat m = make_mat({{1, 2}, {3, 4}});
  mat c = mat_new_apply_function(m, add_arg, &d);
  EXPECT_EQ(rows(c), (Rows{{1.25, 2.25}, {3.25, 4.25}}));
  EXPECT_EQ(rows(m), (Rows{{1, 2}, {3, 4}}));
  mat_apply_function(m, add_arg, &d);
  // c came from the same input through the cloning form, so equality shows that both forms apply
  // the function alike.
  EXPECT_EQ(rows(m), rows(c));
  mat_delete(c);
  mat_delete(m);

  int k = -3;
  imat im = make_imat({{1, 2}, {3, 4}});
  imat ic = imat_new_apply_function(im, times_arg, &k);
  EXPECT_EQ(rows(ic), (IRows{{-3, -6}, {-9, -12}}));
  EXPECT_EQ(rows(im), (IRows{{1, 2}, {3, 4}}));
  imat_apply_function(im, times_arg, &k);
  EXPECT_EQ(rows(im), rows(ic));
  imat_delete(ic);
  imat_delete(im);
}

}  // namespace
