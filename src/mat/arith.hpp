// Internal helpers of the matrix arithmetic and statistics: dimensions, the
// element loops over rows 0..height-1 and columns 0..width-1, and the scalar
// operations of each element type.
#pragma once

#include "core/storage.hpp"
#include "vec/arith.hpp"

namespace zu {

// The height is the length of the row array, the width the length of row 0.
template <class E> inline idx_t rows_of(E *const *m) { return length(m); }
template <class E> inline idx_t cols_of(E *const *m) { return length(m[0]); }

// m[i][j] = op(m[i][j]) over the matrix's extent.
template <class E, class Op> void each(E **m, Op op) {
  idx_t h = rows_of(m), w = cols_of(m);
  for (idx_t i = 0; i < h; i++) {
    E *r = m[i];
    for (idx_t j = 0; j < w; j++) r[j] = op(r[j]);
  }
}

// m1[i][j] = op(m1[i][j], m2[i][j]) over the extent of m1.
template <class E, class Op> void each2(E **m1, E *const *m2, Op op) {
  idx_t h = rows_of(m1), w = cols_of(m1);
  for (idx_t i = 0; i < h; i++) {
    E *r = m1[i];
    const E *s = m2[i];
    for (idx_t j = 0; j < w; j++) r[j] = op(r[j], s[j]);
  }
}

// m[i][col] = op(m[i][col]) for every row; col accepts `end`.
template <class E, class Op> void each_in_col(E **m, idx_t col, Op op) {
  idx_t h = rows_of(m);
  col = resolve_end(col, cols_of(m));
  for (idx_t i = 0; i < h; i++) m[i][col] = op(m[i][col]);
}

// The four scalar operations per element type: IEEE for doubles, cplx.h for
// complex numbers, wrapping and truncating for ints.
struct Plus {
  double operator()(double x, double a) const { return x + a; }
  int operator()(int x, int a) const { return wrap_add(x, a); }
  cplx operator()(cplx x, cplx a) const { return cplx_add(x, a); }
};
struct Minus {
  double operator()(double x, double a) const { return x - a; }
  int operator()(int x, int a) const { return wrap_sub(x, a); }
  cplx operator()(cplx x, cplx a) const { return cplx_sub(x, a); }
};
struct Times {
  double operator()(double x, double a) const { return x * a; }
  int operator()(int x, int a) const { return wrap_mul(x, a); }
  cplx operator()(cplx x, cplx a) const { return cplx_mul(x, a); }
};
struct Over {
  double operator()(double x, double a) const { return x / a; }
  int operator()(int x, int a) const { return trunc_div(x, a); }
  cplx operator()(cplx x, cplx a) const { return cplx_div(x, a); }
};

}  // namespace zu
