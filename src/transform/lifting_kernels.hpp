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
//
// Three faster forms give the same bits:
// - pipe: lines held in rings (a two-dimensional level's columns) with one
//   or two pairs run down a register pipeline instead of step sweeps;
// - across: short lines (a picture's rows) are transposed in blocks and
//   lifted W at a time by that pipeline;
// - plain signals fold the scaling into the last update, and the inverse's
//   unscaling into its first and the merge into its last.
#ifndef ZU_TRANSFORM_LIFTING_KERNELS_HPP
#define ZU_TRANSFORM_LIFTING_KERNELS_HPP

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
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
  if (i + W <= n) {
    vd<W> t = vs * (ld<W>(l + i) + ld<W>(r + i));
    st<W>(dst + i, Sub ? ld<W>(dst + i) - t : ld<W>(dst + i) + t);
    i += W;
  }
  for (; i < n; ++i) {
    double t = s * (l[i] + r[i]);
    dst[i] = Sub ? dst[i] - t : dst[i] + t;
  }
}

// lift() with r == l + 1, the neighbours of a plain signal: each vector of
// right neighbours is cut from two vectors of left ones already loaded, so
// every source element is loaded once, and no load straddles a cache line
// more often than the data does.
template <int W> inline vd<W> next_of(vd<W> v, vd<W> w) {
  if constexpr (W == 1) return w;
  else if constexpr (W == 2) return __builtin_shufflevector(v, w, 1, 2);
  else if constexpr (W == 4) return __builtin_shufflevector(v, w, 1, 2, 3, 4);
  else return __builtin_shufflevector(v, w, 1, 2, 3, 4, 5, 6, 7, 8);
}
template <int W, bool Sub>
inline void lift_adjacent(double *dst, const double *l, double s, index n) {
  const vd<W> vs = splat<W>(s);
  index i = 0;
  // l holds n + 1 elements: a vector of W results at i reads l[i .. i+W],
  // that is the vector at i and the first element of the one at i + W.
  if (n + 1 >= 2 * W) {
    vd<W> v = ld<W>(l);
    for (; i + 3 * W <= n + 1; i += 2 * W) {
      const vd<W> w = ld<W>(l + i + W), x = ld<W>(l + i + 2 * W);
      const vd<W> t0 = vs * (v + next_of<W>(v, w)), t1 = vs * (w + next_of<W>(w, x));
      st<W>(dst + i, Sub ? ld<W>(dst + i) - t0 : ld<W>(dst + i) + t0);
      st<W>(dst + i + W, Sub ? ld<W>(dst + i + W) - t1 : ld<W>(dst + i + W) + t1);
      v = x;
    }
    for (; i + 2 * W <= n + 1; i += W) {
      const vd<W> w = ld<W>(l + i + W), t = vs * (v + next_of<W>(v, w));
      st<W>(dst + i, Sub ? ld<W>(dst + i) - t : ld<W>(dst + i) + t);
      v = w;
    }
  }
  for (; i < n; ++i) {
    double t = s * (l[i] + l[i + 1]);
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

// Columns [j, j + n) of the rows of one band: row k at p + k*c, or, in a
// ring of `ring` rows, at p + (k % ring)*c. Rows of a whole plain band are
// contiguous, so a step over many of them is one sweep; ring rows are swept
// one at a time.
struct Band {
  double *p;
  index c, ring, n;
  index mask = 0;  // ring - 1 for a ring of a power of two rows, found without a division
  double *row(index k) const { return p + (mask ? k & mask : ring ? k % ring : k) * c; }
  Band columns(index j, index count) const { return {p + j, c, ring, count, mask}; }
  bool contiguous() const { return !ring && n == c; }
};

// Whether a signal's right neighbours are better cut from loaded vectors
// (ops::lift_adjacent) than loaded again: where one instruction cuts them.
// Four doubles take two instructions across the register's halves, slower
// than the second load.
template <int W> constexpr bool kAdjacent = W == 2 || W == 8;

// Predict over d rows [k0, k1) of a line with A low and D high rows:
// d[k] +/-= s*(a[k] + a[k+1]); the last row of an even line (D == A) has no
// right neighbour and uses a[D-1] twice.
template <int W, bool Sub>
inline void predict(Band d, Band a, double s, index k0, index k1, index A, index D) {
  const index n = d.n, inner = std::min(k1, A - 1);
  if (d.contiguous() && k0 < inner) {
    if (n == 1 && kAdjacent<W>)
      ops::lift_adjacent<W, Sub>(d.row(k0), a.row(k0), s, inner - k0);
    else
      ops::lift<W, Sub>(d.row(k0), a.row(k0), a.row(k0 + 1), s, (inner - k0) * n);
  }
  if (!d.contiguous())
    for (index k = k0; k < inner; ++k) ops::lift<W, Sub>(d.row(k), a.row(k), a.row(k + 1), s, n);
  if (D == A && k1 == D && k0 <= D - 1) ops::border<Sub>(d.row(D - 1), a.row(D - 1), s, n);
}

// Update over a rows [k0, k1): a[k] +/-= s*(d[k-1] + d[k]); row 0 uses d[0]
// twice, and the last row of an odd line (k == D) uses d[D-1] twice.
template <int W, bool Sub>
inline void update(Band a, Band d, double s, index k0, index k1, index A, index D) {
  const index n = a.n;
  if (k0 == 0 && k1 > 0) {
    ops::border<Sub>(a.row(0), d.row(0), s, n);
    k0 = 1;
  }
  const index inner = std::min(k1, D);
  if (a.contiguous() && k0 < inner) {
    if (n == 1 && kAdjacent<W>)
      ops::lift_adjacent<W, Sub>(a.row(k0), d.row(k0 - 1), s, inner - k0);
    else
      ops::lift<W, Sub>(a.row(k0), d.row(k0 - 1), d.row(k0), s, (inner - k0) * n);
  }
  if (!a.contiguous())
    for (index k = k0; k < inner; ++k) ops::lift<W, Sub>(a.row(k), d.row(k - 1), d.row(k), s, n);
  if (A > D && k1 == A && k0 <= D) ops::border<Sub>(a.row(D), d.row(D - 1), s, n);
}

// Rows [k0, k1) of dst = src * f (or / f); src may be dst.
template <int W, bool Div>
inline void scale(Band dst, Band src, double f, index k0, index k1) {
  if (dst.contiguous()) {
    if (k0 < k1) ops::scale<W, Div>(dst.row(k0), src.row(k0), f, 0, (k1 - k0) * dst.n);
    return;
  }
  for (index k = k0; k < k1; ++k) ops::scale<W, Div>(dst.row(k), src.row(k), f, 0, dst.n);
}

// Columns a step sweeps before the next step: all of them for whole bands,
// and strips narrow enough in rings (a row of a wide picture fills a good
// part of the first-level cache) that the rows of a round stay in that
// cache from the first step to the last. Columns are independent, so the
// order of the strips changes no result.
inline index strip_columns(index c, index ring) { return ring ? std::min<index>(c, 128) : c; }

// Lines in rings whose scheme has one or two pairs are lifted by a register
// pipeline instead of step-by-step sweeps: for every group of W columns, the
// rows run down a chain of stages, one per pair, each holding in registers
// the few rows its next result needs, so a value is loaded from the ring
// once and stored once whatever the number of steps. A stage gets row j of
// its input (the bands after the previous pair) and gives row j-1 of its
// output, then the last row when the line ends; each value still goes
// through the operations and the border rules of predict() and update()
// above in their order, so the results are those of the sweeps.
namespace pipe {

template <int W> struct Steps {
  ops::vd<W> s, s2;  // the step's factor, and twice it for the border rows
  explicit Steps(double f) : s(ops::splat<W>(f)), s2(ops::splat<W>(2.0 * f)) {}
};

// A forward stage: predict with `p`, then update with `u`. pa, pd: its input
// row j-1; ld: its last high output.
template <int W> struct Forward {
  ops::vd<W> pa, pd, ld;
  void load(const double *at) {
    pa = ops::ld<W>(at), pd = ops::ld<W>(at + W), ld = ops::ld<W>(at + 2 * W);
  }
  void save(double *at) const {
    ops::st<W>(at, pa), ops::st<W>(at + W, pd), ops::st<W>(at + 2 * W, ld);
  }
  // Row j of the input in; true with row j-1 of the output in (a, d).
  bool take(const Steps<W> &p, const Steps<W> &u, index j, ops::vd<W> a_in, ops::vd<W> d_in, ops::vd<W> &a,
            ops::vd<W> &d) {
    bool out = j > 0;
    if (out) {
      d = pd + p.s * (pa + a_in);
      a = j == 1 ? pa + u.s2 * d : pa + u.s * (ld + d);
      ld = d;
    }
    pa = a_in;
    pd = d_in;
    return out;
  }
  // take() for j >= 2 and d_in a high row: no border rule applies.
  void inner(const Steps<W> &p, const Steps<W> &u, ops::vd<W> &a, ops::vd<W> &d) {
    const ops::vd<W> dn = pd + p.s * (pa + a), an = pa + u.s * (ld + dn);
    ld = dn;
    pa = a;
    pd = d;
    a = an;
    d = dn;
  }
  // The last row of the output (the line has A low and D high rows).
  void last(const Steps<W> &p, const Steps<W> &u, index A, index D, ops::vd<W> &a, ops::vd<W> &d) const {
    if (D == A) {
      d = pd + p.s2 * pa;
      a = A == 1 ? pa + u.s2 * d : pa + u.s * (ld + d);
    } else {
      a = pa + u.s2 * ld;
    }
  }
};

// An inverse stage: the update with `u` undone, then the predict with `p`.
// pa: its last low output; pd: its input high row j-1.
template <int W> struct Inverse {
  ops::vd<W> pa, pd;
  void load(const double *at) { pa = ops::ld<W>(at), pd = ops::ld<W>(at + W); }
  void save(double *at) const { ops::st<W>(at, pa), ops::st<W>(at + W, pd); }
  bool take(const Steps<W> &p, const Steps<W> &u, index j, index D, ops::vd<W> a_in, ops::vd<W> d_in,
            ops::vd<W> &a, ops::vd<W> &d) {
    const ops::vd<W> a_new = j == 0 ? a_in - u.s2 * d_in : j < D ? a_in - u.s * (pd + d_in) : a_in - u.s2 * pd;
    bool out = j > 0;
    if (out) {
      a = pa;
      d = pd - p.s * (pa + a_new);
    }
    pa = a_new;
    pd = d_in;
    return out;
  }
  // take() for 1 <= j < D: no border rule applies.
  void inner(const Steps<W> &p, const Steps<W> &u, ops::vd<W> &a, ops::vd<W> &d) {
    const ops::vd<W> a_new = a - u.s * (pd + d), dn = pd - p.s * (pa + a_new);
    a = pa;
    pa = a_new;
    pd = d;
    d = dn;
  }
  void last(const Steps<W> &p, index A, index D, ops::vd<W> &a, ops::vd<W> &d) const {
    a = pa;
    if (D == A) d = pd - p.s2 * pa;
  }
};

// The factors of the stages at width W: stage q runs pair q forward; the
// inverse undoes the last pair first.
template <bool Fwd, int P, int W> struct Factors {
  Steps<W> pr[2], up[2];  // the second unused with one pair
  ops::vd<W> scale, inv, zero;
  static int pair(int q) { return Fwd ? q : P - 1 - q; }
  explicit Factors(const Scheme &sc)
      : pr{Steps<W>(sc.step[2 * pair(0)]), Steps<W>(sc.step[2 * pair(P - 1)])},
        up{Steps<W>(sc.step[2 * pair(0) + 1]), Steps<W>(sc.step[2 * pair(P - 1) + 1])},
        scale(ops::splat<W>(sc.scale)), inv(ops::splat<W>(sc.inv)), zero(ops::splat<W>(0.0)) {}
};

// Rows of the two rings for one round, looked up once: row k of a band at
// a[k - first], for the rows a round reads and writes; the rows a round
// reads come from a_in and d_in, which are the rings' own rows unless the
// inverse reads its sources where they lie (see Sources).
struct RoundRows {
  index first;
  double *const *a, *const *d;
  const double *const *a_in, *const *d_in;
};

// Lifting of the columns [j0, j0 + W) of a line held in rings: rows k0 ..
// k1-1 of the bands go in (k1 == A ends the line), and the rows they
// complete are written to the rings, scaled by the forward lifting,
// unscaled before the inverse. `state` keeps the stages between rounds
// (3 * P * W doubles).
template <bool Fwd, Norm R, int P, int W>
inline void columns(const Factors<Fwd, P, W> &f, RoundRows rows, index j0, index k0, index k1, index A, index D,
                    double *state) {
  using V = ops::vd<W>;
  using Stage = std::conditional_t<Fwd, Forward<W>, Inverse<W>>;
  Stage st[P];
  for (int q = 0; q < P; ++q) st[q].load(state + 3 * q * W);
  auto take = [&](int q, index j, V &va, V &vd) {
    if constexpr (Fwd)
      return st[q].take(f.pr[q], f.up[q], j, va, vd, va, vd);
    else
      return st[q].take(f.pr[q], f.up[q], j, D, va, vd, va, vd);
  };
  auto put = [&](index m, V va, V vd) {
    if constexpr (Fwd) {
      va = va * f.scale;
      vd = R == Norm::divide ? vd / f.scale : vd * f.inv;
    }
    ops::st<W>(rows.a[m - rows.first] + j0, va);
    if (m < D) ops::st<W>(rows.d[m - rows.first] + j0, vd);
  };
  // Row j of stage q's output down the later stages, and out.
  auto pass = [&](int q, index j, V va, V vd) {
    for (++q; q < P; ++q, --j)
      if (!take(q, j, va, vd)) return;
    put(j, va, vd);
  };
  auto get = [&](index k, V &va, V &vd) {
    va = ops::ld<W>(rows.a_in[k - rows.first] + j0);
    vd = k < D ? ops::ld<W>(rows.d_in[k - rows.first] + j0) : f.zero;
    if constexpr (!Fwd) {
      va = R == Norm::divide ? va / f.scale : va * f.inv;
      vd = vd * f.scale;
    }
  };
  // Rows where every stage is past the first rows and no stage meets the
  // end of the line take the plain path, without the border tests.
  const index inner0 = std::max<index>(k0, P + 1), inner1 = std::max(inner0, std::min(k1, D));
  for (index k = k0; k < k1; ++k) {
    V va, vd;
    if (k == inner0)
      for (; k < inner1; ++k) {
        get(k, va, vd);
        for (int q = 0; q < P; ++q) st[q].inner(f.pr[q], f.up[q], va, vd);
        put(k - P, va, vd);
      }
    if (k == k1) break;
    get(k, va, vd);
    if (take(0, k, va, vd)) pass(0, k - 1, va, vd);
  }
  if (k1 == A)
    for (int q = 0; q < P; ++q) {
      V va = f.zero, vd = f.zero;
      if constexpr (Fwd)
        st[q].last(f.pr[q], f.up[q], A, D, va, vd);
      else
        st[q].last(f.pr[q], A, D, va, vd);
      pass(q, A - 1, va, vd);
    }
  for (int q = 0; q < P; ++q) st[q].save(state + 3 * q * W);
}

// A whole line in rings through the pipeline: rounds of `rows` rows,
// brought in by `fill` (forward) or `feed` (inverse) and handed out by
// `done` once the last stage has passed them, in runs of a multiple of
// `granule` rows but for the last.
template <bool Fwd, Norm R, int P, int W>
void line(const Scheme &sc, Band a, Band d, index A, index D, index rows, RowHook in, RowHook done,
          const Sources *src = nullptr, index granule = 1) {
  const index c = a.c;
  // The stages' state, each part written before it is first read, and per
  // round the ring rows, then the rows read (the ring rows, or the sources'
  // rows left and right of their split). One block, not cleared.
  static_assert(sizeof(double *) == sizeof(double) && alignof(double *) == alignof(double));
  const index span = rows + P;
  const std::size_t state_doubles = std::size_t(c) * 3 * P;
  const std::size_t work_doubles = state_doubles + 5 * std::size_t(span);
  // Narrow lines, and lines lifted across, keep it on the stack.
  double on_stack[1024];
  const std::unique_ptr<double[]> on_heap(work_doubles > 1024 ? new double[work_doubles] : nullptr);
  double *const work = on_heap ? on_heap.get() : on_stack;
  double *const state_at = work;
  auto **ring_a = reinterpret_cast<double **>(work + state_doubles), **ring_d = ring_a + span;
  auto **left = const_cast<const double **>(ring_d + span), **right = left + span, **high = right + span;
  const Factors<Fwd, P, W> wide(sc);
  const Factors<Fwd, P, 1> narrow(sc);
  // The columns [j0, j1), reading the rows `at` names.
  auto sweep = [&](const RoundRows &at, index j0, index j1, index k0, index k1) {
    index j = j0;
    for (; j + W <= j1; j += W) columns<Fwd, R, P, W>(wide, at, j, k0, k1, A, D, state_at + 3 * P * j);
    for (; j < j1; ++j) columns<Fwd, R, P, 1>(narrow, at, j, k0, k1, A, D, state_at + 3 * P * j);
  };
  index out = 0;
  for (index k0 = 0; k0 < A;) {
    const index k1 = std::min(k0 + rows, A), first = std::max<index>(0, k0 - P);
    for (index k = first; k < k1; ++k) {
      const std::size_t i = std::size_t(k - first);
      ring_a[i] = a.row(k);
      ring_d[i] = d.row(k);
      left[i] = src ? src->low(src->ctx, k, false) : ring_a[i];
      right[i] = src ? src->low(src->ctx, k, true) : ring_a[i];
      high[i] = src ? (k < D ? src->high(src->ctx, k) : nullptr) : ring_d[i];
    }
    in(k0, k1);
    const index split = src ? std::clamp<index>(src->split, 0, c) : c;
    sweep({first, ring_a, ring_d, left, high}, 0, split, k0, k1);
    sweep({first, ring_a, ring_d, right, high}, split, c, k0, k1);
    const index ready = k1 == A ? A : std::max<index>(0, k1 - P) / granule * granule;
    done(out, ready);
    out = std::max(out, ready);
    k0 = k1;
  }
}

}  // namespace pipe

// W lines of a picture lifted together along the lines: blocks of W samples
// of W lines are transposed so that a vector holds the same sample of every
// line, the register pipeline above runs along the lines on such vectors
// (its "columns" are the W lines), and the results are transposed back.
// Each sample still goes through the operations of the line's own lifting.
namespace across {

// The W x W block v[0..W) (v[i] a vector) transposed in place.
template <int W> inline void transpose(ops::vd<W> *v) {
  if constexpr (W == 2) {
    const ops::vd<2> r0 = __builtin_shufflevector(v[0], v[1], 0, 2), r1 = __builtin_shufflevector(v[0], v[1], 1, 3);
    v[0] = r0, v[1] = r1;
  } else if constexpr (W == 4) {
    const ops::vd<4> t0 = __builtin_shufflevector(v[0], v[1], 0, 4, 2, 6), t1 = __builtin_shufflevector(v[0], v[1], 1, 5, 3, 7);
    const ops::vd<4> t2 = __builtin_shufflevector(v[2], v[3], 0, 4, 2, 6), t3 = __builtin_shufflevector(v[2], v[3], 1, 5, 3, 7);
    v[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    v[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    v[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    v[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
  } else {
    ops::vd<8> t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
      t[i] = __builtin_shufflevector(v[i], v[i + 1], 0, 8, 2, 10, 4, 12, 6, 14);
      t[i + 1] = __builtin_shufflevector(v[i], v[i + 1], 1, 9, 3, 11, 5, 13, 7, 15);
    }
    for (int i = 0; i < 8; i += 4)
      for (int j = 0; j < 2; ++j) {
        u[i + j] = __builtin_shufflevector(t[i + j], t[i + j + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        u[i + j + 2] = __builtin_shufflevector(t[i + j], t[i + j + 2], 2, 3, 10, 11, 6, 7, 14, 15);
      }
    for (int j = 0; j < 4; ++j) {
      v[j] = __builtin_shufflevector(u[j], u[j + 4], 0, 1, 2, 3, 8, 9, 10, 11);
      v[j + 4] = __builtin_shufflevector(u[j], u[j + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
  }
}

// Rows of the pipeline taken in per round, and the ring around them (a
// power of two, so that a row's place costs no division).
template <int W> constexpr index kRound = 4 * W;
template <int W> constexpr index kRing = std::bit_ceil(std::size_t(kRound<W> + 2 + W + 4));

// The forward lifting of lines x[0..W) (N samples each) into lo[r] and
// hi[r]. The rings hold, for every pipeline row k, samples 2k (low) and
// 2k + 1 (high) of the W lines.
template <Norm R, int P, int W> struct Forward {
  const double *const *x;
  double *const *lo, *const *hi;
  index N, A, D;
  Band a, d;

  static void in(void *ctx, index k0, index k1) {
    auto *f = static_cast<Forward *>(ctx);
    const index n0 = 2 * k0, n1 = std::min(2 * k1, f->N);
    index n = n0;
    for (; n + W <= n1; n += W) {
      ops::vd<W> v[W];
      for (int r = 0; r < W; ++r) v[r] = ops::ld<W>(f->x[r] + n);
      transpose<W>(v);
      for (int i = 0; i < W; i += 2) {
        ops::st<W>(f->a.row((n + i) / 2), v[i]);
        ops::st<W>(f->d.row((n + i) / 2), v[i + 1]);
      }
    }
    for (; n < n1; ++n) {
      double *to = (n % 2 ? f->d : f->a).row(n / 2);
      for (int r = 0; r < W; ++r) to[r] = f->x[r][n];
    }
  }
  static void put(const Band &b, double *const *to, index k0, index k1) {
    index k = k0;
    for (; k + W <= k1; k += W) {
      ops::vd<W> v[W];
      for (int i = 0; i < W; ++i) v[i] = ops::ld<W>(b.row(k + i));
      transpose<W>(v);
      for (int r = 0; r < W; ++r) ops::st<W>(to[r] + k, v[r]);
    }
    for (; k < k1; ++k)
      for (int r = 0; r < W; ++r) to[r][k] = b.row(k)[r];
  }
  static void out(void *ctx, index k0, index k1) {
    auto *f = static_cast<Forward *>(ctx);
    put(f->a, f->lo, k0, k1);
    put(f->d, f->hi, k0, std::min(k1, f->D));
  }
};

// The inverse: bands lo[r], hi[r] of lines x[0..W) back to the lines.
template <Norm R, int P, int W> struct Inverse {
  double *const *lo, *const *hi;
  double *const *x;
  index N, A, D;
  Band a, d;

  static void get(const Band &b, const double *const *from, index k0, index k1) {
    index k = k0;
    for (; k + W <= k1; k += W) {
      ops::vd<W> v[W];
      for (int r = 0; r < W; ++r) v[r] = ops::ld<W>(from[r] + k);
      transpose<W>(v);
      for (int i = 0; i < W; ++i) ops::st<W>(b.row(k + i), v[i]);
    }
    for (; k < k1; ++k)
      for (int r = 0; r < W; ++r) b.row(k)[r] = from[r][k];
  }
  static void in(void *ctx, index k0, index k1) {
    auto *v = static_cast<Inverse *>(ctx);
    get(v->a, v->lo, k0, k1);
    get(v->d, v->hi, k0, std::min(k1, v->D));
  }
  static void out(void *ctx, index k0, index k1) {
    auto *f = static_cast<Inverse *>(ctx);
    const index n1 = std::min(2 * k1, f->N);
    index n = 2 * k0;
    for (; n + W <= n1; n += W) {
      ops::vd<W> v[W];
      for (int i = 0; i < W; i += 2) {
        v[i] = ops::ld<W>(f->a.row((n + i) / 2));
        v[i + 1] = ops::ld<W>(f->d.row((n + i) / 2));
      }
      transpose<W>(v);
      for (int r = 0; r < W; ++r) ops::st<W>(f->x[r] + n, v[r]);
    }
    for (; n < n1; ++n) {
      const double *from = (n % 2 ? f->d : f->a).row(n / 2);
      for (int r = 0; r < W; ++r) f->x[r][n] = from[r];
    }
  }
};

}  // namespace across

// The last undone predict of a plain signal over rows [k0, k1) of d, with
// the merge of those rows folded in: x[2k] = a[k] and x[2k+1] gets d[k]
// with the predict undone; d itself is left as it was, as nothing reads it
// afterwards.
template <int W>
inline void predict_merge(double *x, const double *a, const double *d, double s, index k0, index k1, index A,
                          index D) {
  const index inner = std::min(k1, A - 1);
  index k = k0;
  if constexpr (W > 1) {
    const ops::vd<W> vs = ops::splat<W>(s);
    for (; k + W <= inner; k += W) {
      const ops::vd<W> ak = ops::ld<W>(a + k), dk = ops::ld<W>(d + k) - vs * (ak + ops::ld<W>(a + k + 1));
      ops::vd<W> lo, hi;
      ops::interleave<W>(ak, dk, lo, hi);
      ops::st<W>(x + 2 * k, lo);
      ops::st<W>(x + 2 * k + W, hi);
    }
  }
  for (; k < inner; ++k) {
    x[2 * k] = a[k];
    x[2 * k + 1] = d[k] - s * (a[k] + a[k + 1]);
  }
  if (D == A && k1 == D && k <= D - 1) {
    x[2 * (D - 1)] = a[D - 1];
    x[2 * (D - 1) + 1] = d[D - 1] - (2.0 * s) * a[D - 1];
  }
}

// The first undone update of a plain signal with the unscaling of its low
// band folded in: a[k] = a_src[k] * fa (divided with Div), then update()
// undone over rows [k0, k1) with d already unscaled. a_src may be a.
template <int W, bool Div>
inline void unscale_update(double *a, const double *a_src, const double *d, double u, double fa, index k0, index k1,
                           index A, index D) {
  auto unscaled = [&](index k) { return Div ? a_src[k] / fa : a_src[k] * fa; };
  index k = k0;
  if (k == 0 && k1 > 0) {
    a[0] = unscaled(0) - (2.0 * u) * d[0];
    k = 1;
  }
  const index inner = std::min(k1, D);
  const ops::vd<W> vu = ops::splat<W>(u), va = ops::splat<W>(fa);
  for (; k + W <= inner; k += W) {
    const ops::vd<W> s = ops::ld<W>(a_src + k), x = Div ? s / va : s * va;
    ops::st<W>(a + k, x - vu * (ops::ld<W>(d + k - 1) + ops::ld<W>(d + k)));
  }
  for (; k < inner; ++k) a[k] = unscaled(k) - u * (d[k - 1] + d[k]);
  if (A > D && k1 == A && k <= D) a[D] = unscaled(D) - (2.0 * u) * d[D - 1];
}

// The last update of a plain signal (rows of one sample) with the scaling
// of both bands folded in: update() over rows [k0, k1) of a, each result
// then multiplied by fa, and each row d[k-1], once a[k] has read it for the
// last time, multiplied by fd (divided with Div). Every value gets the
// operations of update() and scale() in their order. A vector of W rows of
// a reads d[k-1 .. k+W-1) and writes its first W back scaled; the next
// vector's reads start at d[k+W-1], which stays as it was.
template <int W, bool Div>
inline void update_scaled(double *a, double *d, double u, double fa, double fd, index k0, index k1, index A,
                          index D) {
  index k = k0;
  if (k == 0 && k1 > 0) {
    a[0] = (a[0] + (2.0 * u) * d[0]) * fa;
    k = 1;
  }
  const index inner = std::min(k1, D);
  const ops::vd<W> vu = ops::splat<W>(u), va = ops::splat<W>(fa), vd = ops::splat<W>(fd);
  for (; k + W <= inner; k += W) {
    const ops::vd<W> l = ops::ld<W>(d + k - 1), r = ops::ld<W>(d + k);
    ops::st<W>(a + k, (ops::ld<W>(a + k) + vu * (l + r)) * va);
    ops::st<W>(d + k - 1, Div ? l / vd : l * vd);
  }
  for (; k < inner; ++k) {
    const double l = d[k - 1];
    a[k] = (a[k] + u * (l + d[k])) * fa;
    d[k - 1] = Div ? l / fd : l * fd;
  }
  if (A > D && k1 == A && k <= D) {
    const double l = d[D - 1];
    a[D] = (a[D] + (2.0 * u) * l) * fa;
    d[D - 1] = Div ? l / fd : l * fd;
  }
}

// Counters of the pipelined steps and the rows each step covers in the
// current round, on the stack for the usual schemes and on the heap for
// unusually long ones.
struct Progress {
  index small[64];
  std::vector<index> big;
  index *at, *from, *to;
  explicit Progress(index n) : at(small) {
    if (3 * n > 64) {
      big.assign(std::size_t(3 * n), 0);
      at = big.data();
    }
    std::fill(at, at + n, index(0));
    from = at + n;
    to = at + 2 * n;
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
  const Band a{a_p, c, ring, c}, d{d_p, c, ring, c};
  if (ring && !x && (P == 1 || P == 2)) {
    if (P == 1)
      pipe::line<true, R, 1, W>(sc, a, d, A, D, ring_round_rows(c), fill, done);
    else
      pipe::line<true, R, 2, W>(sc, a, d, A, D, ring_round_rows(c), fill, done);
    return;
  }
  // prog[0]: rows split; prog[1 + 2p]: rows of d predicted by pair p;
  // prog[2 + 2p]: rows of a updated by pair p; then rows of a and of d
  // scaled. Step i of a round covers rows from[i] .. to[i]-1 (step 2p:
  // predict p, 2p+1: update p, 2P and 2P+1: the scaling of a and of d).
  Progress pr(2 * P + 3);
  index *prog = pr.at, *from = pr.from, *to = pr.to;
  const index B = chunk_rows(c), S = strip_columns(c, ring);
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
      from[2 * p] = qd, to[2 * p] = t;
      qd = rd = t;
      t = std::max(qa, std::min(ra, rd == D ? A : rd));
      from[2 * p + 1] = qa, to[2 * p + 1] = t;
      qa = ra = t;
    }
    // A row of a is final once the last update passed it, and no predict
    // reads it any more once the last predict passed it; a row of d is read
    // by the last update of its two neighbours, so it is scaled one row later.
    // A plain signal's last update scales both as it goes (the rows of d
    // it leaves behind, all but the last of an even line).
    index &qsa = prog[2 * P + 1], &qsd = prog[2 * P + 2];
    const bool folded = c == 1 && !ring && P > 0;
    const index t_last = P > 0 ? to[2 * P - 1] : 0;
    const index d_left = (A > D && t_last == A) ? D : std::max<index>(0, std::min(t_last, D) - 1);
    const index ta = folded ? t_last : all ? A : std::min(ra, rd);
    const index td = all ? D : folded ? d_left : std::min(rd, ra - 1);
    from[2 * P] = qsa, to[2 * P] = ta, from[2 * P + 1] = qsd, to[2 * P + 1] = td;
    for (index j = 0; j < c; j += S) {
      const index n = std::min(S, c - j);
      const Band as = a.columns(j, n), ds = d.columns(j, n);
      for (index p = 0; p < P; ++p) {
        predict<W, false>(ds, as, sc.step[2 * p], from[2 * p], to[2 * p], A, D);
        if (folded && p == P - 1)
          update_scaled<W, R == Norm::divide>(a_p, d_p, sc.step[2 * p + 1], sc.scale,
                                              R == Norm::divide ? sc.scale : sc.inv, from[2 * p + 1], to[2 * p + 1],
                                              A, D);
        else
          update<W, false>(as, ds, sc.step[2 * p + 1], from[2 * p + 1], to[2 * p + 1], A, D);
      }
      if (!folded) scale<W, false>(as, as, sc.scale, qsa, ta);
      const index d0 = folded ? std::max(qsd, d_left) : qsd;
      if (R == Norm::divide)
        scale<W, true>(ds, ds, sc.scale, d0, td);
      else
        scale<W, false>(ds, ds, sc.inv, d0, td);
    }
    const index before = std::min(qsa, qsd);
    qsa = ta;
    qsd = std::max(qsd, td);
    done(before, all ? A : std::min(qsa, qsd));
    if (all) break;
  }
}

template <Norm R, int W>
void inverse(const Scheme &sc, const double *a_src, const double *d_src, double *a_p, double *d_p, index N, index c,
             double *x, RowHook feed, RowHook done, index ring, const Sources *src) {
  if (N <= 0 || c <= 0) return;
  // Sources read in place by the sweeps below are first copied into the
  // rings, row by row as they are asked for.
  struct Gather {
    RowHook feed;
    const Sources *src;
    Band a, d;
    index D;
    static void rows(void *ctx, index k0, index k1) {
      const auto *g = static_cast<const Gather *>(ctx);
      g->feed(k0, k1);
      const index c = g->a.c, split = std::clamp<index>(g->src->split, 0, c);
      for (index k = k0; k < k1; ++k) {
        const double *left = g->src->low(g->src->ctx, k, false), *right = g->src->low(g->src->ctx, k, true);
        std::memcpy(g->a.row(k), left, std::size_t(split) * sizeof(double));
        std::memcpy(g->a.row(k) + split, right + split, std::size_t(c - split) * sizeof(double));
        if (k < g->D) std::memcpy(g->d.row(k), g->src->high(g->src->ctx, k), std::size_t(c) * sizeof(double));
      }
    }
  };
  Gather gather{feed, src, {a_p, c, ring, c}, {d_p, c, ring, c}, N / 2};
  if (src && ring && !x && !(N > 1 && (sc.pairs == 1 || sc.pairs == 2))) {
    feed = {Gather::rows, &gather};
    src = nullptr;
  }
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
  const Band a{a_p, c, ring, c}, d{d_p, c, ring, c};
  const Band a_in{const_cast<double *>(a_src), c, ring, c}, d_in{const_cast<double *>(d_src), c, ring, c};
  if (ring && !x && (P == 1 || P == 2)) {
    if (P == 1)
      pipe::line<false, R, 1, W>(sc, a, d, A, D, ring_round_rows(c), feed, done, src);
    else
      pipe::line<false, R, 2, W>(sc, a, d, A, D, ring_round_rows(c), feed, done, src);
    return;
  }
  // prog[0]: rows unscaled; prog[1+2q]: rows of a whose update q is undone;
  // prog[2+2q]: rows of d whose predict q is undone; then rows merged. Step
  // 2q of a round undoes update q over rows from[2q] .. to[2q]-1, step 2q+1
  // predict q.
  Progress pr(2 * P + 2);
  index *prog = pr.at, *from = pr.from, *to = pr.to;
  const index B = chunk_rows(c), S = strip_columns(c, ring);
  for (index F = 0;;) {
    F = std::min(F + B, A);
    const bool all = F == A;
    index &qu = prog[0];
    feed(qu, F);
    const index u0 = qu;
    qu = F;
    index ra = F, rd = std::min(F, D);
    for (index q = 0; q < P; ++q) {
      index &qa = prog[1 + 2 * q], &qd = prog[2 + 2 * q];
      index t = std::max(qa, std::min(ra, rd == D ? A : rd));
      from[2 * q] = qa, to[2 * q] = t;
      qa = ra = t;
      t = std::max(qd, std::min(rd, ra == A ? D : ra - 1));
      from[2 * q + 1] = qd, to[2 * q + 1] = t;
      qd = rd = t;
    }
    // A plain signal unscales its low band within the first undone update,
    // which covers the same rows, and its last undone predict writes the
    // signal itself for the rows the merge would take next.
    const bool folded = c == 1 && !ring && P > 0 && from[0] == u0 && to[0] == F;
    const bool merged_by_predict = folded && x && from[2 * P - 1] == prog[2 * P + 1];
    for (index j = 0; j < c; j += S) {
      const index n = std::min(S, c - j);
      const Band as = a.columns(j, n), ds = d.columns(j, n);
      scale<W, false>(ds, d_in.columns(j, n), sc.scale, std::min(u0, D), std::min(F, D));
      if (folded)
        unscale_update<W, R == Norm::divide>(a_p, a_src, d_p, sc.step[2 * P - 1],
                                             R == Norm::divide ? sc.scale : sc.inv, u0, F, A, D);
      else if (R == Norm::divide)
        scale<W, true>(as, a_in.columns(j, n), sc.scale, u0, F);
      else
        scale<W, false>(as, a_in.columns(j, n), sc.inv, u0, F);
      for (index q = 0; q < P; ++q) {
        const index p = P - 1 - q;
        if (!(folded && q == 0)) update<W, true>(as, ds, sc.step[2 * p + 1], from[2 * q], to[2 * q], A, D);
        if (merged_by_predict && q == P - 1)
          predict_merge<W>(x, a_p, d_p, sc.step[2 * p], from[2 * q + 1], to[2 * q + 1], A, D);
        else
          predict<W, true>(ds, as, sc.step[2 * p], from[2 * q + 1], to[2 * q + 1], A, D);
      }
    }
    index &qm = prog[2 * P + 1];
    const index t = all ? A : std::min(ra, rd);
    if (x && merged_by_predict) {
      ops::merge<W>(x, a_p, d_p, to[2 * P - 1], t, A, D, c);
    } else if (x) {
      ops::merge<W>(x, a_p, d_p, qm, t, A, D, c);
    } else {
      done(qm, t);
    }
    qm = t;
    if (all) break;
  }
}

// Lines shorter than this are lifted across in groups: the cost of a call
// for one line, its setup and its scalar tails, outweighs the transposes.
// From this length on, a line's own lifting runs as fast or faster.
constexpr index kAcrossBelow = 128;

// Groups of W lines of a length from 2W to kAcrossBelow lifted across, for
// schemes of one or two pairs: Lines is across::Forward or across::Inverse,
// made from the line tables t0, t1, t2 of its first three members. The
// number of lines lifted, a multiple of W (the rest is the caller's).
template <bool Fwd, Norm R, int W, class T0, class T1, class T2>
index across_groups(const Scheme &sc, T0 t0, T1 t1, T2 t2, index n, index N) {
  if constexpr (W == 1) {
    return 0;
  } else {
    const int P = sc.pairs;
    if (!(P == 1 || P == 2) || N < 2 * W || N >= kAcrossBelow) return 0;
    const index A = (N + 1) / 2, D = N / 2, ring = across::kRing<W>;
    alignas(64) double rings[2 * across::kRing<W> * W];
    const Band a{rings, W, ring, W, ring - 1}, d{rings + ring * W, W, ring, W, ring - 1};
    auto group = [&](auto pairs, index r) {
      constexpr int Q = decltype(pairs)::value;
      using Lines = std::conditional_t<Fwd, across::Forward<R, Q, W>, across::Inverse<R, Q, W>>;
      Lines g{t0 + r, t1 + r, t2 + r, N, A, D, a, d};
      pipe::line<Fwd, R, Q, W>(sc, a, d, A, D, across::kRound<W>, {Lines::in, &g}, {Lines::out, &g}, nullptr, W);
    };
    index r = 0;
    for (; r + W <= n; r += W)
      if (P == 1)
        group(std::integral_constant<int, 1>{}, r);
      else
        group(std::integral_constant<int, 2>{}, r);
    return r;
  }
}

// forward_lines() and inverse_lines() of lifting.hpp at vector width W:
// groups across where across_groups() takes them, the other lines one by
// one.
template <Norm R, int W>
void forward_lines(const Scheme &sc, const double *const *x, double *const *lo, double *const *hi, index n,
                   index N) {
  for (index r = across_groups<true, R, W>(sc, x, lo, hi, n, N); r < n; ++r)
    forward<R, W>(sc, x[r], N, 1, lo[r], hi[r], {}, {}, 0);
}

template <Norm R, int W>
void inverse_lines(const Scheme &sc, double *const *lo, double *const *hi, double *const *x, index n, index N) {
  for (index r = across_groups<false, R, W>(sc, lo, hi, x, n, N); r < n; ++r)
    inverse<R, W>(sc, lo[r], hi[r], lo[r], hi[r], N, 1, x[r], {}, {}, 0, nullptr);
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
                           index N, index c, double *x, RowHook feed, RowHook done, index ring,                \
                           const Sources *src) {                                                               \
    kernels::inverse<R, W>(sc, a_src, d_src, a, d, N, c, x, feed, done, ring, src);                            \
  }                                                                                                            \
  template <Norm R>                                                                                            \
  ATTR void SET##_forward_lines(const Scheme &sc, const double *const *x, double *const *lo, double *const *hi, \
                                 index n, index N) {                                                           \
    kernels::forward_lines<R, W>(sc, x, lo, hi, n, N);                                                         \
  }                                                                                                            \
  template <Norm R>                                                                                            \
  ATTR void SET##_inverse_lines(const Scheme &sc, double *const *lo, double *const *hi, double *const *x,      \
                                 index n, index N) {                                                           \
    kernels::inverse_lines<R, W>(sc, lo, hi, x, n, N);                                                         \
  }                                                                                                            \
  }                                                                                                            \
  const Kernel SET##_kernel = {#SET,                                                                           \
                               {SET##_forward<Norm::divide>, SET##_forward<Norm::reciprocal>},               \
                               {SET##_inverse<Norm::divide>, SET##_inverse<Norm::reciprocal>},               \
                               {SET##_forward_lines<Norm::divide>, SET##_forward_lines<Norm::reciprocal>},   \
                               {SET##_inverse_lines<Norm::divide>, SET##_inverse_lines<Norm::reciprocal>}};  \
  }

#endif  // ZU_TRANSFORM_LIFTING_KERNELS_HPP
