// Matrix products and matrix–vector products. Every element is a sum that
// starts from zero and adds its terms in increasing index; the double
// product goes through the blocked kernel of arith_mul_kernel.cpp, which
// keeps that order.
#include "arith.hpp"
#include "arith_mul.hpp"
#include "zu/mat_arith.h"

namespace zu {
namespace {

// Integer product: wrapping arithmetic is associative, but the loop keeps the
// same i-k-j order as the double one anyway.
void mul_int(int **out, int *const *a, int *const *b, idx_t h, idx_t w, idx_t kk) {
  for (idx_t i = 0; i < h; i++) {
    unsigned *o = reinterpret_cast<unsigned *>(out[i]);
    for (idx_t j = 0; j < w; j++) o[j] = 0;
    for (idx_t k = 0; k < kk; k++) {
      unsigned x = unsigned(a[i][k]);
      const unsigned *bk = reinterpret_cast<const unsigned *>(b[k]);
      for (idx_t j = 0; j < w; j++) o[j] += x * bk[j];
    }
  }
}

void mul_cplx(cplx **out, cplx *const *a, cplx *const *b, idx_t h, idx_t w, idx_t kk) {
  for (idx_t i = 0; i < h; i++) {
    cplx *o = out[i];
    for (idx_t j = 0; j < w; j++) o[j] = cplx_0;
    for (idx_t k = 0; k < kk; k++) {
      cplx x = a[i][k];
      const cplx *bk = b[k];
      for (idx_t j = 0; j < w; j++) o[j] = cplx_add(o[j], cplx_mul(x, bk[j]));
    }
  }
}

// The transposed forms: out[i][j] = 0 + Σ_k term(i, j, k), k increasing.
template <class Term> void mul_terms(double **out, idx_t h, idx_t w, idx_t kk, Term term) {
  for (idx_t i = 0; i < h; i++)
    for (idx_t j = 0; j < w; j++) {
      double s = 0.0;
      for (idx_t k = 0; k < kk; k++) s += term(i, j, k);
      out[i][j] = s;
    }
}

// r[i] = Σ_j m[i][j] × v[j], from zero, j increasing.
template <class R, class M, class V, class Mul> R *mat_times_vec(M *const *m, const V *v, Mul mul) {
  idx_t h = rows_of(m), w = cols_of(m);
  R *r = alloc<R>(h);
  if (!r) return r;
  for (idx_t i = 0; i < h; i++) {
    R s = zero<R>();
    for (idx_t j = 0; j < w; j++) s = Plus()(s, mul(m[i][j], v[j]));
    r[i] = s;
  }
  return r;
}

// r[j] = Σ_i v[i] × m[i][j], from zero, i increasing; walked row by row.
template <class R, class M, class V, class Mul> R *vec_times_mat(const V *v, M *const *m, Mul mul) {
  idx_t h = rows_of(m), w = cols_of(m);
  R *r = alloc<R>(w);
  if (!r) return r;
  for (idx_t j = 0; j < w; j++) r[j] = zero<R>();
  for (idx_t i = 0; i < h; i++)
    for (idx_t j = 0; j < w; j++) r[j] = Plus()(r[j], mul(v[i], m[i][j]));
  return r;
}

}  // namespace
}  // namespace zu

extern "C" {

void mat_mul(mat out, mat m1, mat m2) {
  zu::mul_rows(out, m1, m2, zu::rows_of(m1), zu::cols_of(m2), zu::cols_of(m1));
}
void imat_mul(imat out, imat m1, imat m2) {
  zu::mul_int(out, m1, m2, zu::rows_of(m1), zu::cols_of(m2), zu::cols_of(m1));
}

void mat_mul_transpose_left(mat out, mat m1, mat m2) {
  zu::mul_terms(out, zu::cols_of(m1), zu::cols_of(m2), zu::rows_of(m1),
                [m1, m2](idx_t i, idx_t j, idx_t k) { return m1[k][i] * m2[k][j]; });
}
void mat_mul_transpose_right(mat out, mat m1, mat m2) {
  zu::mul_terms(out, zu::rows_of(m1), zu::rows_of(m2), zu::cols_of(m1),
                [m1, m2](idx_t i, idx_t j, idx_t k) { return m1[i][k] * m2[j][k]; });
}
void mat_mul_transpose_leftright(mat out, mat m1, mat m2) {
  zu::mul_terms(out, zu::cols_of(m1), zu::rows_of(m2), zu::rows_of(m1),
                [m1, m2](idx_t i, idx_t j, idx_t k) { return m1[k][i] * m2[j][k]; });
}

mat mat_new_mul(mat m1, mat m2) {
  mat r = mat_new(zu::rows_of(m1), zu::cols_of(m2));
  if (r) mat_mul(r, m1, m2);
  return r;
}
imat imat_new_mul(imat m1, imat m2) {
  imat r = imat_new(zu::rows_of(m1), zu::cols_of(m2));
  if (r) imat_mul(r, m1, m2);
  return r;
}
cmat cmat_new_mul(cmat m1, cmat m2) {
  cmat r = cmat_new(zu::rows_of(m1), zu::cols_of(m2));
  if (r) zu::mul_cplx(r, m1, m2, zu::rows_of(m1), zu::cols_of(m2), zu::cols_of(m1));
  return r;
}

// ---- matrix–vector ----
vec mat_vec_mul(mat m, vec v) {
  return zu::mat_times_vec<double>(m, v, [](double x, double y) { return x * y; });
}
vec imat_vec_mul(imat m, vec v) {
  return zu::mat_times_vec<double>(m, v, [](int x, double y) { return double(x) * y; });
}
vec mat_ivec_mul(mat m, ivec v) {
  return zu::mat_times_vec<double>(m, v, [](double x, int y) { return x * double(y); });
}
ivec imat_ivec_mul(imat m, ivec v) { return zu::mat_times_vec<int>(m, v, zu::Times()); }
ivec imat_bvec_mul(imat m, bvec v) {
  return zu::mat_times_vec<int>(m, v, [](int x, byte y) { return zu::wrap_mul(x, int(y)); });
}
cvec cmat_vec_mul(cmat m, vec v) {
  return zu::mat_times_vec<cplx>(m, v, [](cplx x, double y) { return cplx_mul_real(x, y); });
}
cvec cmat_cvec_mul(cmat m, cvec v) { return zu::mat_times_vec<cplx>(m, v, zu::Times()); }
vec vec_mat_mul(vec v, mat m) {
  return zu::vec_times_mat<double>(v, m, [](double x, double y) { return x * y; });
}
ivec ivec_imat_mul(ivec v, imat m) { return zu::vec_times_mat<int>(v, m, zu::Times()); }

}  // extern "C"
