// Lifting kernels shared by the one- and two-dimensional wavelets.
//
// A line of N samples is lifted into two bands: the even samples become the
// low band `a` (ceil(N/2) values) and the odd samples the high band `d`
// (floor(N/2) values). Each predict/update pair adds a multiple of the sum of
// the two neighbours of the other band; a neighbour beyond either end is
// replaced by the one just inside (whole-sample symmetric extension), which
// the border rows compute as `x + (2*s)*n`, the form the definition uses.
//
// Every function works on "rows" of `c` contiguous doubles: with c == 1 a row
// is one sample and the line is an ordinary signal; with c > 1 the line is a
// column direction of a block stored row after row, and all c columns are
// lifted together, so each step is one contiguous sweep that the vector unit
// handles. The arithmetic of every element is the same in both cases.
//
// The steps of a line are pipelined: the line is cut into chunks and every
// step runs over a chunk a little behind the step before it (each step needs
// one neighbour its predecessor produced), so a chunk stays in the cache from
// the first step to the scaling. Each element still goes through exactly the
// operations of the plain step-after-step order; only the order in which
// independent elements are visited changes, so results are bit-identical.
//
// Lines of a single sample have nothing to split: they are copied through
// unchanged (no lifting, no scaling), forward and inverse alike.
#ifndef ZU_TRANSFORM_LIFTING_HPP
#define ZU_TRANSFORM_LIFTING_HPP

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "zu/wavelet.h"

namespace zu::lifting {

using index = std::ptrdiff_t;

// How the high band is normalised. The one-dimensional transform divides by
// the scale (and divides the low band by it on the way back); the
// two-dimensional one multiplies by the reciprocal computed once. The two
// differ in the last bit, and each transform must reproduce its own rule.
enum class Norm { divide, reciprocal };

struct Scheme {
  const double *step;  // step[2p] predict, step[2p+1] update
  int pairs;           // count / 2
  double scale;
  double inv;          // 1 / scale, computed once
};

inline Scheme scheme(const zu_wavelet_lifting_t *l) {
  return Scheme{l->step, l->count > 0 ? l->count / 2 : 0, l->scale, 1.0 / l->scale};
}

namespace kernel {

// Two doubles of the SSE2 unit every x86-64 machine has. Element-wise IEEE
// operations on them give the same bits as the scalar ones.
typedef double v2 __attribute__((vector_size(16)));
inline v2 ld(const double *p) {
  v2 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void st(double *p, v2 v) { std::memcpy(p, &v, sizeof v); }

// dst[i] = dst[i] +/- s * (l[i] + r[i]) for i in [0, n). l and r lie in the
// other band and never overlap dst.
template <bool Sub>
inline void lift(double *dst, const double *l, const double *r, double s, index n) {
  const v2 vs = {s, s};
  index i = 0;
  for (; i + 4 <= n; i += 4) {
    v2 t0 = vs * (ld(l + i) + ld(r + i));
    v2 t1 = vs * (ld(l + i + 2) + ld(r + i + 2));
    st(dst + i, Sub ? ld(dst + i) - t0 : ld(dst + i) + t0);
    st(dst + i + 2, Sub ? ld(dst + i + 2) - t1 : ld(dst + i + 2) + t1);
  }
  for (; i < n; ++i) {
    double t = s * (l[i] + r[i]);
    dst[i] = Sub ? dst[i] - t : dst[i] + t;
  }
}

// Border row: dst[i] = dst[i] +/- (2*s) * nb[i].
template <bool Sub>
inline void border(double *dst, const double *nb, double s, index n) {
  const double s2 = 2.0 * s;
  for (index i = 0; i < n; ++i) {
    double t = s2 * nb[i];
    dst[i] = Sub ? dst[i] - t : dst[i] + t;
  }
}

// dst[i] = src[i] * f (or / f) for i in [i0, i1); dst may equal src.
template <bool Div>
inline void scale(double *dst, const double *src, double f, index i0, index i1) {
  const v2 vf = {f, f};
  index i = i0;
  for (; i + 2 <= i1; i += 2) st(dst + i, Div ? ld(src + i) / vf : ld(src + i) * vf);
  for (; i < i1; ++i) dst[i] = Div ? src[i] / f : src[i] * f;
}

// Rows [k0, k1) of the interleaved line x to its two bands, and back.
inline void split(double *a, double *d, const double *x, index k0, index k1, index A, index D, index c) {
  if (c == 1) {
    index k = k0, kk = std::min(k1, D);
    for (; k + 2 <= kk; k += 2) {
      v2 p = ld(x + 2 * k), q = ld(x + 2 * k + 2);
      st(a + k, __builtin_shufflevector(p, q, 0, 2));
      st(d + k, __builtin_shufflevector(p, q, 1, 3));
    }
    for (; k < k1; ++k) {
      if (k < A) a[k] = x[2 * k];
      if (k < D) d[k] = x[2 * k + 1];
    }
    return;
  }
  const std::size_t row = std::size_t(c) * sizeof(double);
  for (index k = k0; k < k1; ++k) {
    if (k < A) std::memcpy(a + k * c, x + 2 * k * c, row);
    if (k < D) std::memcpy(d + k * c, x + (2 * k + 1) * c, row);
  }
}
inline void merge(double *x, const double *a, const double *d, index k0, index k1, index A, index D, index c) {
  if (c == 1) {
    index k = k0, kk = std::min(k1, D);
    for (; k + 2 <= kk; k += 2) {
      v2 p = ld(a + k), q = ld(d + k);
      st(x + 2 * k, __builtin_shufflevector(p, q, 0, 2));
      st(x + 2 * k + 2, __builtin_shufflevector(p, q, 1, 3));
    }
    for (; k < k1; ++k) {
      if (k < A) x[2 * k] = a[k];
      if (k < D) x[2 * k + 1] = d[k];
    }
    return;
  }
  const std::size_t row = std::size_t(c) * sizeof(double);
  for (index k = k0; k < k1; ++k) {
    if (k < A) std::memcpy(x + 2 * k * c, a + k * c, row);
    if (k < D) std::memcpy(x + (2 * k + 1) * c, d + k * c, row);
  }
}

}  // namespace kernel

// Chunk of rows every step advances by per round: about 1024 doubles, so the
// interleaved input, both bands and the lag of the later steps stay in cache.
inline index chunk_rows(index c) { return std::max<index>(2, 1024 / std::max<index>(c, 1)); }

// Predict over d rows [k0, k1) of a line with A low and D high rows:
// d[k] +/-= s*(a[k] + a[k+1]); the last row of an even line (D == A) has no
// right neighbour and uses a[D-1] twice.
template <bool Sub>
inline void predict(double *d, const double *a, double s, index k0, index k1, index A, index D, index c) {
  index inner = std::min(k1, A - 1);
  if (k0 < inner) kernel::lift<Sub>(d + k0 * c, a + k0 * c, a + (k0 + 1) * c, s, (inner - k0) * c);
  if (D == A && k1 == D && k0 <= D - 1) kernel::border<Sub>(d + (D - 1) * c, a + (D - 1) * c, s, c);
}

// Update over a rows [k0, k1): a[k] +/-= s*(d[k-1] + d[k]); row 0 uses d[0]
// twice, and the last row of an odd line (k == D) uses d[D-1] twice.
template <bool Sub>
inline void update(double *a, const double *d, double s, index k0, index k1, index A, index D, index c) {
  if (k0 == 0 && k1 > 0) {
    kernel::border<Sub>(a, d, s, c);
    k0 = 1;
  }
  index inner = std::min(k1, D);
  if (k0 < inner) kernel::lift<Sub>(a + k0 * c, d + (k0 - 1) * c, d + k0 * c, s, (inner - k0) * c);
  if (A > D && k1 == A && k0 <= D) kernel::border<Sub>(a + D * c, d + (D - 1) * c, s, c);
}

// Progress counters of the pipelined steps, on the stack for the usual
// schemes and on the heap for unusually long ones.
struct Progress {
  index small[32];
  std::vector<index> big;
  index *at;
  explicit Progress(index n) : small{}, at(small) {
    if (n > 32) {
      big.assign(std::size_t(n), 0);
      at = big.data();
    }
  }
};

// Forward lifting of one line: x holds N rows of c doubles; the low band goes
// to a (ceil(N/2) rows), the high band to d (floor(N/2) rows), both scaled.
// x must not overlap a or d.
template <Norm R>
void forward(const Scheme &sc, const double *x, index N, index c, double *a, double *d) {
  if (N <= 0 || c <= 0) return;
  if (N == 1) {
    std::memcpy(a, x, std::size_t(c) * sizeof(double));
    return;
  }
  const index A = (N + 1) / 2, D = N / 2, P = sc.pairs;
  // prog[0]: rows split; prog[1 + 2p]: rows of d predicted by pair p;
  // prog[2 + 2p]: rows of a updated by pair p; then rows of a and of d scaled.
  Progress pr(2 * P + 3);
  index *prog = pr.at;
  const index B = chunk_rows(c);
  for (index F = 0;;) {
    F = std::min(F + B, A);
    const bool all = F == A;
    kernel::split(a, d, x, prog[0], F, A, D, c);
    prog[0] = F;
    index ra = F, rd = std::min(F, D);  // rows of a and d their last producer finished
    for (index p = 0; p < P; ++p) {
      index &qd = prog[1 + 2 * p], &qa = prog[2 + 2 * p];
      index t = std::max(qd, std::min(rd, ra == A ? D : ra - 1));
      predict<false>(d, a, sc.step[2 * p], qd, t, A, D, c);
      qd = rd = t;
      t = std::max(qa, std::min(ra, rd == D ? A : rd));
      update<false>(a, d, sc.step[2 * p + 1], qa, t, A, D, c);
      qa = ra = t;
    }
    // A row of a is final once the last update passed it, and no predict
    // reads it any more once the last predict passed it; a row of d is read
    // by the last update of its two neighbours, so it is scaled one row later.
    index &qsa = prog[2 * P + 1], &qsd = prog[2 * P + 2];
    index ta = all ? A : std::min(ra, rd), td = all ? D : std::min(rd, ra - 1);
    kernel::scale<false>(a, a, sc.scale, qsa * c, ta * c);
    if (R == Norm::divide)
      kernel::scale<true>(d, d, sc.scale, qsd * c, td * c);
    else
      kernel::scale<false>(d, d, sc.inv, qsd * c, td * c);
    qsa = ta;
    qsd = std::max(qsd, td);
    if (all) break;
  }
}

// Inverse lifting of one line: the bands come from a_src/d_src (unscaled into
// the writable a/d, which may be the same places), the pairs are undone from
// the last to the first, and the even and odd rows are interleaved into x
// (N rows of c). x must not overlap a, d, a_src or d_src.
template <Norm R>
void inverse(const Scheme &sc, const double *a_src, const double *d_src, double *a, double *d, index N,
             index c, double *x) {
  if (N <= 0 || c <= 0) return;
  if (N == 1) {
    std::memcpy(x, a_src, std::size_t(c) * sizeof(double));
    return;
  }
  const index A = (N + 1) / 2, D = N / 2, P = sc.pairs;
  Progress pr(2 * P + 2);
  index *prog = pr.at;  // [0] unscaled, [1+2q] undo update, [2+2q] undo predict, [last] merged
  const index B = chunk_rows(c);
  for (index F = 0;;) {
    F = std::min(F + B, A);
    const bool all = F == A;
    index &qu = prog[0];
    if (R == Norm::divide)
      kernel::scale<true>(a, a_src, sc.scale, qu * c, F * c);
    else
      kernel::scale<false>(a, a_src, sc.inv, qu * c, F * c);
    kernel::scale<false>(d, d_src, sc.scale, std::min(qu, D) * c, std::min(F, D) * c);
    qu = F;
    index ra = F, rd = std::min(F, D);
    for (index q = 0; q < P; ++q) {
      const index p = P - 1 - q;
      index &qa = prog[1 + 2 * q], &qd = prog[2 + 2 * q];
      index t = std::max(qa, std::min(ra, rd == D ? A : rd));
      update<true>(a, d, sc.step[2 * p + 1], qa, t, A, D, c);
      qa = ra = t;
      t = std::max(qd, std::min(rd, ra == A ? D : ra - 1));
      predict<true>(d, a, sc.step[2 * p], qd, t, A, D, c);
      qd = rd = t;
    }
    index &qm = prog[2 * P + 1];
    index t = all ? A : std::min(ra, rd);
    kernel::merge(x, a, d, qm, t, A, D, c);
    qm = t;
    if (all) break;
  }
}

}  // namespace zu::lifting

#endif  // ZU_TRANSFORM_LIFTING_HPP
