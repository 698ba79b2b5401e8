// The soft-in soft-out decoder, written once for any vector width W
// (doubles per register: 1, 2, 4 or 8); each siso_<set>.cpp compiles it for
// its instruction set with ZU_SISO_KERNEL below. W states are handled side
// by side, lane by lane with the same operations in the same order, and
// every sum or maximum across states is taken in one fixed order whatever
// W is (see Lanes8), so every width gives the same bits.
//
// What is computed. The a-priori and channel LLRs of step t give each bit
// j of the step its more likely value h_j (1 for a negative LLR) and the
// penalty -|L_j| of the other one; the metric gamma of a branch is the sum,
// in bit order, of the penalties of its bits that differ from h_j (the a-
// priori bits only when a-priori LLRs are given). That is the log of the
// branch's probability less a constant of the step, and never adds
// +infinity to -infinity when bits are known for sure.
//
//   forward   a_t+1[s'] = C over the branches into s' of a_t[s] + gamma,
//             less the largest a_t[s] (0 when every a_t[s] is -infinity);
//             a_0 = 0 for state 0, -infinity elsewhere
//   backward  b_t[s] = C over the branches out of s of gamma + b_t+1[s'],
//             less the largest b_t+1[s'] likewise; b_T = 0, or for a
//             terminated frame 0 for state 0 and -infinity elsewhere
//
// C combining the branches in slot order with max (max-log-MAP) or max*
// (log-MAP, siso_log_exp.hpp). Each step is shifted by the largest metric of
// the step before it, not its own, so the shift is found while the step is
// computed instead of after it; the metrics stay within a step's penalties
// of 0 all the same, and the LLRs, differences, do not change.
//
// The LLR of bit j at step t comes from the values v = a_t[s] + (gamma +
// b_t+1[s']) of the step's branches: max-log-MAP takes the largest v with
// the bit 0 less the largest with the bit 1; log-MAP ln S0 - ln S1 (as ln
// (S0 / S1)), S0 and S1 the sums of e^v over the branches with the bit 0
// and 1. Every v is at most 2 ln U, so no e^v overflows; when a sum falls
// below 2^-900, where e^v of its larger terms might have been flushed to 0,
// the step is done again exactly: each group's largest v, m, and ln S =
// m + ln(sum of e^(v - m)), -infinity for a group with no possible branch.
//
// The forward and backward recursions are two chains of dependent steps
// that do not depend on each other, so they run side by side, meeting in
// the middle as bcjr's do: the first half of the forward steps together
// with the last half of the backward ones, each kept (T + 2 rows in all);
// then the forward recursion goes on through the second half while the
// backward one goes on through the first, each step's LLRs coming from the
// metrics the recursion has and those that were kept.
#pragma once

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "coding/siso.hpp"
#include "coding/siso_log_exp.hpp"
#include "zu/siso.h"

namespace zu::siso::kernels {

using math::from_bits;
using math::select;
using math::splat;
using math::splat_i;
using math::vd;
using math::vi;

inline constexpr double kImpossible = -std::numeric_limits<double>::infinity();
// The most bits a step has: k and n are at most 30 each.
inline constexpr int kMaxBits = 60;
// Below this a log-MAP sum is recomputed exactly (see above).
inline constexpr double kSmallestSum = 0x1p-900;

template <int W> inline vd<W> ld(const double *p) {
  vd<W> v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <int W> inline vi<W> ld_mask(const long long *p) {
  static_assert(sizeof(vi<W>) == W * sizeof(long long));
  vi<W> v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <int W> inline void st(double *p, vd<W> v) { std::memcpy(p, &v, sizeof v); }
template <int W> inline vd<W> gather(const double *row, const int *at) {
  vd<W> v;
  for (int i = 0; i < W; i++) v[i] = row[at[i]];
  return v;
}

// The even and the odd elements of the 2W doubles p, q (in that order).
template <int W> inline vd<W> evens(vd<W> p, vd<W> q) {
  if constexpr (W == 1) return p;
  else if constexpr (W == 2) return __builtin_shufflevector(p, q, 0, 2);
  else if constexpr (W == 4) return __builtin_shufflevector(p, q, 0, 2, 4, 6);
  else return __builtin_shufflevector(p, q, 0, 2, 4, 6, 8, 10, 12, 14);
}
template <int W> inline vd<W> odds(vd<W> p, vd<W> q) {
  if constexpr (W == 1) return q;
  else if constexpr (W == 2) return __builtin_shufflevector(p, q, 1, 3);
  else if constexpr (W == 4) return __builtin_shufflevector(p, q, 1, 3, 5, 7);
  else return __builtin_shufflevector(p, q, 1, 3, 5, 7, 9, 11, 13, 15);
}
// Each element of the low (high) half of v twice: a state's successor
// s / 2 for a run of W states from the metrics of W / 2 successors. With
// W = 1 the two halves are the one element.
template <int W> inline vd<W> low_twice(vd<W> v) {
  if constexpr (W == 1) return v;
  else if constexpr (W == 2) return __builtin_shufflevector(v, v, 0, 0);
  else if constexpr (W == 4) return __builtin_shufflevector(v, v, 0, 0, 1, 1);
  else return __builtin_shufflevector(v, v, 0, 0, 1, 1, 2, 2, 3, 3);
}
template <int W> inline vd<W> high_twice(vd<W> v) {
  if constexpr (W == 1) return v;
  else if constexpr (W == 2) return __builtin_shufflevector(v, v, 1, 1);
  else if constexpr (W == 4) return __builtin_shufflevector(v, v, 2, 2, 3, 3);
  else return __builtin_shufflevector(v, v, 4, 4, 5, 5, 6, 6, 7, 7);
}

// The two folds across states, with the value that leaves the other alone.
struct Largest {
  static constexpr double identity = kImpossible;
  template <int W> static vd<W> op(vd<W> a, vd<W> b) { return select<W>(a > b, a, b); }
};
struct Sum {
  static constexpr double identity = 0.0;
  template <int W> static vd<W> op(vd<W> a, vd<W> b) { return a + b; }
};

template <int W, class R> inline double fold_lanes(vd<W> v) {
  if constexpr (W == 1) {
    return v[0];
  } else if constexpr (W == 2) {
    return fold_lanes<1, R>(R::template op<1>(__builtin_shufflevector(v, v, 0), __builtin_shufflevector(v, v, 1)));
  } else if constexpr (W == 4) {
    return fold_lanes<2, R>(R::template op<2>(__builtin_shufflevector(v, v, 0, 1), __builtin_shufflevector(v, v, 2, 3)));
  } else {
    return fold_lanes<4, R>(
        R::template op<4>(__builtin_shufflevector(v, v, 0, 1, 2, 3), __builtin_shufflevector(v, v, 4, 5, 6, 7)));
  }
}

// A fold across a sequence of values in a fixed order for every W: value p
// of the sequence goes to lane p mod 8 of eight, in sequence order, and the
// lanes are then folded as ((0 4)(2 6))((1 5)(3 7)). A width W holds the
// eight lanes in 8 / W registers and is given runs of W values starting at
// multiples of W. The sequences are the states of a row (p = s) and the
// branches of a step (p = q S + s for slot q of state s).
template <int W, class R> struct Lanes8 {
  static constexpr int V = 8 / W;
  vd<W> lane[V];
  void reset() {
    for (vd<W> &l : lane) l = splat<W>(R::identity);
  }
  void put(index p, vd<W> v) {
    vd<W> &l = lane[(p & 7) / W];
    l = R::template op<W>(l, v);
  }
  double total() const {
    vd<W> l[V];
    std::copy(lane, lane + V, l);
    for (int n = V; n > 1; n /= 2)
      for (int i = 0; i < n / 2; i++) l[i] = R::template op<W>(l[i], l[i + n / 2]);
    return fold_lanes<W, R>(l[0]);
  }
};

// What the next step is shifted by: the largest metric of a row, or 0 when
// every state is impossible.
template <int W> inline double shift_of(const double *row, index S) {
  Lanes8<W, Largest> top;
  top.reset();
  for (index s = 0; s < S; s += W) top.put(s, ld<W>(row + s));
  const double m = top.total();
  return m > kImpossible ? m : 0.0;
}

// The branch metrics of a step (see the head of the file).
template <int W> struct Metrics {
  int count = 0;
  int bit[kMaxBits];
  vi<W> hard[kMaxBits];
  vd<W> penalty[kMaxBits];

  void set(const Plan &p, const Frame &f, index t) {
    count = 0;
    if (f.apriori)
      for (int i = 0; i < p.k; i++) add(i, f.apriori[t * p.k + i]);
    for (int j = 0; j < p.n; j++) add(p.k + j, f.channel[t * p.n + j]);
  }
  void add(int j, double L) {
    bit[count] = j;
    hard[count] = splat_i<W>(L < 0 ? -1 : 0);
    penalty[count] = splat<W>(L < 0 ? L : 0.0 - L);
    count++;
  }
  // gamma of the branches in one slot of states s .. s+W-1, the slot's
  // masks of bit j at masks + j * S.
  vd<W> gamma(const long long *masks, index S, index s) const {
    auto term = [&](int i) {
      return from_bits<W>((ld_mask<W>(masks + bit[i] * S + s) ^ hard[i]) & math::bits<W>(penalty[i]));
    };
    vd<W> g = term(0);
    for (int i = 1; i < count; i++) g = g + term(i);
    return g;
  }
};

struct MaxLog {
  static constexpr bool log_map = false;
  using Fold = Largest;
  template <int W> static vd<W> combine(vd<W> a, vd<W> b) { return select<W>(a > b, a, b); }
};
struct LogMap {
  static constexpr bool log_map = true;
  using Fold = Sum;
  template <int W> static vd<W> combine(vd<W> a, vd<W> b) { return math::max_star<W>(a, b); }
};

// The bits whose LLRs are asked for: the input bits, the coded bits or both.
struct Wanted {
  int count = 0;
  int bit[kMaxBits];
  explicit Wanted(const Plan &p, int outputs) {
    if (outputs & ZU_SISO_INFORMATION)
      for (int i = 0; i < p.k; i++) bit[count++] = i;
    if (outputs & ZU_SISO_CODED)
      for (int j = 0; j < p.n; j++) bit[count++] = p.k + j;
  }
};

// The LLR sums of one step: per wanted bit, the fold of the branches with
// the bit 0 and of those with the bit 1.
template <int W, class Op> struct Llrs {
  const Wanted &wanted;
  Lanes8<W, typename Op::Fold> zero[kMaxBits], one[kMaxBits];

  explicit Llrs(const Wanted &w) : wanted(w) {}
  void start() {
    for (int i = 0; i < wanted.count; i++) {
      zero[i].reset();
      one[i].reset();
    }
  }
  // The branches in slot q of states s .. s+W-1, v their values.
  void branches(const Plan &p, index q, index s, vd<W> v) {
    const index S = p.S, at = q * S + s;
    const long long *masks = p.out_bit.get() + q * p.bits * S + s;
    if constexpr (Op::log_map) {
      const vi<W> e = math::bits<W>(math::exponential<W>(v));
      for (int i = 0; i < wanted.count; i++) {
        const vi<W> m = ld_mask<W>(masks + wanted.bit[i] * S);
        one[i].put(at, from_bits<W>(e & m));
        zero[i].put(at, from_bits<W>(e & ~m));
      }
    } else {
      const vd<W> none = splat<W>(kImpossible);
      for (int i = 0; i < wanted.count; i++) {
        const vi<W> m = ld_mask<W>(masks + wanted.bit[i] * S);
        one[i].put(at, select<W>(m, v, none));
        zero[i].put(at, select<W>(m, none, v));
      }
    }
  }
};

// The kernels of one width and one way of combining paths.
template <int W, class Op> struct Decoder {
  const Plan &p;
  const Frame &f;
  const index S;

  Decoder(const Plan &plan, const Frame &frame) : p(plan), f(frame), S(plan.S) {}

  // a_t+1 from a_t.
  void forward(const Metrics<W> &m, const double *a, double *next) const {
    const vd<W> c = splat<W>(shift_of<W>(a, S));
    const long long *bit = p.into_bit.get();
    if (p.shift) {
      const long long *even = bit, *odd = bit + p.bits * S;
      if (S == W) {
        const vd<W> x = ld<W>(a);
        st<W>(next, Op::template combine<W>(evens<W>(x, x) + m.gamma(even, S, 0), odds<W>(x, x) + m.gamma(odd, S, 0)) - c);
        return;
      }
      const index h = S / 2;
      for (index a0 = 0; a0 < h; a0 += W) {
        const vd<W> x0 = ld<W>(a + 2 * a0), x1 = ld<W>(a + 2 * a0 + W);
        const vd<W> from_even = evens<W>(x0, x1), from_odd = odds<W>(x0, x1);
        for (const index to : {a0, a0 + h})
          st<W>(next + to,
                Op::template combine<W>(from_even + m.gamma(even, S, to), from_odd + m.gamma(odd, S, to)) - c);
      }
      return;
    }
    for (index s = 0; s < S; s += W) {
      vd<W> acc = gather<W>(a, p.from.get() + s) + m.gamma(bit, S, s);
      for (index q = 1; q < p.U; q++)
        acc = Op::template combine<W>(acc, gather<W>(a, p.from.get() + q * S + s) + m.gamma(bit + q * p.bits * S, S, s));
      st<W>(next + s, acc - c);
    }
  }

  // From b_t+1 (later): b_t into earlier when Beta, the LLR sums of step t
  // from a_t (alpha) when Llr.
  template <bool Llr, bool Beta>
  void backward(const Metrics<W> &m, const double *alpha, const double *later, double *earlier,
                Llrs<W, Op> &llrs) const {
    const vd<W> c = splat<W>(Beta ? shift_of<W>(later, S) : 0.0);
    const long long *bit = p.out_bit.get();
    if (p.shift) {
      const long long *low = bit, *high = bit + p.bits * S;
      auto run = [&](index s, vd<W> to_low, vd<W> to_high) {
        const vd<W> x0 = m.gamma(low, S, s) + to_low, x1 = m.gamma(high, S, s) + to_high;
        if constexpr (Beta) st<W>(earlier + s, Op::template combine<W>(x0, x1) - c);
        if constexpr (Llr) {
          const vd<W> a = ld<W>(alpha + s);
          llrs.branches(p, 0, s, a + x0);
          llrs.branches(p, 1, s, a + x1);
        }
      };
      if (S == W) {
        const vd<W> v = ld<W>(later);
        run(0, low_twice<W>(v), high_twice<W>(v));
        return;
      }
      const index h = S / 2;
      for (index s = 0; s < S; s += 2 * W) {
        const vd<W> to_low = ld<W>(later + s / 2), to_high = ld<W>(later + h + s / 2);
        run(s, low_twice<W>(to_low), low_twice<W>(to_high));
        run(s + W, high_twice<W>(to_low), high_twice<W>(to_high));
      }
      return;
    }
    for (index s = 0; s < S; s += W) {
      const vd<W> a = Llr ? ld<W>(alpha + s) : splat<W>(0.0);
      vd<W> acc = splat<W>(0.0);
      for (index q = 0; q < p.U; q++) {
        const vd<W> x = m.gamma(bit + q * p.bits * S, S, s) + gather<W>(later, p.to.get() + q * S + s);
        acc = q == 0 ? x : Op::template combine<W>(acc, x);
        if constexpr (Llr) llrs.branches(p, q, s, a + x);
      }
      if constexpr (Beta) st<W>(earlier + s, acc - c);
    }
  }

  // The LLRs of step t from its sums; for log-MAP, the exact pass where a
  // sum is too small to be trusted.
  void finish(const Llrs<W, Op> &llrs, index t, const double *alpha, const double *later) const {
    const Wanted &w = llrs.wanted;
    double out[kMaxBits + 8];
    if constexpr (Op::log_map) {
      double ratio[kMaxBits + 8];
      for (int i = 0; i < w.count; i++) {
        const double s0 = llrs.zero[i].total(), s1 = llrs.one[i].total();
        if (!(s0 >= kSmallestSum && s1 >= kSmallestSum)) return exact(t, alpha, later);
        ratio[i] = s0 / s1;
      }
      // The logarithms W at a time: lane by lane, the same for every W.
      std::fill(ratio + w.count, ratio + w.count + W, 1.0);
      for (int i = 0; i < w.count; i += W) st<W>(out + i, math::logarithm<W>(ld<W>(ratio + i)));
    } else {
      for (int i = 0; i < w.count; i++) out[i] = llrs.zero[i].total() - llrs.one[i].total();
    }
    store(t, out, w);
  }

  void store(index t, const double *llr, const Wanted &w) const {
    for (int i = 0; i < w.count; i++) {
      const int j = w.bit[i];
      if (j < p.k)
        f.posterior[t * p.k + j] = llr[i];
      else
        f.coded_posterior[t * p.n + (j - p.k)] = llr[i];
    }
  }

  // The exact log-MAP LLRs of step t, one value at a time (the same code
  // for every W): every branch's v into the work row, then per bit and
  // group the largest v and the sum of e^(v - largest).
  void exact(index t, const double *alpha, const double *later) const {
    Metrics<1> m;
    m.set(p, f, t);
    const Wanted w(p, f.outputs);
    double *v = f.work + (std::size_t(f.T) + 6) * std::size_t(S);
    for (index q = 0; q < p.U; q++)
      for (index s = 0; s < S; s++) {
        const index at = q * S + s;
        v[at] = alpha[s] + (m.gamma(p.out_bit.get() + q * p.bits * S, S, s)[0] + later[p.to[at]]);
      }
    double out[kMaxBits];
    for (int i = 0; i < w.count; i++) {
      const long long *masks = p.out_bit.get() + w.bit[i] * S;
      double log_sum[2];
      for (int b = 0; b < 2; b++) {
        auto in_group = [&](index q, index s) { return (masks[q * p.bits * S + s] != 0) == (b == 1); };
        Lanes8<1, Largest> top;
        top.reset();
        for (index q = 0; q < p.U; q++)
          for (index s = 0; s < S; s++) top.put(q * S + s, vd<1>{in_group(q, s) ? v[q * S + s] : kImpossible});
        const double largest = top.total();
        Lanes8<1, Sum> sum;
        sum.reset();
        for (index q = 0; q < p.U; q++)
          for (index s = 0; s < S; s++)
            if (in_group(q, s)) sum.put(q * S + s, math::exponential<1>(vd<1>{v[q * S + s] - largest}));
        log_sum[b] = largest == kImpossible ? kImpossible : largest + math::logarithm<1>(vd<1>{sum.total()})[0];
      }
      out[i] = log_sum[0] - log_sum[1];
    }
    store(t, out, w);
  }

  void decode() const {
    const index T = f.T, M = T / 2;
    if (T == 0) return;
    // a_t in row t for t <= M, b_t in row t + 1 for t >= M; then the rows
    // the second halves roll through.
    auto row = [&](index r) { return f.work + std::size_t(r) * std::size_t(S); };
    auto alpha = [&](index t) { return row(t); };
    auto beta = [&](index t) { return row(t + 1); };
    double *rolling = row(T + 2);
    std::fill(alpha(0), alpha(0) + S, kImpossible);
    alpha(0)[0] = 0.0;
    std::fill(beta(T), beta(T) + S, f.terminated ? kImpossible : 0.0);
    beta(T)[0] = 0.0;

    const Wanted wanted(p, f.outputs);
    Metrics<W> ahead, back;
    Llrs<W, Op> ahead_llrs(wanted), back_llrs(wanted);
    for (index i = 0; i < std::max(M, T - M); i++) {
      if (i < M) {
        ahead.set(p, f, i);
        forward(ahead, alpha(i), alpha(i + 1));
      }
      if (const index t = T - 1 - i; t >= M) {
        back.set(p, f, t);
        backward<false, true>(back, nullptr, beta(t + 1), beta(t), back_llrs);
      }
    }
    const double *a = alpha(M), *b = beta(M);
    for (index i = 0; i < std::max(T - M, M); i++) {
      if (const index t = M + i; t < T) {
        ahead.set(p, f, t);
        ahead_llrs.start();
        backward<true, false>(ahead, a, beta(t + 1), nullptr, ahead_llrs);
        finish(ahead_llrs, t, a, beta(t + 1));
        if (t + 1 < T) {
          double *next = rolling + (i % 2) * S;
          forward(ahead, a, next);
          a = next;
        }
      }
      if (const index t = M - 1 - i; t >= 0) {
        back.set(p, f, t);
        back_llrs.start();
        double *earlier = rolling + (2 + i % 2) * S;
        backward<true, true>(back, alpha(t), b, earlier, back_llrs);
        finish(back_llrs, t, alpha(t), b);
        b = earlier;
      }
    }
  }
};

template <int W, class Op> void decode(const Plan &p, const Frame &f) { Decoder<W, Op>(p, f).decode(); }

}  // namespace zu::siso::kernels

// Defines SET_kernel of siso.hpp, named "SET": the decoders above at width
// W, compiled with the function attribute ATTR (a target attribute must be
// on the first declaration of a function, so the code lives in these
// private functions; `flatten` inlines everything they call, so all of it
// is compiled for the target).
#define ZU_SISO_KERNEL(SET, W, ATTR)                                                                      \
  namespace zu::siso {                                                                                    \
  namespace {                                                                                             \
  ATTR void SET##_log_map(const Plan &p, const Frame &f) { kernels::decode<W, kernels::LogMap>(p, f); }  \
  ATTR void SET##_max_log(const Plan &p, const Frame &f) { kernels::decode<W, kernels::MaxLog>(p, f); }  \
  }                                                                                                       \
  const Kernel SET##_kernel = {#SET, W, SET##_log_map, SET##_max_log};                                    \
  }
