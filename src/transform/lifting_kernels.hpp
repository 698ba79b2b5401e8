// Lifting kernels shared by the one- and two-dimensional wavelets, written
// once for any vector width W (doubles per vector register: 1, 2, 4 or 8);
// each lifting_<set>.cpp compiles them for its instruction set with
// ZU_LIFTING_KERNEL below.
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
#ifndef ZU_TRANSFORM_LIFTING_KERNELS_HPP
#define ZU_TRANSFORM_LIFTING_KERNELS_HPP

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "transform/lifting.hpp"

namespace zu::lifting::kernels {

namespace ops {

// W doubles of one vector register. Element-wise IEEE operations on them give
// the same bits as the scalar ones, whatever the width.
template <int W> struct simd {
  typedef double type __attribute__((vector_size(8 * W)));
};
template <int W> using vd = typename simd<W>::type;
template <int W> inline vd<W> ld(const double *p) {
  vd<W> v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <int W> inline void st(double *p, vd<W> v) { std::memcpy(p, &v, sizeof v); }
// Every lane x itself (adding x to a zero vector would turn -0 into +0).
template <int W> inline vd<W> splat(double x) {
  if constexpr (W == 1) return vd<W>{x};
  else if constexpr (W == 2) return vd<W>{x, x};
  else if constexpr (W == 4) return vd<W>{x, x, x, x};
  else return vd<W>{x, x, x, x, x, x, x, x};
}
// The even and the odd elements of the 2W doubles p, q (in that order).
template <int W> inline void deinterleave(vd<W> p, vd<W> q, vd<W> &even, vd<W> &odd) {
  if constexpr (W == 2) {
    even = __builtin_shufflevector(p, q, 0, 2);
    odd = __builtin_shufflevector(p, q, 1, 3);
  } else if constexpr (W == 4) {
    even = __builtin_shufflevector(p, q, 0, 2, 4, 6);
    odd = __builtin_shufflevector(p, q, 1, 3, 5, 7);
  } else {
    even = __builtin_shufflevector(p, q, 0, 2, 4, 6, 8, 10, 12, 14);
    odd = __builtin_shufflevector(p, q, 1, 3, 5, 7, 9, 11, 13, 15);
  }
}
// The inverse: a[0] d[0] a[1] d[1] ... as two vectors.
template <int W> inline void interleave(vd<W> a, vd<W> d, vd<W> &lo, vd<W> &hi) {
  if constexpr (W == 2) {
    lo = __builtin_shufflevector(a, d, 0, 2);
    hi = __builtin_shufflevector(a, d, 1, 3);
  } else if constexpr (W == 4) {
    lo = __builtin_shufflevector(a, d, 0, 4, 1, 5);
    hi = __builtin_shufflevector(a, d, 2, 6, 3, 7);
  } else {
    lo = __builtin_shufflevector(a, d, 0, 8, 1, 9, 2, 10, 3, 11);
    hi = __builtin_shufflevector(a, d, 4, 12, 5, 13, 6, 14, 7, 15);
  }
}

// dst[i] = dst[i] +/- s * (l[i] + r[i]) for i in [0, n). l and r lie in the
// other band and never overlap dst.
template <int W, bool Sub>
inline void lift(double *dst, const double *l, const double *r, double s, index n) {
  const vd<W> vs = splat<W>(s);
  index i = 0;
  for (; i + 2 * W <= n; i += 2 * W) {
    vd<W> t0 = vs * (ld<W>(l + i) + ld<W>(r + i));
    vd<W> t1 = vs * (ld<W>(l + i + W) + ld<W>(r + i + W));
    st<W>(dst + i, Sub ? ld<W>(dst + i) - t0 : ld<W>(dst + i) + t0);
    st<W>(dst + i + W, Sub ? ld<W>(dst + i + W) - t1 : ld<W>(dst + i + W) + t1);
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
template <int W, bool Div>
inline void scale(double *dst, const double *src, double f, index i0, index i1) {
  const vd<W> vf = splat<W>(f);
  index i = i0;
  for (; i + W <= i1; i += W) st<W>(dst + i, Div ? ld<W>(src + i) / vf : ld<W>(src + i) * vf);
  for (; i < i1; ++i) dst[i] = Div ? src[i] / f : src[i] * f;
}

// Rows [k0, k1) of the interleaved line x to its two bands, and back.
template <int W>
inline void split(double *a, double *d, const double *x, index k0, index k1, index A, index D, index c) {
  if (c == 1) {
    index k = k0, kk = std::min(k1, D);
    if constexpr (W > 1)
      for (; k + W <= kk; k += W) {
        vd<W> e, o;
        deinterleave<W>(ld<W>(x + 2 * k), ld<W>(x + 2 * k + W), e, o);
        st<W>(a + k, e);
        st<W>(d + k, o);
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
template <int W>
inline void merge(double *x, const double *a, const double *d, index k0, index k1, index A, index D, index c) {
  if (c == 1) {
    index k = k0, kk = std::min(k1, D);
    if constexpr (W > 1)
      for (; k + W <= kk; k += W) {
        vd<W> lo, hi;
        interleave<W>(ld<W>(a + k), ld<W>(d + k), lo, hi);
        st<W>(x + 2 * k, lo);
        st<W>(x + 2 * k + W, hi);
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

}  // namespace ops

// The rows of one band: row k at p + k*c, or, in a ring of `ring` rows, at
// p + (k % ring)*c. Rows of a plain band are contiguous, so a step over
// many of them is one sweep; ring rows are swept one at a time.
struct Band {
  double *p;
  index c, ring;
  double *row(index k) const { return p + (ring ? k % ring : k) * c; }
};

// Predict over d rows [k0, k1) of a line with A low and D high rows:
// d[k] +/-= s*(a[k] + a[k+1]); the last row of an even line (D == A) has no
// right neighbour and uses a[D-1] twice.
template <int W, bool Sub>
inline void predict(Band d, Band a, double s, index k0, index k1, index A, index D) {
  const index c = d.c, inner = std::min(k1, A - 1);
  if (!d.ring && k0 < inner) ops::lift<W, Sub>(d.row(k0), a.row(k0), a.row(k0 + 1), s, (inner - k0) * c);
  if (d.ring)
    for (index k = k0; k < inner; ++k) ops::lift<W, Sub>(d.row(k), a.row(k), a.row(k + 1), s, c);
  if (D == A && k1 == D && k0 <= D - 1) ops::border<Sub>(d.row(D - 1), a.row(D - 1), s, c);
}

// Update over a rows [k0, k1): a[k] +/-= s*(d[k-1] + d[k]); row 0 uses d[0]
// twice, and the last row of an odd line (k == D) uses d[D-1] twice.
template <int W, bool Sub>
inline void update(Band a, Band d, double s, index k0, index k1, index A, index D) {
  const index c = a.c;
  if (k0 == 0 && k1 > 0) {
    ops::border<Sub>(a.row(0), d.row(0), s, c);
    k0 = 1;
  }
  const index inner = std::min(k1, D);
  if (!a.ring && k0 < inner) ops::lift<W, Sub>(a.row(k0), d.row(k0 - 1), d.row(k0), s, (inner - k0) * c);
  if (a.ring)
    for (index k = k0; k < inner; ++k) ops::lift<W, Sub>(a.row(k), d.row(k - 1), d.row(k), s, c);
  if (A > D && k1 == A && k0 <= D) ops::border<Sub>(a.row(D), d.row(D - 1), s, c);
}

// Rows [k0, k1) of dst = src * f (or / f); src may be dst.
template <int W, bool Div>
inline void scale(Band dst, Band src, double f, index k0, index k1) {
  if (!dst.ring) {
    if (k0 < k1) ops::scale<W, Div>(dst.row(k0), src.row(k0), f, 0, (k1 - k0) * dst.c);
    return;
  }
  for (index k = k0; k < k1; ++k) ops::scale<W, Div>(dst.row(k), src.row(k), f, 0, dst.c);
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

// forward() and inverse() of lifting.hpp at vector width W.
template <Norm R, int W>
void forward(const Scheme &sc, const double *x, index N, index c, double *a_p, double *d_p, RowHook done,
             RowHook fill, index ring) {
  if (N <= 0 || c <= 0) return;
  if (N == 1) {
    if (x)
      std::memcpy(a_p, x, std::size_t(c) * sizeof(double));
    else
      fill(0, 1);
    done(0, 1);
    return;
  }
  const index A = (N + 1) / 2, D = N / 2, P = sc.pairs;
  const Band a{a_p, c, ring}, d{d_p, c, ring};
  // prog[0]: rows split; prog[1 + 2p]: rows of d predicted by pair p;
  // prog[2 + 2p]: rows of a updated by pair p; then rows of a and of d scaled.
  Progress pr(2 * P + 3);
  index *prog = pr.at;
  const index B = chunk_rows(c);
  for (index F = 0;;) {
    F = std::min(F + B, A);
    const bool all = F == A;
    if (x)
      ops::split<W>(a_p, d_p, x, prog[0], F, A, D, c);
    else
      fill(prog[0], F);
    prog[0] = F;
    index ra = F, rd = std::min(F, D);  // rows of a and d their last producer finished
    for (index p = 0; p < P; ++p) {
      index &qd = prog[1 + 2 * p], &qa = prog[2 + 2 * p];
      index t = std::max(qd, std::min(rd, ra == A ? D : ra - 1));
      predict<W, false>(d, a, sc.step[2 * p], qd, t, A, D);
      qd = rd = t;
      t = std::max(qa, std::min(ra, rd == D ? A : rd));
      update<W, false>(a, d, sc.step[2 * p + 1], qa, t, A, D);
      qa = ra = t;
    }
    // A row of a is final once the last update passed it, and no predict
    // reads it any more once the last predict passed it; a row of d is read
    // by the last update of its two neighbours, so it is scaled one row later.
    index &qsa = prog[2 * P + 1], &qsd = prog[2 * P + 2];
    index ta = all ? A : std::min(ra, rd), td = all ? D : std::min(rd, ra - 1);
    scale<W, false>(a, a, sc.scale, qsa, ta);
    if (R == Norm::divide)
      scale<W, true>(d, d, sc.scale, qsd, td);
    else
      scale<W, false>(d, d, sc.inv, qsd, td);
    const index before = std::min(qsa, qsd);
    qsa = ta;
    qsd = std::max(qsd, td);
    done(before, all ? A : std::min(qsa, qsd));
    if (all) break;
  }
}

template <Norm R, int W>
void inverse(const Scheme &sc, const double *a_src, const double *d_src, double *a_p, double *d_p, index N, index c,
             double *x, RowHook feed, RowHook done, index ring) {
  if (N <= 0 || c <= 0) return;
  if (N == 1) {
    feed(0, 1);
    if (x)
      std::memcpy(x, a_src, std::size_t(c) * sizeof(double));
    else {
      if (a_p != a_src) std::memcpy(a_p, a_src, std::size_t(c) * sizeof(double));
      done(0, 1);
    }
    return;
  }
  const index A = (N + 1) / 2, D = N / 2, P = sc.pairs;
  const Band a{a_p, c, ring}, d{d_p, c, ring};
  const Band as{const_cast<double *>(a_src), c, ring}, ds{const_cast<double *>(d_src), c, ring};
  Progress pr(2 * P + 2);
  index *prog = pr.at;  // [0] unscaled, [1+2q] undo update, [2+2q] undo predict, [last] merged
  const index B = chunk_rows(c);
  for (index F = 0;;) {
    F = std::min(F + B, A);
    const bool all = F == A;
    index &qu = prog[0];
    feed(qu, F);
    if (R == Norm::divide)
      scale<W, true>(a, as, sc.scale, qu, F);
    else
      scale<W, false>(a, as, sc.inv, qu, F);
    scale<W, false>(d, ds, sc.scale, std::min(qu, D), std::min(F, D));
    qu = F;
    index ra = F, rd = std::min(F, D);
    for (index q = 0; q < P; ++q) {
      const index p = P - 1 - q;
      index &qa = prog[1 + 2 * q], &qd = prog[2 + 2 * q];
      index t = std::max(qa, std::min(ra, rd == D ? A : rd));
      update<W, true>(a, d, sc.step[2 * p + 1], qa, t, A, D);
      qa = ra = t;
      t = std::max(qd, std::min(rd, ra == A ? D : ra - 1));
      predict<W, true>(d, a, sc.step[2 * p], qd, t, A, D);
      qd = rd = t;
    }
    index &qm = prog[2 * P + 1];
    index t = all ? A : std::min(ra, rd);
    if (x)
      ops::merge<W>(x, a_p, d_p, qm, t, A, D, c);
    else
      done(qm, t);
    qm = t;
    if (all) break;
  }
}

}  // namespace zu::lifting::kernels

// Defines SET_kernel of lifting.hpp, named "SET": the kernels above at width W,
// compiled with the function attribute ATTR (a target attribute must be on
// the first declaration of a function, so the code lives in these private
// functions; `flatten` inlines everything they call, so all of it is
// compiled for the target).
#define ZU_LIFTING_KERNEL(SET, W, ATTR)                                                                       \
  namespace zu::lifting {                                                                                      \
  namespace {                                                                                                  \
  template <Norm R>                                                                                            \
  ATTR void SET##_forward(const Scheme &sc, const double *x, index N, index c, double *a, double *d,          \
                           RowHook done, RowHook fill, index ring) {                                           \
    kernels::forward<R, W>(sc, x, N, c, a, d, done, fill, ring);                                               \
  }                                                                                                            \
  template <Norm R>                                                                                            \
  ATTR void SET##_inverse(const Scheme &sc, const double *a_src, const double *d_src, double *a, double *d,   \
                           index N, index c, double *x, RowHook feed, RowHook done, index ring) {              \
    kernels::inverse<R, W>(sc, a_src, d_src, a, d, N, c, x, feed, done, ring);                                 \
  }                                                                                                            \
  }                                                                                                            \
  const Kernel SET##_kernel = {#SET,                                                                               \
                       {SET##_forward<Norm::divide>, SET##_forward<Norm::reciprocal>},                       \
                       {SET##_inverse<Norm::divide>, SET##_inverse<Norm::reciprocal>}};                      \
  }

#endif  // ZU_TRANSFORM_LIFTING_KERNELS_HPP
