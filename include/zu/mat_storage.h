/*
 * zu/mat_storage.h — matrix storage: matrices as vectors of row vectors.
 *
 * A matrix handle is a vector (zu/vec_storage.h) whose elements are the
 * handles of its rows, so element (i, j) of `m` is m[i][j] and every row m[i]
 * is a complete vector that any vector operation accepts.
 *
 *   length(m)     = height      rows in use
 *   length_max(m) = height_max  row slots, never below 1
 *   length(m[0])  = width       capacity of m[0] = width_max
 *
 * Every slot 0 .. height_max-1 holds a distinct row owned by the matrix; the
 * slots from height upwards hold spare rows kept for reuse. The width is row
 * 0's length, also when the height is 0 (mat_new(0, 5) is 0 x 5). Matrices are
 * rectangular by convention: operations take the width from row 0 and walk
 * every row with it, without checking the other rows.
 *
 * Operations whose name starts with one underscore (_mat_set_height, ...) or
 * that insert rows (__mat_ins_row, __mat_push_row) may move the row array:
 * keep the handle they return (the macros mat_set_height, mat_push_row, ...
 * store it back into the variable). Rows themselves never move. A vector
 * handed to __mat_ins_row/__mat_push_row becomes a row of the matrix and is
 * released with it.
 *
 * A new matrix whose rows take 32 KiB or more together gets them in one
 * block: released, it is kept for the next matrix of the same shape
 * (zu/memory.h), and from 2 MiB it is a huge-page block, because on machines
 * where a fresh page costs more to touch than the work done on it, that block
 * is an order of magnitude cheaper to fill the first time. Each row is still
 * a vector of its own: it can be deleted, grown (it then moves to a block of
 * its own) or kept as a spare, and the shared block is released with the last
 * of its rows.
 *
 * Where an operation accepts `end`, a row index `end` means height - 1 and a
 * column index `end` means width - 1. Nothing checks indices or sizes except
 * the submatrix extraction, which warns through zu_warning.
 *
 * Choices for cases outside the contract:
 *  - Negative heights and widths count as 0. At creation, a capacity below
 *    the requested size is raised to it (hmax to at least max(h, 1), wmax to
 *    at least w), so a row never has a length above its capacity.
 *  - Running out of memory: creation, clones, conversions and every other
 *    operation returning a new matrix or vector return NULL after a warning
 *    (zu/diagnostics.h), having released whatever they had obtained;
 *    mat_to_vec of more elements than one vector holds says
 *    "mat_to_vec: H x W elements do not fit in one vector". The operations that grow a matrix
 *    (_mat_set_height_max, _mat_set_height, _mat_init, __mat_ins_row,
 *    __mat_push_row) return NULL and leave the matrix exactly as it was,
 *    still owned by the caller (and an inserted vector still the caller's).
 *  - Deleting a NULL matrix handle does nothing.
 *  - __mat_pop_row and __mat_del_row on a matrix of height 0 do nothing.
 *  - _mat_init copies into each row at most its capacity: a buffer row of w
 *    elements is cut to fit a shorter row, never written past it.
 *  - vec_to_mat with a width of 0 or less returns a new 0 x 0 matrix.
 *  - _mat_transpose transposes the leading min(height, width) square block;
 *    with fewer rows than columns the columns beyond the height are left
 *    untouched (nothing is written outside the rows).
 */
#ifndef ZU_MAT_STORAGE_H
#define ZU_MAT_STORAGE_H

#include <stddef.h>

#include "zu/cplx.h"
#include "zu/types.h"
#include "zu/vec_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef Vec *Mat;   /* untyped handle: rows of any element size */
typedef vec *mat;   /* rows of double */
typedef ivec *imat; /* rows of int */
typedef bvec *bmat; /* rows of byte */
typedef cvec *cmat; /* rows of cplx */

/* ---- generic forms over any element size ----
 * The element size is a parameter or read from row 0's header. */

/* h x w matrix with hmax row slots, each row of length w and capacity wmax;
 * the rows are not cleared. */
Mat __Mat_new_alloc(size_t elem_size, idx_t h, idx_t w, idx_t hmax, idx_t wmax);
/* __Mat_new_alloc(elem_size, h, w, h, w): no spare slots (one when h <= 0). */
Mat __Mat_new(size_t elem_size, idx_t h, idx_t w);
/* Releases all height_max rows, then the row array. */
void __Mat_delete(Mat m);
/* Copies row m2[i] into m1[i] with __Vec_copy for i < height(m2) (as many
 * elements as each destination row holds); returns m1. */
Mat __Mat_copy(Mat m1, Mat m2);
/* New matrix of m's element size, height and width, filled by __Mat_copy. */
Mat Mat_clone(Mat m);
/* 1 when the heights are equal and every pair of rows has the same length
 * and byte-identical contents: tells 0.0 from -0.0, finds equal NaN bit
 * patterns equal. */
int Mat_eq(Mat m1, Mat m2);
/* Element i of v (row 0's element size) into row i at column c, i < height;
 * c may be end. */
void Mat_set_col(Mat m, idx_t c, Vec v);

/* ---- typed forms ----
 * The four families differ only in element type and in the scalar their set
 * operations take (bmat: an int, of which the low 8 bits are stored).
 *
 * Creation: new_alloc/new as the generic forms; new_set(val, h, w) takes the
 * value first; eye sets m[i][i] = 1 and diag m[i][i] = v[i] for
 * i < min(height, width) after clearing (set_diag leaves the rest alone).
 *
 * Resizing: _set_height_max(m, hmax) makes exactly max(hmax, 1) slots unless
 * the height is already at least that (then nothing changes); dropped spare
 * rows are released, new slots get rows as long as row 0, kept rows keep
 * their contents. _set_height(m, h) first sets h slots when h grows beyond
 * the height; shrinking only lowers the height. _init(m, buf, w, h) sets the
 * height to h and copies w elements per row from the row-major buffer.
 * Row insertion grows the slot count to 4*height/3 + 1 when full and
 * releases the spare row it displaces; deletion and pop keep the removed row
 * as the first spare row.
 *
 * Copies: copy(dest, orig) copies height(orig) x width(orig) elements; clone
 * has no spare slots. eq compares rows by value like vec_eq (0.0 equals -0.0,
 * NaN never equal). Two matrices of height 0 are equal whatever their widths.
 *
 * Submatrices: get_submatrix(m, r1, c1, r2, c2) copies the inclusive block
 * (all four accept end); reversed rows or columns warn and give a 0 x 0
 * matrix. set_submatrix(m, s, r, c) writes s at (r, c) (both accept end).
 * Transposition in place is for square matrices.
 *
 * Conversions: to_vec is row-major; vec_to_mat(v, width) makes
 * length(v)/width full rows and ignores the leftover elements. */

/* ---- mat: rows of type vec, elements double (8 bytes) ---- */
mat mat_new_alloc(idx_t h, idx_t w, idx_t hmax, idx_t wmax);
mat mat_new(idx_t h, idx_t w);
mat mat_new_void(void);                           /* 0 x 0, one slot */
mat mat_new_set(double val, idx_t h, idx_t w);       /* value first */
mat mat_new_zeros(idx_t h, idx_t w);
mat mat_new_ones(idx_t h, idx_t w);
mat mat_new_eye(idx_t n);
mat mat_new_diag(vec v);                          /* n x n, n = length(v) */
void mat_delete(mat m);

idx_t mat_height(mat m);
idx_t mat_height_max(mat m);
idx_t mat_width(mat m);
idx_t mat_width_max(mat m);
int mat_is_void(mat m);

mat _mat_set_height_max(mat m, idx_t hmax);
mat _mat_set_height(mat m, idx_t h);
void mat_void(mat m);
mat _mat_init(mat m, const double *buf, idx_t w, idx_t h);   /* width first */
mat __mat_push_row(mat m, vec v);
mat __mat_ins_row(mat m, idx_t pos, vec v);
mat __mat_pop_row(mat m);
mat __mat_del_row(mat m, idx_t pos);

mat mat_set(mat m, double val);
mat mat_set_between(mat m, idx_t r1, idx_t c1, idx_t r2, idx_t c2, double val);
void mat_zeros(mat m);
void mat_ones(mat m);
void mat_eye(mat m);
void mat_diag(mat m, vec v);
void mat_set_diag(mat m, vec v);
vec mat_get_diag(mat m);

void mat_copy(mat dest, mat orig);
mat mat_clone(mat m);
int mat_eq(mat m1, mat m2);

void mat_copy_row(vec v, mat m, idx_t r);
vec mat_get_row(mat m, idx_t r);
void mat_copy_col(vec v, mat m, idx_t c);
vec mat_get_col(mat m, idx_t c);
void mat_set_col(mat m, idx_t c, vec v);
void mat_swap_rows(mat m, idx_t i, idx_t j);
void mat_swap_cols(mat m, idx_t i, idx_t j);
mat mat_get_submatrix(mat m, idx_t r1, idx_t c1, idx_t r2, idx_t c2);
mat mat_set_submatrix(mat m, mat s, idx_t r, idx_t c);
mat _mat_transpose(mat m);
mat mat_new_transpose(mat m);

vec mat_to_vec(mat m);
mat vec_to_mat(vec v, idx_t width);

#define mat_set_height_max(m, hmax) ((m) = _mat_set_height_max((m), (hmax)))
#define mat_set_height(m, h) ((m) = _mat_set_height((m), (h)))
#define mat_init(m, buf, w, h) ((m) = _mat_init((m), (buf), (w), (h)))
#define mat_push_row(m, v) ((m) = __mat_push_row((m), (v)))
#define mat_ins_row(m, pos, v) ((m) = __mat_ins_row((m), (pos), (v)))

/* ---- imat: rows of type ivec, elements int (4 bytes) ---- */
imat imat_new_alloc(idx_t h, idx_t w, idx_t hmax, idx_t wmax);
imat imat_new(idx_t h, idx_t w);
imat imat_new_void(void);                           /* 0 x 0, one slot */
imat imat_new_set(int val, idx_t h, idx_t w);       /* value first */
imat imat_new_zeros(idx_t h, idx_t w);
imat imat_new_ones(idx_t h, idx_t w);
imat imat_new_eye(idx_t n);
imat imat_new_diag(ivec v);                          /* n x n, n = length(v) */
void imat_delete(imat m);

idx_t imat_height(imat m);
idx_t imat_height_max(imat m);
idx_t imat_width(imat m);
idx_t imat_width_max(imat m);
int imat_is_void(imat m);

imat _imat_set_height_max(imat m, idx_t hmax);
imat _imat_set_height(imat m, idx_t h);
void imat_void(imat m);
imat _imat_init(imat m, const int *buf, idx_t w, idx_t h);   /* width first */
imat __imat_push_row(imat m, ivec v);
imat __imat_ins_row(imat m, idx_t pos, ivec v);
imat __imat_pop_row(imat m);
imat __imat_del_row(imat m, idx_t pos);

imat imat_set(imat m, int val);
imat imat_set_between(imat m, idx_t r1, idx_t c1, idx_t r2, idx_t c2, int val);
void imat_zeros(imat m);
void imat_ones(imat m);
void imat_eye(imat m);
void imat_diag(imat m, ivec v);
void imat_set_diag(imat m, ivec v);
ivec imat_get_diag(imat m);

void imat_copy(imat dest, imat orig);
imat imat_clone(imat m);
int imat_eq(imat m1, imat m2);

void imat_copy_row(ivec v, imat m, idx_t r);
ivec imat_get_row(imat m, idx_t r);
void imat_copy_col(ivec v, imat m, idx_t c);
ivec imat_get_col(imat m, idx_t c);
void imat_set_col(imat m, idx_t c, ivec v);
void imat_swap_rows(imat m, idx_t i, idx_t j);
void imat_swap_cols(imat m, idx_t i, idx_t j);
imat imat_get_submatrix(imat m, idx_t r1, idx_t c1, idx_t r2, idx_t c2);
imat imat_set_submatrix(imat m, imat s, idx_t r, idx_t c);
imat _imat_transpose(imat m);
imat imat_new_transpose(imat m);

ivec imat_to_ivec(imat m);
imat ivec_to_imat(ivec v, idx_t width);

#define imat_set_height_max(m, hmax) ((m) = _imat_set_height_max((m), (hmax)))
#define imat_set_height(m, h) ((m) = _imat_set_height((m), (h)))
#define imat_init(m, buf, w, h) ((m) = _imat_init((m), (buf), (w), (h)))
#define imat_push_row(m, v) ((m) = __imat_push_row((m), (v)))
#define imat_ins_row(m, pos, v) ((m) = __imat_ins_row((m), (pos), (v)))

/* ---- bmat: rows of type bvec, elements byte (1 byte); scalars are ints stored as their low 8 bits ---- */
bmat bmat_new_alloc(idx_t h, idx_t w, idx_t hmax, idx_t wmax);
bmat bmat_new(idx_t h, idx_t w);
bmat bmat_new_void(void);                           /* 0 x 0, one slot */
bmat bmat_new_set(int val, idx_t h, idx_t w);       /* value first */
bmat bmat_new_zeros(idx_t h, idx_t w);
bmat bmat_new_ones(idx_t h, idx_t w);
bmat bmat_new_eye(idx_t n);
bmat bmat_new_diag(bvec v);                          /* n x n, n = length(v) */
void bmat_delete(bmat m);

idx_t bmat_height(bmat m);
idx_t bmat_height_max(bmat m);
idx_t bmat_width(bmat m);
idx_t bmat_width_max(bmat m);
int bmat_is_void(bmat m);

bmat _bmat_set_height_max(bmat m, idx_t hmax);
bmat _bmat_set_height(bmat m, idx_t h);
void bmat_void(bmat m);
bmat _bmat_init(bmat m, const byte *buf, idx_t w, idx_t h);   /* width first */
bmat __bmat_push_row(bmat m, bvec v);
bmat __bmat_ins_row(bmat m, idx_t pos, bvec v);
bmat __bmat_pop_row(bmat m);
bmat __bmat_del_row(bmat m, idx_t pos);

bmat bmat_set(bmat m, int val);
bmat bmat_set_between(bmat m, idx_t r1, idx_t c1, idx_t r2, idx_t c2, int val);
void bmat_zeros(bmat m);
void bmat_ones(bmat m);
void bmat_eye(bmat m);
void bmat_diag(bmat m, bvec v);
void bmat_set_diag(bmat m, bvec v);
bvec bmat_get_diag(bmat m);

void bmat_copy(bmat dest, bmat orig);
bmat bmat_clone(bmat m);
int bmat_eq(bmat m1, bmat m2);

void bmat_copy_row(bvec v, bmat m, idx_t r);
bvec bmat_get_row(bmat m, idx_t r);
void bmat_copy_col(bvec v, bmat m, idx_t c);
bvec bmat_get_col(bmat m, idx_t c);
void bmat_set_col(bmat m, idx_t c, bvec v);
void bmat_swap_rows(bmat m, idx_t i, idx_t j);
void bmat_swap_cols(bmat m, idx_t i, idx_t j);
bmat bmat_get_submatrix(bmat m, idx_t r1, idx_t c1, idx_t r2, idx_t c2);
bmat bmat_set_submatrix(bmat m, bmat s, idx_t r, idx_t c);
bmat _bmat_transpose(bmat m);
bmat bmat_new_transpose(bmat m);

bvec bmat_to_bvec(bmat m);
bmat bvec_to_bmat(bvec v, idx_t width);

#define bmat_set_height_max(m, hmax) ((m) = _bmat_set_height_max((m), (hmax)))
#define bmat_set_height(m, h) ((m) = _bmat_set_height((m), (h)))
#define bmat_init(m, buf, w, h) ((m) = _bmat_init((m), (buf), (w), (h)))
#define bmat_push_row(m, v) ((m) = __bmat_push_row((m), (v)))
#define bmat_ins_row(m, pos, v) ((m) = __bmat_ins_row((m), (pos), (v)))

/* ---- cmat: rows of type cvec, elements cplx (16 bytes) ---- */
cmat cmat_new_alloc(idx_t h, idx_t w, idx_t hmax, idx_t wmax);
cmat cmat_new(idx_t h, idx_t w);
cmat cmat_new_void(void);                           /* 0 x 0, one slot */
cmat cmat_new_set(cplx val, idx_t h, idx_t w);       /* value first */
cmat cmat_new_zeros(idx_t h, idx_t w);
cmat cmat_new_ones(idx_t h, idx_t w);
cmat cmat_new_eye(idx_t n);
cmat cmat_new_diag(cvec v);                          /* n x n, n = length(v) */
void cmat_delete(cmat m);

idx_t cmat_height(cmat m);
idx_t cmat_height_max(cmat m);
idx_t cmat_width(cmat m);
idx_t cmat_width_max(cmat m);
int cmat_is_void(cmat m);

cmat _cmat_set_height_max(cmat m, idx_t hmax);
cmat _cmat_set_height(cmat m, idx_t h);
void cmat_void(cmat m);
cmat _cmat_init(cmat m, const cplx *buf, idx_t w, idx_t h);   /* width first */
cmat __cmat_push_row(cmat m, cvec v);
cmat __cmat_ins_row(cmat m, idx_t pos, cvec v);
cmat __cmat_pop_row(cmat m);
cmat __cmat_del_row(cmat m, idx_t pos);

cmat cmat_set(cmat m, cplx val);
cmat cmat_set_between(cmat m, idx_t r1, idx_t c1, idx_t r2, idx_t c2, cplx val);
void cmat_zeros(cmat m);
void cmat_ones(cmat m);
void cmat_eye(cmat m);
void cmat_diag(cmat m, cvec v);
void cmat_set_diag(cmat m, cvec v);
cvec cmat_get_diag(cmat m);

void cmat_copy(cmat dest, cmat orig);
cmat cmat_clone(cmat m);
int cmat_eq(cmat m1, cmat m2);

void cmat_copy_row(cvec v, cmat m, idx_t r);
cvec cmat_get_row(cmat m, idx_t r);
void cmat_copy_col(cvec v, cmat m, idx_t c);
cvec cmat_get_col(cmat m, idx_t c);
void cmat_set_col(cmat m, idx_t c, cvec v);
void cmat_swap_rows(cmat m, idx_t i, idx_t j);
void cmat_swap_cols(cmat m, idx_t i, idx_t j);

cvec cmat_to_cvec(cmat m);
cmat cvec_to_cmat(cvec v, idx_t width);

#define cmat_set_height_max(m, hmax) ((m) = _cmat_set_height_max((m), (hmax)))
#define cmat_set_height(m, h) ((m) = _cmat_set_height((m), (h)))
#define cmat_init(m, buf, w, h) ((m) = _cmat_init((m), (buf), (w), (h)))
#define cmat_push_row(m, v) ((m) = __cmat_push_row((m), (v)))
#define cmat_ins_row(m, pos, v) ((m) = __cmat_ins_row((m), (pos), (v)))

/* ---- element-type conversions: same dimensions, new matrix ----
 * int and byte to double and byte to int are exact; double to int truncates
 * toward zero (out-of-range doubles as in zu/vec_storage.h). */
imat mat_to_imat(mat m);
mat imat_to_mat(imat m);
mat bmat_to_mat(bmat m);
imat bmat_to_imat(bmat m);

#ifdef __cplusplus
}
#endif

#endif /* ZU_MAT_STORAGE_H */
