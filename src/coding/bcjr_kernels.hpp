// The forward-backward kernels, written once for any vector width W
// (doubles per register: 2, 4 or 8); each bcjr_<set>.cpp compiles them for
// its instruction set with ZU_BCJR_KERNEL below. They serve trellises whose
// states all have the same number of branches in and out: W states per
// vector, each lane making the scalar kernel's products and sums in the
// same order (no fused multiply-add, nothing reassociated), so every width
// gives the scalar kernel's bits.
//
// The vectors are the compiler's generic ones, with the lifting kernels'
// loads, stores and shuffles: element-wise IEEE operations on them round as
// the scalar ones do, and the instruction set is that of the function they
// are inlined into.
#pragma once

#include <cstring>

#include "coding/bcjr_plan.hpp"
#include "transform/lifting_kernels.hpp"

namespace zu::trellis::bcjr::kernels {

using lifting::kernels::ops::deinterleave;
using lifting::kernels::ops::ld;
using lifting::kernels::ops::splat;
using lifting::kernels::ops::st;
using lifting::kernels::ops::vd;

template <int W> struct masks {
  typedef long long type __attribute__((vector_size(8 * W)));
};
template <int W> using vm = typename masks<W>::type;

template <int W> inline vm<W> ld_mask(const long long *p) {
  vm<W> v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// v[at[0]], .. v[at[W-1]]: predecessors, successors or label metrics.
template <int W, class Index> inline vd<W> gather(const Index *at, const double *v) {
  vd<W> r;
#pragma GCC unroll 8
  for (int k = 0; k < W; k++) r[k] = v[at[k]];
  return r;
}

// v[at[0]], .. v[at[W-1]] for at[k] < W, within a register.
template <int W> [[gnu::always_inline]] inline vd<W> permute(vd<W> v, vm<W> at) {
#if defined(__clang__)
  vd<W> r;
  for (int k = 0; k < W; k++) r[k] = v[at[k]];
  return r;
#else
  return __builtin_shuffle(v, at);
#endif
}

// The label metrics of a step as the kernels read them: with eight lanes
// and at most eight labels, all in one register, each vector of them then
// a permutation of it instead of a gather.
template <int W> struct Metrics {
  Metrics(const Plan &p, const double *m) : m(m), small(W == 8 && p.sh.L <= 8), all(ld<W>(m)) {}
  const double *m;
  bool small;
  vd<W> all;  // m[0] .. m[W-1] (m holds terms_length >= 8 of them)
};

// The metric x weight factors of W branches.
template <int W> [[gnu::always_inline]] inline vd<W> factors(const long long *label, const double *weight, const Metrics<W> &m) {
  if constexpr (W == 8)
    if (m.small) return permute<W>(m.all, ld_mask<W>(label)) * ld<W>(weight);
  return gather<W>(label, m.m) * ld<W>(weight);
}

template <int W> void divide(double *p, idx_t S, double sum) {
  const vd<W> by = splat<W>(sum);
  idx_t s = 0;
  for (; s + W <= S; s += W) st<W>(p + s, ld<W>(p + s) / by);
  for (; s < S; s++) p[s] /= sum;
}

template <int W> void forward(const Plan &p, const double *m, const double *before, double *now) {
  const idx_t S = p.sh.S, d = p.into.regular;
  const Metrics<W> mv(p, m);
  idx_t to = 0;
  for (; to + W <= S; to += W) {
    vd<W> sum = {};
    for (idx_t q = 0; q < d; q++) {
      const std::size_t at = std::size_t(q) * std::size_t(S) + std::size_t(to);
      sum += gather<W>(p.into_from.get() + at, before) *
             factors<W>(p.into_label.get() + at, p.into_weight.get() + at, mv);
    }
    st<W>(now + to, sum);
  }
  forward_scalar(p, m, before, now, to, S);
}

template <int W>
void backward(const Plan &p, const double *m, const double *before, const double *later, double *earlier,
              double *products) {
  const idx_t S = p.sh.S, d = p.out.regular;
  const Metrics<W> mv(p, m);
  idx_t s = 0;
  for (; s + W <= S; s += W) {
    const vd<W> a = products ? ld<W>(before + s) : vd<W>{};
    vd<W> sum = {};
    for (idx_t q = 0; q < d; q++) {
      const std::size_t at = std::size_t(q) * std::size_t(S) + std::size_t(s);
      const vd<W> mw = factors<W>(p.out_label.get() + at, p.out_weight.get() + at, mv);
      const vd<W> b = gather<W>(p.out_to.get() + at, later);
      sum += b * mw;
      if (products) st<W>(products + at, a * b * mw);
    }
    st<W>(earlier + s, sum);
  }
  backward_scalar(p, m, before, later, earlier, products, s, S);
}

// Shift registers, W states at a time with no gather of states. Forward:
// states a .. a+W-1 and a+S/2 .. a+S/2+W-1 from the even and the odd
// states among 2a .. 2a+2W-1. Backward: states s .. s+W-1 from s/2 ..
// s/2+W/2-1 (low) and the same plus S/2 (high), each taken twice. Each
// state has two terms, added to 0 in the defining order of their branches,
// lane by lane: `second_first` is all ones in the lanes where b comes first.
template <int W> inline vd<W> in_order(vd<W> a, vd<W> b, vm<W> second_first) {
  const vm<W> x = (vm<W>)a, y = (vm<W>)b;
  const vd<W> first = (vd<W>)((x & ~second_first) | (y & second_first));
  const vd<W> second = (vd<W>)((y & ~second_first) | (x & second_first));
  return (vd<W>{} + first) + second;
}

// Each of the first (half 0) or the last (half 1) W/2 elements twice.
template <int W> inline vd<W> twice(vd<W> v, int half) {
  if constexpr (W == 2) {
    return half ? __builtin_shufflevector(v, v, 1, 1) : __builtin_shufflevector(v, v, 0, 0);
  } else if constexpr (W == 4) {
    return half ? __builtin_shufflevector(v, v, 2, 2, 3, 3) : __builtin_shufflevector(v, v, 0, 0, 1, 1);
  } else {
    return half ? __builtin_shufflevector(v, v, 4, 4, 5, 5, 6, 6, 7, 7)
                : __builtin_shufflevector(v, v, 0, 0, 1, 1, 2, 2, 3, 3);
  }
}

template <int W> void forward_shift(const Plan &p, const double *m, const double *before, double *now) {
  const idx_t S = p.sh.S, h = S / 2;
  const long long *even_label = p.shift_label.get(), *odd_label = even_label + S;
  const Metrics<W> mv(p, m);
  const double *even_weight = p.shift_weight.get(), *odd_weight = even_weight + S;
  const long long *odd_first = p.shift_first.get();
  for (idx_t a = 0; a < h; a += W) {
    vd<W> even, odd;
    deinterleave<W>(ld<W>(before + 2 * a), ld<W>(before + 2 * a + W), even, odd);
    for (const idx_t to : {a, a + h}) {
      const vd<W> from_even = even * factors<W>(even_label + to, even_weight + to, mv);
      const vd<W> from_odd = odd * factors<W>(odd_label + to, odd_weight + to, mv);
      st<W>(now + to, in_order<W>(from_even, from_odd, ld_mask<W>(odd_first + to)));
    }
  }
}

template <int W>
void backward_shift(const Plan &p, const double *m, const double *before, const double *later, double *earlier,
                    double *products) {
  const idx_t S = p.sh.S, h = S / 2;
  const long long *low_label = p.shift_label.get() + 2 * S, *high_label = low_label + S;
  const Metrics<W> mv(p, m);
  const double *low_weight = p.shift_weight.get() + 2 * S, *high_weight = low_weight + S;
  const long long *high_first = p.shift_first.get() + S;
  // States s2 .. s2+2W-1 lead to s2/2 .. s2/2+W-1 and the same plus S/2:
  // one whole vector of each.
  for (idx_t s2 = 0; s2 < S; s2 += 2 * W) {
    const vd<W> lows = ld<W>(later + s2 / 2), highs = ld<W>(later + h + s2 / 2);
    for (int half = 0; half < 2; half++) {
      const idx_t s = s2 + W * half;
      const vd<W> low = twice<W>(lows, half), high = twice<W>(highs, half);
      const vd<W> mw_low = factors<W>(low_label + s, low_weight + s, mv);
      const vd<W> mw_high = factors<W>(high_label + s, high_weight + s, mv);
      st<W>(earlier + s, in_order<W>(low * mw_low, high * mw_high, ld_mask<W>(high_first + s)));
      if (!products) continue;
      const vd<W> a = ld<W>(before + s);
      st<W>(products + s, a * low * mw_low);
      st<W>(products + S + s, a * high * mw_high);
    }
  }
}

}  // namespace zu::trellis::bcjr::kernels

// The kernel of one instruction set: `attr` gives the functions its target
// (and flattens the generic code into them).
#define ZU_BCJR_KERNEL(set, W, attr)                                                                              \
  namespace zu::trellis::bcjr {                                                                                   \
  namespace {                                                                                                     \
  attr void divide_##set(double *p, idx_t S, double sum) { kernels::divide<W>(p, S, sum); }                       \
  attr void forward_##set(const Plan &p, const double *m, const double *before, double *now) {                    \
    kernels::forward<W>(p, m, before, now);                                                                       \
  }                                                                                                               \
  attr void backward_##set(const Plan &p, const double *m, const double *before, const double *later,             \
                           double *earlier, double *products) {                                                   \
    kernels::backward<W>(p, m, before, later, earlier, products);                                                 \
  }                                                                                                               \
  attr void forward_shift_##set(const Plan &p, const double *m, const double *before, double *now) {              \
    kernels::forward_shift<W>(p, m, before, now);                                                                 \
  }                                                                                                               \
  attr void backward_shift_##set(const Plan &p, const double *m, const double *before, const double *later,       \
                                 double *earlier, double *products) {                                             \
    kernels::backward_shift<W>(p, m, before, later, earlier, products);                                           \
  }                                                                                                               \
  }                                                                                                               \
  const Kernel set##_kernel = {#set,          W,                     divide_##set, forward_##set, backward_##set, \
                               forward_shift_##set, backward_shift_##set};                                        \
  }
