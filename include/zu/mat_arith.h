/*
 * zu/mat_arith.h — matrix arithmetic and statistics.
 *
 * Conventions of every operation below:
 * - Operations without `new` in their name work in place on their first
 *   matrix and return nothing, or the value they compute; `new` forms return
 *   a fresh matrix or vector that the caller releases.
 * - Loops walk rows 0 .. height-1 and columns 0 .. width-1 of the matrix
 *   named first, with the width taken from row 0. Element-wise operations on
 *   two matrices take the dimensions of the first; the second must be at least
 *   as large. Nothing is checked.
 * - Sums start from zero and add in a fixed order (stated with each group),
 *   so double results are reproducible to the last bit.
 * - Double arithmetic follows IEEE rules (division by zero gives infinities
 *   or NaN). Integer arithmetic wraps around as 32-bit two's complement and
 *   integer division truncates toward zero; INT_MIN / -1 gives INT_MIN (the
 *   wrapped quotient). An integer division by zero is outside the contract.
 * - Complex arithmetic is that of zu/cplx.h (cplx_add, cplx_mul, cplx_div).
 * - A row or column argument accepts `end` only where a group says so.
 */
#ifndef ZU_MAT_ARITH_H
#define ZU_MAT_ARITH_H

#include "zu/mat_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------
 * Sums and means
 *
 * mat_sum: one running sum over all elements, rows in order, each row left
 * to right. mat_row_sum(m, r) is vec_sum / ivec_sum / cvec_sum of row r
 * (r accepts `end`; the int form warns on overflow like ivec_sum).
 * mat_col_sum(m, c) adds column c top to bottom (c accepts `end`).
 * mat_rows_sum / mat_cols_sum: new vectors of the row sums (length height)
 * and column sums (length width). mat_diag_sum: m[i][i] for
 * i < min(height, width). mat_mean: the sum divided by width × height.
 * Integer sums other than the row sums wrap without a warning.
 * ------------------------------------------------------------------------ */
double mat_sum(mat m);
int imat_sum(imat m);
cplx cmat_sum(cmat m);

double mat_row_sum(mat m, idx_t r);
int imat_row_sum(imat m, idx_t r);
cplx cmat_row_sum(cmat m, idx_t r);

double mat_col_sum(mat m, idx_t c);
int imat_col_sum(imat m, idx_t c);
cplx cmat_col_sum(cmat m, idx_t c);

vec mat_rows_sum(mat m);
ivec imat_rows_sum(imat m);
cvec cmat_rows_sum(cmat m);

vec mat_cols_sum(mat m);
ivec imat_cols_sum(imat m);
cvec cmat_cols_sum(cmat m);

double mat_diag_sum(mat m);
int imat_diag_sum(imat m);
int bmat_diag_sum(bmat m);
cplx cmat_diag_sum(cmat m);

double mat_mean(mat m);
double imat_mean(imat m);
cplx cmat_mean(cmat m); /* both parts divided by width × height */

/* ------------------------------------------------------------------------
 * Extremes
 *
 * mat_max_index_submatrix(m, rmin, rmax, cmin, cmax, r, c) searches rows
 * rmin <= row < rmax and columns cmin <= column < cmax, columns in the outer
 * loop and rows in the inner one. The running maximum starts at -infinity
 * (imat: INT_MIN; for the minimum +infinity / INT_MAX) and changes only on a
 * strictly greater (smaller) element, whose row and column are then stored
 * through r and c. Ties therefore go to the smallest column, then the
 * smallest row. When nothing beats the starting value (empty range, NaN
 * only, ...) the starting value is returned and *r and *c are left as the
 * caller set them.
 *
 * The whole-matrix forms search rows [0, height) and columns [0, width); the
 * column forms rows [0, height) of column c; the row forms columns
 * [0, width) of row r. None accepts `end`. The plain mat_max / mat_min
 * discard the position.
 * ------------------------------------------------------------------------ */
double mat_max_index_submatrix(mat m, idx_t rmin, idx_t rmax, idx_t cmin, idx_t cmax, idx_t *r, idx_t *c);
double mat_min_index_submatrix(mat m, idx_t rmin, idx_t rmax, idx_t cmin, idx_t cmax, idx_t *r, idx_t *c);
double mat_max(mat m);
double mat_min(mat m);
double mat_max_index(mat m, idx_t *r, idx_t *c);
double mat_min_index(mat m, idx_t *r, idx_t *c);
double mat_max_col_index(mat m, idx_t c, idx_t *r);
double mat_min_col_index(mat m, idx_t c, idx_t *r);
double mat_max_row_index(mat m, idx_t r, idx_t *c);
double mat_min_row_index(mat m, idx_t r, idx_t *c);

int imat_max_index_submatrix(imat m, idx_t rmin, idx_t rmax, idx_t cmin, idx_t cmax, idx_t *r, idx_t *c);
int imat_min_index_submatrix(imat m, idx_t rmin, idx_t rmax, idx_t cmin, idx_t cmax, idx_t *r, idx_t *c);
int imat_max(imat m);
int imat_min(imat m);
int imat_max_index(imat m, idx_t *r, idx_t *c);
int imat_min_index(imat m, idx_t *r, idx_t *c);
int imat_max_col_index(imat m, idx_t c, idx_t *r);
int imat_min_col_index(imat m, idx_t c, idx_t *r);
int imat_max_row_index(imat m, idx_t r, idx_t *c);
int imat_min_row_index(imat m, idx_t r, idx_t *c);

/* ------------------------------------------------------------------------
 * Norms and statistics (double matrices)
 *
 * mat_norm_1: the largest over rows of the row's sum of |x| (-1 when the
 * height is 0); mat_norm_inf: the largest over columns of the column's sum
 * of |x| (-1 when the width is 0). The running result starts at -1 and takes
 * a row's (column's) sum only when it is larger, so NaN sums are skipped.
 * mat_variance: unbiased, (Σx² - (Σx)²/n)/(n - 1) with n = width × height,
 * both sums accumulated in one pass, rows in order.
 * mat_cov: new height × height matrix, element (i, j) = vec_cov of rows i
 * and j (divisor n; rows are variables, columns observations); every entry is
 * computed, (i, j) and (j, i) alike.
 * ------------------------------------------------------------------------ */
double mat_norm_1(mat m);
double mat_norm_inf(mat m);
double mat_variance(mat m);
mat mat_cov(mat m);

/* ------------------------------------------------------------------------
 * Normalisation (double matrices)
 *
 * mat_normalize: every element divided by mat_sum(m).
 * mat_cols_normalize(m, nr): every column divided by
 * d = pow(Σ pow(|x|, nr), 1/nr) of that column; absolute values also for
 * nr = 1, and a zero d divides all the same (infinities or NaN).
 * mat_rows_normalize(m, nr): vec_normalize(m[i], nr) on every row (signed
 * sum for nr = 1, rows with a zero divisor left unchanged).
 * ------------------------------------------------------------------------ */
void mat_normalize(mat m);
void mat_cols_normalize(mat m, double nr);
void mat_rows_normalize(mat m, double nr);

/* ------------------------------------------------------------------------
 * Scalar arithmetic
 *
 * Every element becomes x + a, x - a, x × a or x / a (true division for
 * doubles, complex quotient for cmat, truncation for imat).
 * The column forms do the same (or assign, col_set) on column col of every
 * row; col accepts `end`. The row forms are the vector operations of
 * zu/vec_arith.h on row `row` (so mat_row_div_by multiplies by the
 * reciprocal 1/a, as vec_div_by does); row accepts `end`.
 * ------------------------------------------------------------------------ */
void mat_incr(mat m, double a);
void mat_decr(mat m, double a);
void mat_mul_by(mat m, double a);
void mat_div_by(mat m, double a);
void imat_incr(imat m, int a);
void imat_decr(imat m, int a);
void imat_mul_by(imat m, int a);
void imat_div_by(imat m, int a);
void cmat_incr(cmat m, cplx a);
void cmat_decr(cmat m, cplx a);
void cmat_mul_by(cmat m, cplx a);
void cmat_div_by(cmat m, cplx a);

void mat_col_set(mat m, idx_t col, double a);
void mat_col_incr(mat m, idx_t col, double a);
void mat_col_decr(mat m, idx_t col, double a);
void mat_col_mul_by(mat m, idx_t col, double a);
void mat_col_div_by(mat m, idx_t col, double a);
void imat_col_set(imat m, idx_t col, int a);
void imat_col_incr(imat m, idx_t col, int a);
void imat_col_decr(imat m, idx_t col, int a);
void imat_col_mul_by(imat m, idx_t col, int a);
void imat_col_div_by(imat m, idx_t col, int a);

void mat_row_incr(mat m, idx_t row, double a);
void mat_row_decr(mat m, idx_t row, double a);
void mat_row_mul_by(mat m, idx_t row, double a);
void mat_row_div_by(mat m, idx_t row, double a);
void imat_row_incr(imat m, idx_t row, int a);
void imat_row_decr(imat m, idx_t row, int a);
void imat_row_mul_by(imat m, idx_t row, int a);
void imat_row_div_by(imat m, idx_t row, int a);

/* ------------------------------------------------------------------------
 * Element-wise arithmetic
 *
 * m1[i][j] becomes m1[i][j] op m2[i][j]; mat_add and mat_sub are exactly
 * mat_elem_add and mat_elem_sub. mat_elem_abs clears the sign bit (-0 becomes
 * +0); exp, sqrt and pow are the C library's.
 * ------------------------------------------------------------------------ */
void mat_elem_add(mat m1, mat m2);
void mat_elem_sub(mat m1, mat m2);
void mat_elem_mul(mat m1, mat m2);
void mat_elem_div(mat m1, mat m2);
void imat_elem_add(imat m1, imat m2);
void imat_elem_sub(imat m1, imat m2);
void imat_elem_mul(imat m1, imat m2);
void imat_elem_div(imat m1, imat m2);
void cmat_elem_add(cmat m1, cmat m2);
void cmat_elem_sub(cmat m1, cmat m2);
void cmat_elem_mul(cmat m1, cmat m2);
void cmat_elem_div(cmat m1, cmat m2);

void mat_add(mat m1, mat m2);
void mat_sub(mat m1, mat m2);
void imat_add(imat m1, imat m2);
void imat_sub(imat m1, imat m2);
void cmat_add(cmat m1, cmat m2);
void cmat_sub(cmat m1, cmat m2);

void mat_elem_abs(mat m);
void mat_elem_exp(mat m);
void mat_elem_sqrt(mat m);
void mat_elem_sqr(mat m);
void imat_elem_sqr(imat m);
void mat_elem_pow(mat m, double p);

/* ------------------------------------------------------------------------
 * Matrix products
 *
 * mat_mul(out, m1, m2): out = m1 × m2. out must already have the result's
 * dimensions and be a different matrix from both operands. Its elements are
 * set to zero, then out[i][j] += m1[i][k] × m2[k][j] for i < height(m1),
 * j < width(m2), with the terms of each element added in increasing k. That
 * order is kept exactly (the result equals the plain triple loop bit for
 * bit); only the order in which the elements are visited is free.
 * The transposed forms (double only) follow the same rule:
 *   mat_mul_transpose_left:      out = m1ᵀ × m2,  terms m1[k][i] × m2[k][j],
 *                                i < width(m1), j < width(m2), k < height(m1)
 *   mat_mul_transpose_right:     out = m1 × m2ᵀ,  terms m1[i][k] × m2[j][k],
 *                                i < height(m1), j < height(m2), k < width(m1)
 *   mat_mul_transpose_leftright: out = m1ᵀ × m2ᵀ, terms m1[k][i] × m2[j][k],
 *                                i < width(m1), j < height(m2), k < height(m1)
 * mat_new_mul returns a new height(m1) × width(m2) matrix computed as
 * mat_mul; mat_new_add / mat_new_sub a clone of m1 with m2 added or
 * subtracted.
 * ------------------------------------------------------------------------ */
void mat_mul(mat out, mat m1, mat m2);
void imat_mul(imat out, imat m1, imat m2);
void mat_mul_transpose_left(mat out, mat m1, mat m2);
void mat_mul_transpose_right(mat out, mat m1, mat m2);
void mat_mul_transpose_leftright(mat out, mat m1, mat m2);

mat mat_new_mul(mat m1, mat m2);
imat imat_new_mul(imat m1, imat m2);
cmat cmat_new_mul(cmat m1, cmat m2);
mat mat_new_add(mat m1, mat m2);
imat imat_new_add(imat m1, imat m2);
cmat cmat_new_add(cmat m1, cmat m2);
mat mat_new_sub(mat m1, mat m2);
imat imat_new_sub(imat m1, imat m2);
cmat cmat_new_sub(cmat m1, cmat m2);

/* ------------------------------------------------------------------------
 * Matrix–vector products (new vectors; terms added in increasing index)
 *
 * m × v: r[i] = Σ_j m[i][j] × v[j] over j < width, r of length height.
 * v × m: r[j] = Σ_i v[i] × m[i][j] over i < height, r of length width.
 * Mixed double/int forms compute in doubles (ints converted exactly); the
 * all-integer forms wrap; cmat_vec_mul scales each complex element by the
 * real v[j].
 * ------------------------------------------------------------------------ */
vec mat_vec_mul(mat m, vec v);
vec imat_vec_mul(imat m, vec v);
vec mat_ivec_mul(mat m, ivec v);
ivec imat_ivec_mul(imat m, ivec v);
ivec imat_bvec_mul(imat m, bvec v);
cvec cmat_vec_mul(cmat m, vec v);
cvec cmat_cvec_mul(cmat m, cvec v);
vec vec_mat_mul(vec v, mat m);
ivec ivec_imat_mul(ivec v, imat m);

/* ------------------------------------------------------------------------
 * Function application: vec_apply_function / ivec_apply_function
 * (zu/vec_arith.h) on every row; the `new` forms work on a clone, which they
 * return.
 * ------------------------------------------------------------------------ */
void mat_apply_function(mat m, zu_function_t function, zu_args_t args);
mat mat_new_apply_function(mat m, zu_function_t function, zu_args_t args);
void imat_apply_function(imat m, zu_ifunction_t function, zu_args_t args);
imat imat_new_apply_function(imat m, zu_ifunction_t function, zu_args_t args);

#ifdef __cplusplus
}
#endif

#endif /* ZU_MAT_ARITH_H */
