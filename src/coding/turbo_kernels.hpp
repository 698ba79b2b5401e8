// The turbo decoder's half-iteration, written once for any element type
// (double, float, int16) and any number W of frames side by side: lane l of
// every vector belongs to frame l, so each frame goes through exactly the
// operations of the one-frame (W = 1) kernel, in the same order, and every
// width gives the same bits. Each turbo_<set>.cpp compiles the kernels for
// its instruction set with ZU_TURBO_KERNEL below.
//
// The constituent trellis (turbo.hpp) has 8 states and two branches into
// each. The branch of input u and parity p has the metric [u = 0] A +
// [p = 0] B, with A = systematic + a-priori LLR and B = parity LLR: the log
// of the branch's probability up to a constant of the step (as in
// zu_siso_decode's relative form), with neither a halving nor a sign flip.
// The forward metrics of each step are kept; the backward pass then gives,
// step by step from the tail, the extrinsic LLR as the combination over the
// u = 0 branches of alpha + [p = 0] B + beta less the one over the u = 1
// branches: A is common to each side and drops out exactly, so the
// a-posteriori LLR is A plus that. Every step's metrics are shifted by
// their state-0 value (the LLRs are differences and do not change), which
// in 16 bits keeps them within +-(6 max |branch|) (zu/turbo.h's bounds).
#ifndef ZU_CODING_TURBO_KERNELS_HPP
#define ZU_CODING_TURBO_KERNELS_HPP

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "coding/turbo.hpp"

namespace zu::turbo::kernels {

template <class T, int W> struct simd {
  typedef T type __attribute__((vector_size(sizeof(T) * W)));
};
template <class T, int W> using vt = typename simd<T, W>::type;

template <class V, class T> inline V ld(const T *p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V, class T> inline void st(T *p, V v) { std::memcpy(p, &v, sizeof v); }
// Every lane x (x - 0 keeps the sign of a zero, as x + 0 would not).
template <class V, class T> inline V splat(T x) { return x - V{}; }
template <class V> inline V vmax(V a, V b) { return a > b ? a : b; }
template <class V> inline V vmin(V a, V b) { return a < b ? a : b; }

// A metric no path reaches: finite, so that shifts and sums stay numbers,
// and far enough below every real metric to lose every comparison.
template <class T> constexpr T impossible() {
  if constexpr (std::is_same_v<T, std::int16_t>) return T(int16_impossible);
  else if constexpr (std::is_same_v<T, float>) return T(-1e30f);
  else return T(-1e300);
}

struct Max_log {
  template <class V> static V combine(V a, V b) { return vmax(a, b); }
};

// max*(a, b) = max(a, b) + ln(1 + e^-|a - b|), lane by lane with the
// library's own log1p and exp, so that every width calls them on the same
// numbers.
struct Log_map {
  template <class V> static V combine(V a, V b) {
    V r;
#pragma GCC unroll 64
    for (unsigned i = 0; i < sizeof a / sizeof a[0]; i++) {
      const auto x = a[i], y = b[i];
      const auto m = x > y ? x : y, d = x > y ? x - y : y - x;
      r[i] = m + std::log1p(std::exp(-d));
    }
    return r;
  }
};

// The two branches into each state: from[s'][i] and the input on it.
struct Into {
  int from[states][2], input[states][2];
  constexpr Into() : from{}, input{} {
    int n[states] = {};
#pragma GCC unroll 64
    for (int s = 0; s < states; s++)
#pragma GCC unroll 64
      for (int u = 0; u < 2; u++) {
        const int to = next_state(s, u);
        from[to][n[to]] = s;
        input[to][n[to]] = u;
        n[to]++;
      }
  }
};
constexpr Into into{};

template <class T, int W, class C, int block> struct Half_kernel {
  using V = vt<T, W>;
  static constexpr int ahead = 12;

  // Metrics of the four branch kinds: g[2u + p] = [u = 0] A + [p = 0] B.
  struct Branches {
    V g[4];
    Branches(V A, V B) : g{A + B, A, B, V{}} {}
    V of(int s, int u) const { return g[2 * u + parity_bit(s, u)]; }
  };

  static void shift(V *m) {
    const V z = m[0];
#pragma GCC unroll 64
    for (int s = 0; s < states; s++) m[s] = m[s] - z;
  }

  static void forward(V *a, const Branches &b) {
    V n[states];
#pragma GCC unroll 64
    for (int to = 0; to < states; to++) {
      const int s0 = into.from[to][0], s1 = into.from[to][1];
      n[to] = C::combine(a[s0] + b.of(s0, into.input[to][0]), a[s1] + b.of(s1, into.input[to][1]));
    }
#pragma GCC unroll 64
    for (int s = 0; s < states; s++) a[s] = n[s];
    shift(a);
  }

  static void backward(V *be, const Branches &b) {
    V n[states];
#pragma GCC unroll 64
    for (int s = 0; s < states; s++)
      n[s] = C::combine(b.of(s, 0) + be[next_state(s, 0)], b.of(s, 1) + be[next_state(s, 1)]);
#pragma GCC unroll 64
    for (int s = 0; s < states; s++) be[s] = n[s];
    shift(be);
  }

  static V scaled(V e, double scale) {
    if constexpr (std::is_same_v<T, std::int16_t>) {
      e = vmin(vmax(e, splat<V>(T(-int16_extrinsic_in_max))), splat<V>(T(int16_extrinsic_in_max)));
      e = (e * splat<V>(T(scale)) + splat<V>(T(int16_scale_one / 2))) >> 4;
      return vmin(vmax(e, splat<V>(T(-int16_extrinsic_max))), splat<V>(T(int16_extrinsic_max)));
    } else {
      return e * splat<V>(T(scale));
    }
  }

  static void run_blocks(const Half<T> &h) {
    // The arrays in locals: the stores below are of bytes as far as the
    // compiler knows, and would otherwise make it reload h at every step.
    const int K = h.K;
    const T *const sys = h.sys, *const par = h.par, *const tail = h.tail, *const apriori = h.apriori;
    const std::int32_t *const perm = h.perm;
    T *const extrinsic = h.extrinsic, *const posterior = h.posterior, *const alpha = h.alpha;
    const double scale = h.scale;
    const bool track = h.changed != nullptr;
    const V nothing = splat<V>(impossible<T>()), zero = splat<V>(T(0));
    auto row = [&](int t) { return std::size_t(perm ? perm[t] : t) * W; };
    // The interleaved rows come in no order a prefetcher can follow: ask
    // for them a few steps ahead.
    auto fetch = [&](int t) {
      if (perm && t >= 0 && t < K) {
        const std::size_t r = std::size_t(perm[t]) * W;
        __builtin_prefetch(sys + r);
        __builtin_prefetch(apriori + r);
        __builtin_prefetch(posterior + r, 1);
        __builtin_prefetch(extrinsic + r, 1);
      }
    };

    auto branches = [&](int t) {
      const std::size_t r = row(t);
      return Branches(ld<V>(sys + r) + ld<V>(apriori + r), ld<V>(par + std::size_t(t) * W));
    };
    // The forward pass keeps the metrics of the first step of every block
    // only; the backward pass recomputes a block's (the same operations on
    // the same numbers: the same bits) just before it needs them. One more
    // forward recursion, for work rows that stay in the cache at any K; a
    // block of 1 keeps every step's and recomputes nothing.
    V a[states];
#pragma GCC unroll 64
    for (int s = 0; s < states; s++) a[s] = s == 0 ? zero : nothing;
    for (int t = 0; t < K; t++) {
      fetch(t + ahead);
      if (t % block == 0) {
#pragma GCC unroll 64
        for (int s = 0; s < states; s++) st(alpha + (std::size_t(t / block) * states + s) * W, a[s]);
      }
      forward(a, branches(t));
    }

    V be[states];
#pragma GCC unroll 64
    for (int s = 0; s < states; s++) be[s] = s == 0 ? zero : nothing;
#pragma GCC unroll 64
    for (int j = 2; j >= 0; j--)
      backward(be, Branches(ld<V>(tail + std::size_t(2 * j) * W), ld<V>(tail + std::size_t(2 * j + 1) * W)));

    auto changed = zero < zero;
    V local[block][states];
    for (int t0 = (K - 1) / block * block; t0 >= 0; t0 -= block) {
      const int t1 = std::min(K, t0 + block);
#pragma GCC unroll 64
      for (int s = 0; s < states; s++) a[s] = ld<V>(alpha + (std::size_t(t0 / block) * states + s) * W);
      for (int t = t0; t < t1; t++) {
#pragma GCC unroll 64
        for (int s = 0; s < states; s++) local[t - t0][s] = a[s];
        if (t + 1 < t1) forward(a, branches(t));
      }
    for (int t = t1 - 1; t >= t0; t--) {
      fetch(t - ahead);
      const std::size_t r = row(t);
      const V A = ld<V>(sys + r) + ld<V>(apriori + r), B = ld<V>(par + std::size_t(t) * W);
      // Per input, the branches with parity 0 gain B: their best is taken
      // apart, so that B is added once.
      V m[2];
#pragma GCC unroll 64
      for (int u = 0; u < 2; u++) {
        V best[2];
        bool any[2] = {false, false};
#pragma GCC unroll 64
        for (int s = 0; s < states; s++) {
          const int p = parity_bit(s, u);
          const V x = local[t - t0][s] + be[next_state(s, u)];
          best[p] = any[p] ? C::combine(best[p], x) : x;
          any[p] = true;
        }
        m[u] = C::combine(best[0] + B, best[1]);
      }
      const V e = m[0] - m[1], post = A + e;
      if (track) changed |= (post < zero) != (ld<V>(posterior + r) < zero);
      st(posterior + r, post);
      st(extrinsic + r, scaled(e, scale));
      backward(be, Branches(A, B));
    }
    }
    if (track)
      for (int l = 0; l < W; l++) h.changed[l] = changed[l] != 0;
  }
};

template <class T, int W, class C> void run(const Half<T> &h) {
  if (alpha_block_of<T>(h.K) == 1) Half_kernel<T, W, C, 1>::run_blocks(h);
  else Half_kernel<T, W, C, alpha_block>::run_blocks(h);
}

}  // namespace zu::turbo::kernels

#define ZU_TURBO_KERNEL(SET, WF, WI, ATTR, ATTR16)                                                      \
  namespace zu::turbo {                                                                                 \
  namespace {                                                                                           \
  ATTR void SET##_float_max_log(const Half<float> &h) {                                                 \
    kernels::run<float, WF, kernels::Max_log>(h);                                          \
  }                                                                                                     \
  ATTR void SET##_float_log_map(const Half<float> &h) {                                                 \
    kernels::run<float, WF, kernels::Log_map>(h);                                          \
  }                                                                                                     \
  ATTR16 void SET##_int16_max_log(const Half<std::int16_t> &h) {                                        \
    kernels::run<std::int16_t, WI, kernels::Max_log>(h);                                   \
  }                                                                                                     \
  }                                                                                                     \
  const Kernel SET##_kernel = {#SET, WF, WI, SET##_float_max_log, SET##_float_log_map, SET##_int16_max_log}; \
  }

#endif  // ZU_CODING_TURBO_KERNELS_HPP
