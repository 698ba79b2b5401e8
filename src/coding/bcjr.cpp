// The forward-backward (BCJR) decoders, plain and with side information.
//
// Every sum runs over the branches labels first, then states, each in
// increasing order (bcjr_plan.hpp lists them so), and every product keeps
// the order alpha x (metric x weight) (forward), beta x (metric x weight)
// (backward) and alpha x beta x (metric x weight) (a-posteriori).
//
// The forward and the backward recursions are each one long chain: a step
// needs the previous one normalised, and a normalisation is a sum in state
// order. The two chains do not depend on each other, so they run side by
// side, meeting in the middle: the first half of the forward steps together
// with the last half of the backward ones, each kept (T + 2 rows in all);
// then the forward recursion goes on through the second half while the
// backward one goes on through the first, and each step's a-posteriori sums
// come from the alpha it has and the beta that was kept, or the other way
// round. Every value is computed as in one pass after the other.
#include <algorithm>

#include "coding/bcjr_plan.hpp"

namespace zu::trellis {
namespace {

using bcjr::Plan;

// Divides a row of S probabilities by its sum, unless the sum is 0: the
// divisions are independent, a vector of them per instruction where the
// plan's kernels allow.
void divide(const Plan &plan, double *p, idx_t S, double sum) {
  if (sum == 0.0) return;
  plan.kernel->divide(p, S, sum);
}

// A row over its plain sum, one chain of additions in state order.
void normalize(const Plan &plan, double *p, idx_t S) {
  double sum = 0.0;
  for (idx_t s = 0; s < S; s++) sum += p[s];
  divide(plan, p, S, sum);
}

// The a-posteriori sums of N labels from `l0` on, each of `each` products,
// their chains of additions interleaved in registers.
template <int N>
void interleaved_sums(const idx_t *first, const int *at, const double *products, idx_t l0, idx_t each, double *sums) {
  double sum[N] = {};
  for (idx_t i = 0; i < each; i++)
#pragma GCC unroll 8
    for (int k = 0; k < N; k++) sum[k] += products[at[first[l0 + k] + i]];
#pragma GCC unroll 8
  for (int k = 0; k < N; k++) sums[l0 + k] = sum[k];
}

// The a-posteriori sum of every label: its products in state order. When
// every label has as many branches, the labels' chains of additions are
// interleaved, up to eight at a time, so that they run side by side.
void label_sums(const Plan &plan, const double *products, double *sums) {
  const idx_t L = plan.sh.L, *first = plan.label_first.get();
  const int *at = plan.product_at.get();
  const idx_t each = L > 0 ? first[1] - first[0] : 0;
  bool even = true;
  for (idx_t l = 0; l < L; l++) even = even && first[l + 1] - first[l] == each;
  idx_t l0 = 0;
  if (even) {
    for (; l0 + 8 <= L; l0 += 8) interleaved_sums<8>(first, at, products, l0, each, sums);
    for (; l0 + 4 <= L; l0 += 4) interleaved_sums<4>(first, at, products, l0, each, sums);
    for (; l0 + 2 <= L; l0 += 2) interleaved_sums<2>(first, at, products, l0, each, sums);
  }
  for (; l0 < L; l0++) {
    double sum = 0.0;
    for (idx_t i = first[l0]; i < first[l0 + 1]; i++) sum += products[at[i]];
    sums[l0] = sum;
  }
}

void multiply(double *p, const double *by, idx_t S) {
  for (idx_t s = 0; s < S; s++) p[s] *= by[s];
}

// Final weights, or side rows: what multiplies the state probabilities at a
// given step, applied where the plain and the side forms differ.
struct FinalWeights {
  void last_backward(double *beta, idx_t S) { std::copy(final, final + S, beta); }
  void forward(double *, idx_t, idx_t) {}
  void backward(double *, idx_t, idx_t) {}
  vec final;
};

struct SideRows {
  // beta[T] = 1/S, times every row at position T, taken from the back.
  void last_backward(double *beta, idx_t S) {
    std::fill(beta, beta + S, 1.0 / double(S));
    backward(beta, S, T);
  }
  void forward(double *alpha, idx_t S, idx_t t) {
    for (; ahead < length(positions) && positions[ahead] == t; ahead++) multiply(alpha, side[ahead], S);
  }
  void backward(double *beta, idx_t S, idx_t t) {
    for (; behind >= 0 && positions[behind] == t; behind--) multiply(beta, side[behind], S);
  }
  ivec positions;
  mat side;
  idx_t T;
  idx_t ahead = 0;
  idx_t behind = length(positions) - 1;
};

// The kernels of a plan.
void forward(const Plan &plan, const double *m, const double *before, double *now) {
  if (plan.shift) return plan.kernel->forward_shift(plan, m, before, now);
  plan.kernel->forward(plan, m, before, now);
}

void backward(const Plan &plan, const double *m, const double *before, const double *later, double *earlier,
              double *products) {
  if (plan.shift) return plan.kernel->backward_shift(plan, m, before, later, earlier, products);
  plan.kernel->backward(plan, m, before, later, earlier, products);
}

// Normalises one row or two (either may be null), the two sums' chains of
// additions side by side.
void normalize_pair(const Plan &plan, double *p, double *q, idx_t S) {
  if (!p || !q) {
    if (p || q) normalize(plan, p ? p : q, S);
    return;
  }
  double sp = 0.0, sq = 0.0;
  for (idx_t s = 0; s < S; s++) {
    sp += p[s];
    sq += q[s];
  }
  divide(plan, p, S, sp);
  divide(plan, q, S, sq);
}

template <class Weighting>
mat decode(const char *name, mat metrics, imat trellis, const Inputs &inputs, Weighting weighting) {
  const Shape sh = shape_of(metrics, trellis);
  if (!usable(name, metrics, trellis, inputs, sh)) return no_probabilities(sh);
  const mat weights = inputs.weights;
  const vec initial = inputs.initial;
  Plan plan;
  if (!bcjr::make_plan(trellis, weights, sh, cpu::level(), plan)) return nullptr;
  const std::size_t S = std::size_t(sh.S), L = std::size_t(sh.L), width = std::size_t(plan.terms_length);
  const std::size_t branches = std::size_t(plan.label_first[sh.L]);
  const idx_t T = sh.T, M = (T + 1) / 2;
  // alpha[t] in row t for t <= M, beta[t] in row t + 1 for t >= M.
  Block<double> rows = block<double>((std::size_t(T) + 2) * S);
  Block<double> work = block<double>(5 * S + 2 * (branches + width + L));
  mat app = mat_new<double>(sh.L, sh.T);
  if (!rows || !work || !app) {
    mat_delete(app);
    return nullptr;
  }
  auto alpha = [&](idx_t t) { return rows.get() + std::size_t(t) * S; };
  auto beta = [&](idx_t t) { return rows.get() + std::size_t(t + 1) * S; };
  // Each direction's own metrics of a step, products and label sums.
  struct Side {
    double *m, *products, *sums;
  };
  double *rolling = work.get(), *spare = rolling + 4 * S, *rest = spare + S;
  Side ahead{rest, rest + width, rest + width + branches}, back{ahead.sums + L, ahead.sums + L + width,
                                                               ahead.sums + L + width + branches};
  std::fill(ahead.m, ahead.m + width, 0.0);
  std::fill(back.m, back.m + width, 0.0);
  auto metrics_of_step = [&](Side &side, idx_t t) {
    for (std::size_t l = 0; l < L; l++) side.m[l] = metrics[l][t];
  };
  // Step t's column: each label's sum over the column's sum (the column
  // sum in label order, as the sums of a matrix's columns are made).
  auto posteriors = [&](Side &side, idx_t t) {
    label_sums(plan, side.products, side.sums);
    double total = 0.0;
    for (idx_t l = 0; l < sh.L; l++) total += side.sums[l];
    for (idx_t l = 0; l < sh.L; l++) app[l][t - 1] = side.sums[l] / total;
  };

  std::copy(initial, initial + S, alpha(0));
  if (T > 0) weighting.last_backward(beta(T), sh.S);
  // First halves: alpha[1 .. M] and beta[T-1 .. M], kept.
  for (idx_t i = 0; i < std::max(M, T - M); i++) {
    double *a = nullptr, *b = nullptr;
    if (const idx_t t = i + 1; t <= M) {
      metrics_of_step(ahead, t - 1);
      forward(plan, ahead.m, alpha(t - 1), alpha(t));
      weighting.forward(a = alpha(t), sh.S, t);
    }
    if (const idx_t t = T - i; t >= M + 1) {
      metrics_of_step(back, t - 1);
      backward(plan, back.m, nullptr, beta(t), beta(t - 1), nullptr);
      weighting.backward(b = beta(t - 1), sh.S, t - 1);
    }
    normalize_pair(plan, a, b, sh.S);
  }
  // Second halves: the a-posteriori sums of steps M+1 .. T from the alpha
  // being made and the beta kept, and of steps M .. 1 from the beta being
  // made and the alpha kept. alpha[T] is never used, so it is not made.
  double *before = alpha(M), *later = beta(M);
  // The kept rows were written long ago: fetch them a few steps ahead.
  auto prefetch = [&](const double *row) {
    for (std::size_t k = 0; k < S; k += 8) __builtin_prefetch(row + k);
  };
  constexpr idx_t kAhead = 8;
  for (idx_t i = 0; i < std::max(T - M, M); i++) {
    double *a = nullptr, *b = nullptr;
    if (M + 1 + i + kAhead <= T) prefetch(beta(M + 1 + i + kAhead));
    if (M - i - kAhead >= 1) prefetch(alpha(M - i - kAhead - 1));
    if (const idx_t t = M + 1 + i; t <= T) {
      metrics_of_step(ahead, t - 1);
      backward(plan, ahead.m, before, beta(t), spare, ahead.products);
      posteriors(ahead, t);
      if (t < T) {
        a = rolling + (i % 2) * S;
        forward(plan, ahead.m, before, a);
        weighting.forward(a, sh.S, t);
      }
    }
    if (const idx_t t = M - i; t >= 1) {
      metrics_of_step(back, t - 1);
      double *earlier = rolling + (2 + i % 2) * S;
      backward(plan, back.m, alpha(t - 1), later, earlier, back.products);
      posteriors(back, t);
      if (t > 1) weighting.backward(b = earlier, sh.S, t - 1);
      later = earlier;
    }
    normalize_pair(plan, a, b, sh.S);
    if (a) before = a;
  }

  return app;
}

}  // namespace
}  // namespace zu::trellis

extern "C" {

mat bcjr(mat metrics, imat trellis, mat weights, vec initial, vec final) {
  return zu::trellis::decode("bcjr", metrics, trellis, {weights, initial, final, nullptr, nullptr},
                             zu::trellis::FinalWeights{final});
}

mat bcjr_side(mat metrics, imat trellis, mat weights, vec initial, ivec positions, mat side) {
  const idx_t T = zu::width(zu::untyped(metrics));
  return zu::trellis::decode("bcjr_side", metrics, trellis, {weights, initial, nullptr, positions, side},
                             zu::trellis::SideRows{positions, side, T});
}

}  // extern "C"
