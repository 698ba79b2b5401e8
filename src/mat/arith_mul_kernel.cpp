// The blocked double matrix product (see arith_mul.hpp for the order rule).
#include <algorithm>

#include "arith_mul.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zu {
namespace {

// A block of B of kKBlock rows × kJBlock columns (256 KiB) stays in the
// second-level cache while every row tile of A passes over it.
constexpr idx_t kKBlock = 256;
constexpr idx_t kJBlock = 128;

// Adds the terms k0..k1-1 to the elements (i, j) of one rectangle, element by
// element: the path for the edges that do not fill a 4 × 4 tile.
void edge(double *const *out, const double *const *a, const double *const *b, idx_t i0, idx_t i1, idx_t j0,
          idx_t j1, idx_t k0, idx_t k1) {
  for (idx_t i = i0; i < i1; i++) {
    const double *ai = a[i];
    double *oi = out[i];
    for (idx_t j = j0; j < j1; j++) {
      double s = oi[j];
      for (idx_t k = k0; k < k1; k++) s += ai[k] * b[k][j];
      oi[j] = s;
    }
  }
}

// Adds the terms k0..k1-1 to the 4 × 4 tile at (i, j).
inline void tile4x4(double *const *out, const double *const *a, const double *const *b, idx_t i, idx_t j,
                    idx_t k0, idx_t k1) {
  const double *a0 = a[i], *a1 = a[i + 1], *a2 = a[i + 2], *a3 = a[i + 3];
  double *o0 = out[i] + j, *o1 = out[i + 1] + j, *o2 = out[i + 2] + j, *o3 = out[i + 3] + j;
#if defined(__SSE2__)
  __m128d c00 = _mm_loadu_pd(o0), c01 = _mm_loadu_pd(o0 + 2);
  __m128d c10 = _mm_loadu_pd(o1), c11 = _mm_loadu_pd(o1 + 2);
  __m128d c20 = _mm_loadu_pd(o2), c21 = _mm_loadu_pd(o2 + 2);
  __m128d c30 = _mm_loadu_pd(o3), c31 = _mm_loadu_pd(o3 + 2);
  for (idx_t k = k0; k < k1; k++) {
    const double *bk = b[k] + j;
    __m128d b0 = _mm_loadu_pd(bk), b1 = _mm_loadu_pd(bk + 2);
    __m128d x = _mm_set1_pd(a0[k]);
    c00 = _mm_add_pd(c00, _mm_mul_pd(x, b0));
    c01 = _mm_add_pd(c01, _mm_mul_pd(x, b1));
    x = _mm_set1_pd(a1[k]);
    c10 = _mm_add_pd(c10, _mm_mul_pd(x, b0));
    c11 = _mm_add_pd(c11, _mm_mul_pd(x, b1));
    x = _mm_set1_pd(a2[k]);
    c20 = _mm_add_pd(c20, _mm_mul_pd(x, b0));
    c21 = _mm_add_pd(c21, _mm_mul_pd(x, b1));
    x = _mm_set1_pd(a3[k]);
    c30 = _mm_add_pd(c30, _mm_mul_pd(x, b0));
    c31 = _mm_add_pd(c31, _mm_mul_pd(x, b1));
  }
  _mm_storeu_pd(o0, c00);
  _mm_storeu_pd(o0 + 2, c01);
  _mm_storeu_pd(o1, c10);
  _mm_storeu_pd(o1 + 2, c11);
  _mm_storeu_pd(o2, c20);
  _mm_storeu_pd(o2 + 2, c21);
  _mm_storeu_pd(o3, c30);
  _mm_storeu_pd(o3 + 2, c31);
#else
  double c[4][4];
  double *o[4] = {o0, o1, o2, o3};
  const double *ar[4] = {a0, a1, a2, a3};
  for (int r = 0; r < 4; r++)
    for (int s = 0; s < 4; s++) c[r][s] = o[r][s];
  for (idx_t k = k0; k < k1; k++) {
    const double *bk = b[k] + j;
    for (int r = 0; r < 4; r++)
      for (int s = 0; s < 4; s++) c[r][s] += ar[r][k] * bk[s];
  }
  for (int r = 0; r < 4; r++)
    for (int s = 0; s < 4; s++) o[r][s] = c[r][s];
#endif
}

}  // namespace

void mul_rows(double *const *out, const double *const *a, const double *const *b, idx_t h, idx_t w, idx_t kk) {
  for (idx_t i = 0; i < h; i++) std::fill(out[i], out[i] + w, 0.0);
  const idx_t h4 = h - h % 4;
  for (idx_t k0 = 0; k0 < kk; k0 += kKBlock) {
    const idx_t k1 = std::min(kk, k0 + kKBlock);
    for (idx_t j0 = 0; j0 < w; j0 += kJBlock) {
      const idx_t j1 = std::min(w, j0 + kJBlock);
      const idx_t j4 = j0 + (j1 - j0) / 4 * 4;
      for (idx_t i = 0; i < h4; i += 4) {
        for (idx_t j = j0; j < j4; j += 4) tile4x4(out, a, b, i, j, k0, k1);
        edge(out, a, b, i, i + 4, j4, j1, k0, k1);
      }
      edge(out, a, b, h4, h, j0, j1, k0, k1);
    }
  }
}

}  // namespace zu
