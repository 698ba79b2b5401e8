// Internal element-wise kernels of vector arithmetic.
//
// Every public arithmetic name is a one-line wrapper around `map` or `map2`
// with the element formula as a lambda. The double kernels hand the same
// lambda pairs of elements in an SSE2 register: each lane is the same IEEE
// operation on the same operands as the scalar formula, so the results are
// bit-identical, only two elements move per instruction. (GCC's cheap
// vectoriser at -O2 leaves loops of unknown trip count scalar.)
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>

#include "core/storage.hpp"

namespace zu {

// ---- two's complement int arithmetic, computed in unsigned ----
inline int wrap_add(int a, int b) { return int(unsigned(a) + unsigned(b)); }
inline int wrap_sub(int a, int b) { return int(unsigned(a) - unsigned(b)); }
inline int wrap_mul(int a, int b) { return int(unsigned(a) * unsigned(b)); }
inline int wrap_neg(int a) { return int(0u - unsigned(a)); }
inline int wrap_abs(int a) { return a < 0 ? wrap_neg(a) : a; }
// Truncating division; the one quotient that overflows (smallest int by −1)
// wraps like the other operations instead of trapping.
inline int trunc_div(int a, int b) { return b == -1 ? wrap_neg(a) : a / b; }

using f64x2 = double __attribute__((vector_size(16)));

inline f64x2 load2(const double *p) {
  f64x2 x;
  std::memcpy(&x, p, sizeof x);
  return x;
}
inline void store2(double *p, f64x2 x) { std::memcpy(p, &x, sizeof x); }

// v[i] = op(v[i]) for i below length(v).
template <class E, class Op> void map(E *v, Op op) {
  idx_t n = length(v);
  for (idx_t i = 0; i < n; i++) v[i] = op(v[i]);
}

// v1[i] = op(v1[i], v2[i]) for i below length(v1).
template <class E, class F, class Op> void map2(E *v1, const F *v2, Op op) {
  idx_t n = length(v1);
  for (idx_t i = 0; i < n; i++) v1[i] = op(v1[i], v2[i]);
}

// The same for doubles with a formula that is also valid on f64x2.
template <class Op> void map_f64(double *v, Op op) {
  idx_t n = length(v), i = 0;
  for (; i + 4 <= n; i += 4) {
    f64x2 a = load2(v + i), b = load2(v + i + 2);
    store2(v + i, op(a));
    store2(v + i + 2, op(b));
  }
  for (; i < n; i++) v[i] = op(v[i]);
}

// out[i] = op(v1[i], v2[i]) for i below n. out is v1 (in place) or a fresh
// vector; v1 and v2 are whole vectors, the same one or disjoint, so reading
// both before writing out is safe.
template <class Op> void zip_f64(double *out, const double *v1, const double *v2, idx_t n, Op op) {
  idx_t i = 0;
  for (; i + 4 <= n; i += 4) {
    f64x2 a = load2(v1 + i), b = load2(v1 + i + 2);
    f64x2 c = load2(v2 + i), d = load2(v2 + i + 2);
    store2(out + i, op(a, c));
    store2(out + i + 2, op(b, d));
  }
  for (; i < n; i++) out[i] = op(v1[i], v2[i]);
}
template <class Op> void map2_f64(double *v1, const double *v2, Op op) {
  zip_f64(v1, v1, v2, length(v1), op);
}

// Above this size a result does not stay in the caches anyway: it is
// written with streaming stores (SSE2, every x86-64), which skip reading the
// fresh block's lines before overwriting them.
constexpr std::size_t kStreamBytes = std::size_t(4) << 20;

// out[i] = op(v1[i], v2[i]) into a fresh, 16-byte aligned vector `out`.
template <class Op> void zip_f64_fresh(double *out, const double *v1, const double *v2, idx_t n, Op op) {
#if defined(__SSE2__)
  if (std::size_t(n) * sizeof(double) >= kStreamBytes) {
    idx_t i = 0;
    for (; i + 4 <= n; i += 4) {
      f64x2 a = load2(v1 + i), b = load2(v1 + i + 2);
      f64x2 c = load2(v2 + i), d = load2(v2 + i + 2);
      _mm_stream_pd(out + i, __m128d(op(a, c)));
      _mm_stream_pd(out + i + 2, __m128d(op(b, d)));
    }
    _mm_sfence();
    for (; i < n; i++) out[i] = op(v1[i], v2[i]);
    return;
  }
#endif
  zip_f64(out, v1, v2, n, op);
}

// A fresh vector of length(v1) holding what the in-place operation would
// leave in a clone of v1, computed in one pass.
template <class E, class Op> E *new_map2(const E *v1, const E *v2, Op op) {
  idx_t n = length(v1);
  E *w = alloc<E>(n);
  if (!w) return w;
  if constexpr (std::is_same_v<E, double>) {
    zip_f64_fresh(w, v1, v2, n, op);
  } else {
    for (idx_t i = 0; i < n; i++) w[i] = op(v1[i], v2[i]);
  }
  return w;
}

// out[i] = op(in[i]) into a fresh vector of the same length.
template <class To, class From, class Op> To *new_map(const From *v, Op op) {
  idx_t n = length(v);
  To *w = alloc<To>(n);
  if (!w) return w;
  for (idx_t i = 0; i < n; i++) w[i] = op(v[i]);
  return w;
}

}  // namespace zu
