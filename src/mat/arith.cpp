// Scalar, column, row and element-wise arithmetic on matrices, and the
// application of a function to every element.
#include <cmath>

#include "arith.hpp"
#include "zu/mat_arith.h"
#include "zu/vec_arith.h"

namespace zu {
namespace {

// Applies arithmetic in place to double, int and complex matrices by choosing an operation functor
// and handing it to a shared loop. Scalar and column functions bind the operand into a lambda, the
// element-wise ones pair two matrices, and the row functions resolve the row index and call the
// vector operation on that row. The allocating variants clone the first matrix and then run the
// in-place function on the clone, so they inherit its rules. The whole-matrix loops take their
// width from row 0, which must therefore be a valid row handle even when the height is 0.
template <class E, class Op> void with_scalar(E **m, E a, Op op) {
  each(m, [&](E x) { return op(x, a); });
}
// The column index is resolved once, against the length of row 0, and then used for each row, so
// no row may be shorter than that index requires.
template <class E, class Op> void col_with_scalar(E **m, idx_t col, E a, Op op) {
  each_in_col(m, col, [&](E x) { return op(x, a); });
}
// The extent comes from m1 alone: with a 2 x 3 m1, a 3 x 4 m2 has its extra row and column
// ignored, while a smaller m2 would be read out of bounds. Passing the same matrix twice works,
// because both operands of an element are read before it is written.
template <class E, class Op> void elementwise(E **m1, E *const *m2, Op op) { each2(m1, m2, op); }

// The result takes its dimensions from m1 and belongs to the caller; neither input is written. M
// is deduced from the matrices and both function pointers, so all four must agree on the matrix
// type.
template <class M> M new_elementwise(M m1, M m2, void (*op)(M, M), M (*clone)(M)) {
  M r = clone(m1);
  // A failed clone skips the operation and reaches the caller as a null result.
  if (r) op(r, m2);
  return r;
}

}  // namespace
}  // namespace zu

extern "C" {

// ---- scalar arithmetic ----
void mat_incr(mat m, double a) { zu::with_scalar(m, a, zu::Plus()); }
void mat_decr(mat m, double a) { zu::with_scalar(m, a, zu::Minus()); }
void mat_mul_by(mat m, double a) { zu::with_scalar(m, a, zu::Times()); }
void mat_div_by(mat m, double a) { zu::with_scalar(m, a, zu::Over()); }
void imat_incr(imat m, int a) { zu::with_scalar(m, a, zu::Plus()); }
// Int arithmetic wraps rather than overflowing: decrementing INT_MIN by 1 gives INT_MAX.
void imat_decr(imat m, int a) { zu::with_scalar(m, a, zu::Minus()); }
void imat_mul_by(imat m, int a) { zu::with_scalar(m, a, zu::Times()); }
// The quotient is truncated toward zero, so -7 divided by 2 gives -3, not -4.
void imat_div_by(imat m, int a) { zu::with_scalar(m, a, zu::Over()); }
void cmat_incr(cmat m, cplx a) { zu::with_scalar(m, a, zu::Plus()); }
void cmat_decr(cmat m, cplx a) { zu::with_scalar(m, a, zu::Minus()); }
void cmat_mul_by(cmat m, cplx a) { zu::with_scalar(m, a, zu::Times()); }
void cmat_div_by(cmat m, cplx a) { zu::with_scalar(m, a, zu::Over()); }

// ---- one column of every row ----
void mat_col_set(mat m, idx_t col, double a) { zu::each_in_col(m, col, [a](double) { return a; }); }
void mat_col_incr(mat m, idx_t col, double a) { zu::col_with_scalar(m, col, a, zu::Plus()); }
void mat_col_decr(mat m, idx_t col, double a) { zu::col_with_scalar(m, col, a, zu::Minus()); }
void mat_col_mul_by(mat m, idx_t col, double a) { zu::col_with_scalar(m, col, a, zu::Times()); }
void mat_col_div_by(mat m, idx_t col, double a) { zu::col_with_scalar(m, col, a, zu::Over()); }
void imat_col_set(imat m, idx_t col, int a) { zu::each_in_col(m, col, [a](int) { return a; }); }
void imat_col_incr(imat m, idx_t col, int a) { zu::col_with_scalar(m, col, a, zu::Plus()); }
void imat_col_decr(imat m, idx_t col, int a) { zu::col_with_scalar(m, col, a, zu::Minus()); }
void imat_col_mul_by(imat m, idx_t col, int a) { zu::col_with_scalar(m, col, a, zu::Times()); }
void imat_col_div_by(imat m, idx_t col, int a) { zu::col_with_scalar(m, col, a, zu::Over()); }

// ---- one row: the vector operations ----
void mat_row_incr(mat m, idx_t row, double a) { vec_incr(m[zu::resolve_end(row, zu::rows_of(m))], a); }
// A row handle is itself a vector, so it goes straight to the vector function; the index is
// resolved against the height first, which lets row be `end`.
void mat_row_decr(mat m, idx_t row, double a) { vec_decr(m[zu::resolve_end(row, zu::rows_of(m))], a); }
void mat_row_mul_by(mat m, idx_t row, double a) { vec_mul_by(m[zu::resolve_end(row, zu::rows_of(m))], a); }
void mat_row_div_by(mat m, idx_t row, double a) { vec_div_by(m[zu::resolve_end(row, zu::rows_of(m))], a); }
void imat_row_incr(imat m, idx_t row, int a) { ivec_incr(m[zu::resolve_end(row, zu::rows_of(m))], a); }
void imat_row_decr(imat m, idx_t row, int a) { ivec_decr(m[zu::resolve_end(row, zu::rows_of(m))], a); }
void imat_row_mul_by(imat m, idx_t row, int a) { ivec_mul_by(m[zu::resolve_end(row, zu::rows_of(m))], a); }
void imat_row_div_by(imat m, idx_t row, int a) { ivec_div_by(m[zu::resolve_end(row, zu::rows_of(m))], a); }

// ---- element-wise ----
void mat_elem_add(mat m1, mat m2) { zu::elementwise(m1, m2, zu::Plus()); }
void mat_elem_sub(mat m1, mat m2) { zu::elementwise(m1, m2, zu::Minus()); }
void mat_elem_mul(mat m1, mat m2) { zu::elementwise(m1, m2, zu::Times()); }
// Doubles follow IEEE division: 1.0 over 0.0 stores infinity and 0.0 over 0.0 stores NaN, without
// stopping the loop.
void mat_elem_div(mat m1, mat m2) { zu::elementwise(m1, m2, zu::Over()); }
void imat_elem_add(imat m1, imat m2) { zu::elementwise(m1, m2, zu::Plus()); }
void imat_elem_sub(imat m1, imat m2) { zu::elementwise(m1, m2, zu::Minus()); }
void imat_elem_mul(imat m1, imat m2) { zu::elementwise(m1, m2, zu::Times()); }
void imat_elem_div(imat m1, imat m2) { zu::elementwise(m1, m2, zu::Over()); }
void cmat_elem_add(cmat m1, cmat m2) { zu::elementwise(m1, m2, zu::Plus()); }
void cmat_elem_sub(cmat m1, cmat m2) { zu::elementwise(m1, m2, zu::Minus()); }
void cmat_elem_mul(cmat m1, cmat m2) { zu::elementwise(m1, m2, zu::Times()); }
void cmat_elem_div(cmat m1, cmat m2) { zu::elementwise(m1, m2, zu::Over()); }

// These plain names forward to the element-wise forms and are the functions passed to
// new_elementwise below.
void mat_add(mat m1, mat m2) { mat_elem_add(m1, m2); }
void mat_sub(mat m1, mat m2) { mat_elem_sub(m1, m2); }
void imat_add(imat m1, imat m2) { imat_elem_add(m1, m2); }
void imat_sub(imat m1, imat m2) { imat_elem_sub(m1, m2); }
void cmat_add(cmat m1, cmat m2) { cmat_elem_add(m1, m2); }
void cmat_sub(cmat m1, cmat m2) { cmat_elem_sub(m1, m2); }

mat mat_new_add(mat m1, mat m2) { return zu::new_elementwise(m1, m2, mat_add, mat_clone); }
mat mat_new_sub(mat m1, mat m2) { return zu::new_elementwise(m1, m2, mat_sub, mat_clone); }
imat imat_new_add(imat m1, imat m2) { return zu::new_elementwise(m1, m2, imat_add, imat_clone); }
imat imat_new_sub(imat m1, imat m2) { return zu::new_elementwise(m1, m2, imat_sub, imat_clone); }
cmat cmat_new_add(cmat m1, cmat m2) { return zu::new_elementwise(m1, m2, cmat_add, cmat_clone); }
cmat cmat_new_sub(cmat m1, cmat m2) { return zu::new_elementwise(m1, m2, cmat_sub, cmat_clone); }

void mat_elem_abs(mat m) { zu::each(m, [](double x) { return std::fabs(x); }); }
void mat_elem_exp(mat m) { zu::each(m, [](double x) { return std::exp(x); }); }
// A negative element becomes NaN.
void mat_elem_sqrt(mat m) { zu::each(m, [](double x) { return std::sqrt(x); }); }
void mat_elem_sqr(mat m) { zu::each(m, [](double x) { return x * x; }); }
// The square wraps as well: with 32-bit ints, 50000 squared is 2500000000 and is stored as
// -1794967296.
void imat_elem_sqr(imat m) { zu::each(m, [](int x) { return zu::wrap_mul(x, x); }); }
// A negative element with a non-integer p yields NaN, as std::pow defines it.
void mat_elem_pow(mat m, double p) { zu::each(m, [p](double x) { return std::pow(x, p); }); }

// ---- function application ----
void mat_apply_function(mat m, zu_function_t function, zu_args_t args) {
  idx_t h = zu::rows_of(m);
  // Rows are handed over in increasing order with the same args, so any state reachable through
  // args carries over from one row to the next.
  for (idx_t i = 0; i < h; i++) vec_apply_function(m[i], function, args);
}
mat mat_new_apply_function(mat m, zu_function_t function, zu_args_t args) {
  mat r = mat_clone(m);
  // The function runs on the clone, so m keeps its values; if cloning fails, it is not called at
  // all.
  if (r) mat_apply_function(r, function, args);
  return r;
}
void imat_apply_function(imat m, zu_ifunction_t function, zu_args_t args) {
  idx_t h = zu::rows_of(m);
  for (idx_t i = 0; i < h; i++) ivec_apply_function(m[i], function, args);
}
imat imat_new_apply_function(imat m, zu_ifunction_t function, zu_args_t args) {
  imat r = imat_clone(m);
  if (r) imat_apply_function(r, function, args);
  return r;
}

}  // extern "C"
