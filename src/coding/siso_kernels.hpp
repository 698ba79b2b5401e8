// The soft-in soft-out decoder, written once for any vector width W
// (doubles per register: 1, 2, 4 or 8); each siso_<set>.cpp compiles it for
// its instruction set with ZU_SISO_KERNEL below. W states are handled side
// by side, lane by lane with the same operations in the same order, and
// every sum or maximum across states is taken in one fixed order whatever
// W is (see Lanes8), so every width gives the same bits.
//
// Branch metrics. The a-priori and channel LLRs of step t give each bit j
// of the step its more likely value h_j (1 for a negative LLR) and the
// penalty -|L_j| of the other one; the metric gamma of a branch is the sum,
// in bit order, of the penalties of its bits that differ from h_j (the a-
// priori bits only when a-priori LLRs are given). That is the log of the
// branch's probability less a constant of the step, and never adds
// +infinity to -infinity when bits are known for sure.
//
// Max-log-MAP runs in the log domain:
//
//   forward   a_t+1[s'] = max over the branches into s' of a_t[s] + gamma;
//             a_0 = 0 for state 0, -infinity elsewhere
//   backward  b_t[s] = max over the branches out of s of gamma + b_t+1[s'];
//             b_T = 0, or for a terminated frame 0 for state 0 and
//             -infinity elsewhere
//
// every eighth row (kRenewal) less the largest metric of the row it comes
// from (0 when every metric there is -infinity): the shift of the row
// before, which is found while the row is computed instead of after it, and
// keeps the metrics within a few steps' penalties of 0 all the same. The
// LLR of bit j at step t is the largest value a_t[s] + gamma + b_t+1[s'] of
// the step's branches with the bit 0 less the largest with the bit 1.
//
// Log-MAP makes the same recursions with sums of probabilities instead of
// maxima of logs (A = e^a, B = e^b, G = e^gamma, siso_arith.hpp's Scaled
// numbers, whose own exponents take the place of the log domain's range):
// A_t+1[s'] = the sum over the branches into s' of A_t[s] G, B_t[s] = the
// sum over the branches out of s of G B_t+1[s'], the sums in slot order,
// every eighth row normalized and its exponents shifted by the largest
// exponent of the row before (exact, so that no LLR depends on it); and
// the LLR of bit j is ln(S0 / S1), S0 and S1 the sums of A_t[s] G
// B_t+1[s'] over the step's branches with the bit 0 and with the bit 1,
// each term a double scaled by 2^-e, e the sum of the largest exponents of
// A_t and B_t+1, which keeps every term within a double's range (mantissas
// grow by at most 2U a step between normalizations). When S0 or S1 falls
// below 2^-900 (a bit known for sure, or nearly), its terms might have lost
// bits to that scaling, and the step is done again exactly from A_t and
// B_t+1: each
// group's own largest exponent e and ln S = e ln 2 + ln (the group's terms
// scaled by 2^-e), -infinity for a group with no possible branch. The
// logarithms of the ratios are taken once the frame is done, all together.
//
// A step's LLRs come with one of its recursion steps, which has made all
// but one factor of every term: the backward step's G B_t+1[s'] of the
// branches out of s, to which A_t[s] is added, or the forward step's A_t[s]
// G of the branches into s', to which B_t+1[s'] is added.
//
// The forward and backward recursions are two chains of dependent steps
// that do not depend on each other, so they run side by side, meeting in
// the middle as bcjr's do: the first half of the forward steps together
// with the last half of the backward ones, each kept (T + 2 rows in all);
// then the forward recursion goes on through the second half while the
// backward one goes on through the first, each step's LLRs coming from the
// metrics the recursion has and those that were kept.
#pragma once

// 8-lane vectors pass between the helpers below, which are all inlined into
// the kernels, so no call with a changed ABI exists.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "coding/siso.hpp"
#include "coding/siso_arith.hpp"
#include "zu/siso.h"

// Private to the file that includes it, as siso_arith.hpp is.
namespace zu::siso::kernels {
namespace {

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
// Every how many rows the metrics are shifted and normalized (see
// Decoder::renewed).
inline constexpr index kRenewal = 8;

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
  vd<W> v{};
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


// The branches of a step in one of the two layouts, into each state or
// out of each state: the branch in slot q of state s at position q S + s,
// its bits a word (word[position]) and masks (bit j at
// masks[j * stride + position]).
struct Layout {
  const long long *word, *masks;
  index stride;
  Layout(const Plan &p, bool into)
      : word((into ? p.into_word : p.out_word).get()), masks((into ? p.into_bit : p.out_bit).get()),
        stride(p.U * p.S) {}
};

// A step's branch metrics when it has at most three bits, so that a
// branch is one of eight whose word (bits) is its index: gamma[v], and
// for log-MAP G = e^gamma[v] as g_m[v] 2^g_e[v]. All steps' tables are made
// before the recursions, eight entries at a time (the same operations for
// every W), as each is used twice.
struct StepTable {
  alignas(64) double gamma[8];
  alignas(64) double g_m[8];
  alignas(64) double g_e[8];
};

// The masks of bit j of the table's entry v: bit j of v.
inline constexpr long long kEntryBits[3][8] = {
    {0, -1, 0, -1, 0, -1, 0, -1}, {0, 0, -1, -1, 0, 0, -1, -1}, {0, 0, 0, 0, -1, -1, -1, -1}};

// The more likely value of a bit with LLR L (all ones for 1, the one of a
// negative L) and the penalty -|L| of the other.
inline long long hard_of(double L) { return L < 0 ? -1 : 0; }
inline double penalty_of(double L) { return L < 0 ? L : 0.0 - L; }

inline void make_tables(const Plan &p, const Frame &f, bool log_map, StepTable *tables) {
  for (index t = 0; t < f.T; t++) {
    vd<8> gamma{};
    bool first = true;
    auto add = [&](int j, double L) {
      const vd<8> term =
          from_bits<8>((ld_mask<8>(kEntryBits[j]) ^ splat_i<8>(hard_of(L))) & math::bits<8>(splat<8>(penalty_of(L))));
      gamma = first ? term : gamma + term;
      first = false;
    };
    if (f.apriori)
      for (int i = 0; i < p.k; i++) add(i, f.apriori[t * p.k + i]);
    for (int j = 0; j < p.n; j++) add(p.k + j, f.channel[t * p.n + j]);
    st<8>(tables[t].gamma, gamma);
    if (log_map) {
      const math::Scaled<8> g = math::exp_scaled<8>(gamma);
      st<8>(tables[t].g_m, g.m);
      st<8>(tables[t].g_e, g.e);
    }
  }
}

// The branch metrics of a step (see the head of the file) of the branches
// at positions p .. p+W-1 of a layout: from the step's table, looked up by
// the branches' words (at width 8 a permutation of one register), or from
// their bit masks, a sum of selected penalties made as the table's entries
// are. For log-MAP, G = e^gamma, from the table or from each branch's
// gamma. Every way gives the same bits.
template <int W> struct Metrics {
  using Scaled = math::Scaled<W>;
  const StepTable *tab = nullptr;
  int count = 0;
  int bit[kMaxBits];
  vi<W> hard[kMaxBits];
  vd<W> penalty[kMaxBits];

  void set(const Plan &p, const Frame &f, index t, const StepTable *tables) {
    if (tables) {
      tab = tables + t;
      return;
    }
    count = 0;
    if (f.apriori)
      for (int i = 0; i < p.k; i++) add(i, f.apriori[t * p.k + i]);
    for (int j = 0; j < p.n; j++) add(p.k + j, f.channel[t * p.n + j]);
  }
  void add(int j, double L) {
    bit[count] = j;
    hard[count] = splat_i<W>(hard_of(L));
    penalty[count] = splat<W>(penalty_of(L));
    count++;
  }
  // The masks of bit j at masks + j * stride + p.
  vd<W> sum(const long long *masks, index stride, index p) const {
    auto term = [&](int i) {
      return from_bits<W>((ld_mask<W>(masks + bit[i] * stride + p) ^ hard[i]) & math::bits<W>(penalty[i]));
    };
    vd<W> g = term(0);
    for (int i = 1; i < count; i++) g = g + term(i);
    return g;
  }
  static vd<W> look_up(const double *entries, const long long *at) {
#if !defined(__clang__)  // clang's shuffles take constant indices only
    if constexpr (W == 8) {
      return __builtin_shuffle(ld<8>(entries), ld_mask<8>(at));
    } else
#endif
    {
      vd<W> v;
      for (int i = 0; i < W; i++) v[i] = entries[at[i]];
      return v;
    }
  }
  vd<W> gamma(const Layout &l, index p) const {
    if (tab) return look_up(tab->gamma, l.word + p);
    return sum(l.masks, l.stride, p);
  }
  Scaled g(const Layout &l, index p) const {
    if (tab) return {look_up(tab->g_m, l.word + p), look_up(tab->g_e, l.word + p)};
    return math::exp_scaled<W>(sum(l.masks, l.stride, p));
  }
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

// Lanes8's fold of the values at positions 0 .. N-1 given by value(at), W
// at a time, eight positions at a time in registers.
template <int W, class R, class Value> inline double fold_positions(index N, Value value) {
  Lanes8<W, R> acc;
  acc.reset();
  index at = 0;
  for (; at + 8 <= N; at += 8)
#pragma GCC unroll 8
    for (int lane = 0; lane < 8 / W; lane++) acc.lane[lane] = R::template op<W>(acc.lane[lane], value(at + lane * W));
  for (; at < N; at += W) acc.put(at, value(at));
  return acc.total();
}

// What the next step is shifted by: the largest metric of a row, or 0 when
// every state is impossible.
template <int W> inline double shift_of(const double *row, index S) {
  const double m = fold_positions<W, Largest>(S, [&](index s) { return ld<W>(row + s); });
  return m > kImpossible ? m : 0.0;
}

// Where a recursion step puts the values of its step's branches (see
// Decoder::keep): into `values` at their positions, or, when one bit's LLR
// is wanted (`masks` its masks in the layout), straight into the folds of
// the values with the bit 0 and 1. Either way each lane of Lanes8 takes its
// values in an order that is the same for every W (that of the runs of
// states, or that of the positions), though not the same for both ways.
template <int W, class Fold> struct Sink {
  double *values = nullptr;
  const long long *masks = nullptr;
  Lanes8<W, Fold> zero, one;
  explicit operator bool() const { return values != nullptr; }
  void start() {
    zero.reset();
    one.reset();
  }
  void take(index at, vd<W> v) {
    if (!masks) return st<W>(values + at, v);
    const vi<W> m = ld_mask<W>(masks + at);
    const vd<W> none = splat<W>(Fold::identity);
    one.put(at, select<W>(m, v, none));
    zero.put(at, select<W>(m, none, v));
  }
};

// The kernels of one width: max-log-MAP (LogMap false) or log-MAP.
template <int W, bool LogMap> struct Decoder {
  using Scaled = math::Scaled<W>;
  using Sink = kernels::Sink<W, std::conditional_t<LogMap, Sum, Largest>>;
  const Plan &p;
  const Frame &f;
  const index S, N;  // states, branches
  const index R;     // doubles a row: S metrics, or S mantissas and S exponents
  const Layout into, out;
  const Wanted wanted;

  Decoder(const Plan &plan, const Frame &frame)
      : p(plan), f(frame), S(plan.S), N(plan.U * plan.S), R(LogMap ? 2 * plan.S : plan.S), into(plan, true),
        out(plan, false), wanted(plan, frame.outputs) {}

  Scaled ld_scaled(const double *row, index s) const { return {ld<W>(row + s), ld<W>(row + S + s)}; }
  void st_scaled(double *row, index s, Scaled v) const {
    st<W>(row + s, v.m);
    st<W>(row + S + s, v.e);
  }
  Scaled gather_scaled(const double *row, const int *at) const { return {gather<W>(row, at), gather<W>(row + S, at)}; }
  // The next row's shift: its exponents less the largest exponent, or its
  // metrics less the largest metric, of the row before.
  double shift(const double *row) const { return shift_of<W>(LogMap ? row + S : row, S); }

  // The values of step t's branches at positions at .. at+W-1, for its
  // LLRs, into `values`: log-domain values as made, or products scaled by
  // 2^-ref, ref the sum of the largest exponents of the two rows they come
  // from, which no product's exponent exceeds.
  void keep(Sink &values, index at, vd<W> v) const { values.take(at, v); }
  void keep(Sink &values, index at, Scaled v, vd<W> ref) const { values.take(at, math::times_pow2<W>(v.m, v.e - ref)); }

  // A new row's values, every kRenewal-th row (Renew) shifted by c, the
  // largest metric or exponent of the row it comes from, and for log-MAP
  // normalized: the metrics stay within kRenewal steps' penalties of 0, the
  // mantissas below 4^kRenewal. Both are exact for log-MAP and change no
  // LLR beyond rounding for max-log-MAP.
  template <bool Renew> static vd<W> renewed(vd<W> v, vd<W> c) {
    if constexpr (Renew) return v - c;
    else return v;
  }
  template <bool Renew> static Scaled renewed(Scaled v, vd<W> c) {
    if constexpr (Renew) {
      const Scaled n = math::normalized<W>(v);
      return {n.m, n.e - c};
    } else {
      return v;
    }
  }

  // a_t+1 (A_t+1) from a_t into next; with values, the values of step t's
  // branches into each state, b_t+1 (B_t+1, `later`) their last factor.
  template <bool Renew>
  void forward(const Metrics<W> &m, const double *a, double *next, const double *later, Sink &values) const {
    const double shift_a = Renew || (LogMap && values) ? shift(a) : 0.0;
    const vd<W> c = splat<W>(shift_a);
    const vd<W> ref = splat<W>(LogMap && values ? shift_a + shift(later) : 0.0);
    if (p.shift) {
      const index h = S / 2;
      if constexpr (LogMap) {
        auto run = [&](index to, Scaled from_even, Scaled from_odd) {
          const Scaled x0 = from_even * m.g(into, to), x1 = from_odd * m.g(into, S + to);
          st_scaled(next, to, renewed<Renew>(x0 + x1, c));
          if (values) {
            const Scaled b = ld_scaled(later, to);
            keep(values, to, x0 * b, ref);
            keep(values, S + to, x1 * b, ref);
          }
        };
        if (S == W) {
          const vd<W> xm = ld<W>(a), xe = ld<W>(a + S);
          run(0, {evens<W>(xm, xm), evens<W>(xe, xe)}, {odds<W>(xm, xm), odds<W>(xe, xe)});
          return;
        }
        for (index a0 = 0; a0 < h; a0 += W) {
          const vd<W> m0 = ld<W>(a + 2 * a0), m1 = ld<W>(a + 2 * a0 + W);
          const vd<W> e0 = ld<W>(a + S + 2 * a0), e1 = ld<W>(a + S + 2 * a0 + W);
          const Scaled from_even{evens<W>(m0, m1), evens<W>(e0, e1)}, from_odd{odds<W>(m0, m1), odds<W>(e0, e1)};
          run(a0, from_even, from_odd);
          run(a0 + h, from_even, from_odd);
        }
      } else {
        auto run = [&](index to, vd<W> from_even, vd<W> from_odd) {
          const vd<W> x0 = from_even + m.gamma(into, to), x1 = from_odd + m.gamma(into, S + to);
          st<W>(next + to, renewed<Renew>(math::larger<W>(x0, x1), c));
          if (values) {
            const vd<W> b = ld<W>(later + to);
            keep(values, to, x0 + b);
            keep(values, S + to, x1 + b);
          }
        };
        if (S == W) {
          const vd<W> x = ld<W>(a);
          run(0, evens<W>(x, x), odds<W>(x, x));
          return;
        }
        for (index a0 = 0; a0 < h; a0 += W) {
          const vd<W> x0 = ld<W>(a + 2 * a0), x1 = ld<W>(a + 2 * a0 + W);
          const vd<W> from_even = evens<W>(x0, x1), from_odd = odds<W>(x0, x1);
          run(a0, from_even, from_odd);
          run(a0 + h, from_even, from_odd);
        }
      }
      return;
    }
    for (index s = 0; s < S; s += W) {
      if constexpr (LogMap) {
        Scaled acc{};
        for (index q = 0; q < p.U; q++) {
          const index at = q * S + s;
          const Scaled x = gather_scaled(a, p.from.get() + at) * m.g(into, at);
          acc = q == 0 ? x : acc + x;
          if (values) keep(values, at, x * ld_scaled(later, s), ref);
        }
        st_scaled(next, s, renewed<Renew>(acc, c));
      } else {
        vd<W> acc{};
        for (index q = 0; q < p.U; q++) {
          const index at = q * S + s;
          const vd<W> x = gather<W>(a, p.from.get() + at) + m.gamma(into, at);
          acc = q == 0 ? x : math::larger<W>(acc, x);
          if (values) keep(values, at, x + ld<W>(later + s));
        }
        st<W>(next + s, renewed<Renew>(acc, c));
      }
    }
  }

  // b_t (B_t) from b_t+1 (later) into earlier; with values, the values of
  // step t's branches out of each state, a_t (A_t, alpha) their first
  // factor.
  template <bool Renew>
  void backward(const Metrics<W> &m, const double *alpha, const double *later, double *earlier,
                Sink &values) const {
    const double shift_b = Renew || (LogMap && values) ? shift(later) : 0.0;
    const vd<W> c = splat<W>(shift_b);
    const vd<W> ref = splat<W>(LogMap && values ? shift(alpha) + shift_b : 0.0);
    if (p.shift) {
      const index h = S / 2;
      if constexpr (LogMap) {
        auto run = [&](index s, Scaled to_low, Scaled to_high) {
          const Scaled x0 = m.g(out, s) * to_low, x1 = m.g(out, S + s) * to_high;
          st_scaled(earlier, s, renewed<Renew>(x0 + x1, c));
          if (values) {
            const Scaled a = ld_scaled(alpha, s);
            keep(values, s, a * x0, ref);
            keep(values, S + s, a * x1, ref);
          }
        };
        if (S == W) {
          const vd<W> vm = ld<W>(later), ve = ld<W>(later + S);
          run(0, {low_twice<W>(vm), low_twice<W>(ve)}, {high_twice<W>(vm), high_twice<W>(ve)});
          return;
        }
        for (index s = 0; s < S; s += 2 * W) {
          const vd<W> lm = ld<W>(later + s / 2), hm = ld<W>(later + h + s / 2);
          const vd<W> le = ld<W>(later + S + s / 2), he = ld<W>(later + S + h + s / 2);
          run(s, {low_twice<W>(lm), low_twice<W>(le)}, {low_twice<W>(hm), low_twice<W>(he)});
          run(s + W, {high_twice<W>(lm), high_twice<W>(le)}, {high_twice<W>(hm), high_twice<W>(he)});
        }
      } else {
        auto run = [&](index s, vd<W> to_low, vd<W> to_high) {
          const vd<W> x0 = m.gamma(out, s) + to_low, x1 = m.gamma(out, S + s) + to_high;
          st<W>(earlier + s, renewed<Renew>(math::larger<W>(x0, x1), c));
          if (values) {
            const vd<W> a = ld<W>(alpha + s);
            keep(values, s, a + x0);
            keep(values, S + s, a + x1);
          }
        };
        if (S == W) {
          const vd<W> v = ld<W>(later);
          run(0, low_twice<W>(v), high_twice<W>(v));
          return;
        }
        for (index s = 0; s < S; s += 2 * W) {
          const vd<W> to_low = ld<W>(later + s / 2), to_high = ld<W>(later + h + s / 2);
          run(s, low_twice<W>(to_low), low_twice<W>(to_high));
          run(s + W, high_twice<W>(to_low), high_twice<W>(to_high));
        }
      }
      return;
    }
    for (index s = 0; s < S; s += W) {
      if constexpr (LogMap) {
        Scaled acc{};
        for (index q = 0; q < p.U; q++) {
          const index at = q * S + s;
          const Scaled x = m.g(out, at) * gather_scaled(later, p.to.get() + at);
          acc = q == 0 ? x : acc + x;
          if (values) keep(values, at, ld_scaled(alpha, s) * x, ref);
        }
        st_scaled(earlier, s, renewed<Renew>(acc, c));
      } else {
        vd<W> acc{};
        for (index q = 0; q < p.U; q++) {
          const index at = q * S + s;
          const vd<W> x = m.gamma(out, at) + gather<W>(later, p.to.get() + at);
          acc = q == 0 ? x : math::larger<W>(acc, x);
          if (values) keep(values, at, ld<W>(alpha + s) + x);
        }
        st<W>(earlier + s, renewed<Renew>(acc, c));
      }
    }
  }

  // The folds of a step's kept values with bit j 0 and with it 1, `masks`
  // the layout's masks of bit j: maxima of the values (max-log-MAP) or sums
  // of the scaled products (log-MAP), both in one pass, in the order of
  // Lanes8, eight positions at a time in registers.
  void fold(const double *values, const long long *masks, double &zero, double &one) const {
    using Fold = std::conditional_t<LogMap, Sum, Largest>;
    Lanes8<W, Fold> z, o;
    z.reset();
    o.reset();
    const vd<W> none = splat<W>(Fold::identity);
    auto take = [&](index at, int lane) {
      const vd<W> v = ld<W>(values + at);
      const vi<W> m = ld_mask<W>(masks + at);
      o.lane[lane] = Fold::template op<W>(o.lane[lane], select<W>(m, v, none));
      z.lane[lane] = Fold::template op<W>(z.lane[lane], select<W>(m, none, v));
    };
    index at = 0;
    for (; at + 8 <= N; at += 8)
#pragma GCC unroll 8
      for (int lane = 0; lane < 8 / W; lane++) take(at + lane * W, lane);
    for (; at < N; at += W) take(at, int((at & 7) / W));
    zero = z.total();
    one = o.total();
  }

  // The LLRs of step t from the kept values of its branches in a layout;
  // for log-MAP the ratios S0 / S1, whose logarithms logs() takes once the
  // frame is done, or the LLRs of the exact pass where a sum is too small
  // to be trusted.
  void finish(const Layout &l, Sink &sink, index t, const double *alpha, const double *later) const {
    double *values = sink.values;
    double llr[kMaxBits];
    for (int i = 0; i < wanted.count; i++) {
      double zero, one;
      if (sink.masks) {
        zero = sink.zero.total();
        one = sink.one.total();
      } else {
        fold(values, l.masks + wanted.bit[i] * l.stride, zero, one);
      }
      if constexpr (LogMap) {
        if (!(zero >= kSmallestSum && one >= kSmallestSum)) return exact(values, t, alpha, later);
        llr[i] = zero / one;
      } else {
        llr[i] = zero - one;
      }
    }
    store(t, llr);
  }

  // The logarithms of the ratios of the steps not done exactly: `per`
  // values a step, W at a time (lane by lane, the same for every W).
  void logs(double *llr, index per, const unsigned char *exactly) const {
    const index L = f.T * per;
    index i = 0;
    for (; i + W <= L; i += W) {
      vi<W> done;
      for (int j = 0; j < W; j++) done[j] = exactly[(i + j) / per] ? -1 : 0;
      const vd<W> x = ld<W>(llr + i);
      st<W>(llr + i, select<W>(done, x, math::logarithm<W>(x)));
    }
    for (; i < L; i++)
      if (!exactly[i / per]) llr[i] = math::logarithm<1>(vd<1>{llr[i]})[0];
  }

  void store(index t, const double *llr) const {
    for (int i = 0; i < wanted.count; i++) {
      const int j = wanted.bit[i];
      if (j < p.k)
        f.posterior[t * p.k + j] = llr[i];
      else
        f.coded_posterior[t * p.n + (j - p.k)] = llr[i];
    }
  }

  // The exact log-MAP LLRs of step t, one value at a time (the same code
  // for every W): the products of the branches out of each state into
  // `values`, then per bit and group the largest exponent e and the sum of
  // the products scaled by it.
  void exact(double *values, index t, const double *alpha, const double *later) const {
    using S1 = math::Scaled<1>;
    Metrics<1> m;
    m.set(p, f, t, tables());
    for (index at = 0; at < N; at++) {
      const index s = at % S, to = p.to[at];
      const S1 a{vd<1>{alpha[s]}, vd<1>{alpha[S + s]}}, b{vd<1>{later[to]}, vd<1>{later[S + to]}};
      const S1 v = a * (m.g(out, at) * b);
      values[at] = v.m[0];
      values[N + at] = v.e[0];
    }
    double llr[kMaxBits];
    for (int i = 0; i < wanted.count; i++) {
      const long long *masks = out.masks + wanted.bit[i] * out.stride;
      double top[2], sum[2];
      for (int b = 0; b < 2; b++) {
        auto in_group = [&](index at) { return (masks[at] != 0) == (b == 1); };
        top[b] = fold_positions<1, Largest>(
            N, [&](index at) { return vd<1>{in_group(at) ? values[N + at] : kImpossible}; });
        sum[b] = fold_positions<1, Sum>(N, [&](index at) {
          return in_group(at) ? math::times_pow2<1>(vd<1>{values[at]}, vd<1>{values[N + at] - top[b]}) : vd<1>{0.0};
        });
      }
      if (top[0] == kImpossible || top[1] == kImpossible) {
        llr[i] = top[0] - top[1];  // +-infinity, or NaN when no branch is possible
      } else {
        const double d = top[0] - top[1];
        llr[i] = d * math::kLn2Hi + (d * math::kLn2Lo + math::logarithm<1>(vd<1>{sum[0] / sum[1]})[0]);
      }
    }
    store(t, llr);
    exactly()[t] = 1;
  }

  // After the rows and the values, on a 64-byte boundary: the step
  // tables, then a byte a step.
  double *after_values() const { return f.work + ((f.T + 6) * R + 4 * N + 7) / 8 * 8; }
  StepTable *tables() const { return p.bits <= 3 ? reinterpret_cast<StepTable *>(after_values()) : nullptr; }
  unsigned char *exactly() const { return reinterpret_cast<unsigned char *>(after_values() + 24 * f.T); }

  // The recursion steps of step t, which make row t+1 (forward) or row t
  // (backward): the rows whose number is a multiple of kRenewal are shifted
  // and normalized.
  void step_forward(const Metrics<W> &m, index t, const double *a, double *next, const double *later,
                    Sink &values) const {
    if ((t + 1) % kRenewal == 0)
      forward<true>(m, a, next, later, values);
    else
      forward<false>(m, a, next, later, values);
  }
  void step_backward(const Metrics<W> &m, index t, const double *alpha, const double *later, double *earlier,
                     Sink &values) const {
    if (t % kRenewal == 0)
      backward<true>(m, alpha, later, earlier, values);
    else
      backward<false>(m, alpha, later, earlier, values);
  }

  void decode() const {
    const index T = f.T, M = T / 2;
    if (T == 0) return;
    // a_t in row t for t <= M, b_t in row t + 1 for t >= M; then the rows
    // the second halves roll through, and the values of their steps.
    auto row = [&](index r) { return f.work + std::size_t(r) * std::size_t(R); };
    auto alpha = [&](index t) { return row(t); };
    auto beta = [&](index t) { return row(t + 1); };
    double *rolling = row(T + 2), *ahead_values = row(T + 6), *back_values = ahead_values + 2 * N;
    // Impossible states: -infinity, or a probability 1 x 2^-infinity.
    auto start = [&](double *r, bool only_zero) {
      if (LogMap) {
        std::fill(r, r + S, 1.0);
        std::fill(r + S, r + 2 * S, only_zero ? kImpossible : 0.0);
        r[S] = 0.0;
      } else {
        std::fill(r, r + S, only_zero ? kImpossible : 0.0);
        r[0] = 0.0;
      }
    };
    start(alpha(0), true);
    start(beta(T), f.terminated);
    if (LogMap) std::fill(exactly(), exactly() + T, 0);

    StepTable *const tab = tables();
    if (tab) make_tables(p, f, LogMap, tab);
    Metrics<W> ahead, back;
    Sink none, ahead_sink, back_sink;
    ahead_sink.values = ahead_values;
    back_sink.values = back_values;
    if (wanted.count == 1) {
      ahead_sink.masks = into.masks + wanted.bit[0] * into.stride;
      back_sink.masks = out.masks + wanted.bit[0] * out.stride;
    }
    for (index i = 0; i < std::max(M, T - M); i++) {
      if (i < M) {
        ahead.set(p, f, i, tab);
        step_forward(ahead, i, alpha(i), alpha(i + 1), alpha(i), none);  // no values: `later` unread
      }
      if (const index t = T - 1 - i; t >= M) {
        back.set(p, f, t, tab);
        step_backward(back, t, beta(t + 1), beta(t + 1), beta(t), none);  // no values: `alpha` unread
      }
    }
    // Step t's LLRs come with the forward step from a_t, which meets the
    // kept b_t+1, or with the backward step from b_t+1, which meets the
    // kept a_t. a_T and b_0 are made and not used.
    const double *a = alpha(M), *b = beta(M);
    // The kept rows were written long ago: they are fetched a few steps
    // ahead.
    auto prefetch = [&](const double *r) {
      for (index k = 0; k < R; k += 8) __builtin_prefetch(r + k);
    };
    constexpr index kAhead = 8;
    for (index i = 0; i < std::max(T - M, M); i++) {
      if (M + 1 + i + kAhead <= T) prefetch(beta(M + 1 + i + kAhead));
      if (M - 1 - i - kAhead >= 0) prefetch(alpha(M - 1 - i - kAhead));
      if (const index t = M + i; t < T) {
        ahead.set(p, f, t, tab);
        double *next = rolling + (i % 2) * R;
        ahead_sink.start();
        step_forward(ahead, t, a, next, beta(t + 1), ahead_sink);
        finish(into, ahead_sink, t, a, beta(t + 1));
        a = next;
      }
      if (const index t = M - 1 - i; t >= 0) {
        back.set(p, f, t, tab);
        double *earlier = rolling + (2 + i % 2) * R;
        back_sink.start();
        step_backward(back, t, alpha(t), b, earlier, back_sink);
        finish(out, back_sink, t, alpha(t), b);
        b = earlier;
      }
    }
    if (LogMap) {
      if (f.posterior) logs(f.posterior, p.k, exactly());
      if (f.coded_posterior) logs(f.coded_posterior, p.n, exactly());
    }
  }
};

template <int W, bool LogMap> void decode(const Plan &p, const Frame &f) { Decoder<W, LogMap>(p, f).decode(); }

}  // namespace
}  // namespace zu::siso::kernels

// Defines SET_kernel of siso.hpp, named "SET": the decoders above at width
// W, compiled with the function attribute ATTR (a target attribute must be
// on the first declaration of a function, so the code lives in these
// private functions; `flatten` inlines everything they call, so all of it
// is compiled for the target).
#define ZU_SISO_KERNEL(SET, W, ATTR)                                                                  \
  namespace zu::siso {                                                                                \
  namespace {                                                                                         \
  ATTR void SET##_log_map(const Plan &p, const Frame &f) { kernels::decode<W, true>(p, f); }         \
  ATTR void SET##_max_log(const Plan &p, const Frame &f) { kernels::decode<W, false>(p, f); }        \
  }                                                                                                   \
  const Kernel SET##_kernel = {#SET, W, SET##_log_map, SET##_max_log};                                \
  }
