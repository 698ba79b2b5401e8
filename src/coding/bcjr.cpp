// The forward-backward (BCJR) decoders, plain and with side information.
//
// Every sum runs over the branches labels first, then states, each in
// increasing order (bcjr_plan.hpp lists them so), and every product keeps
// the order alpha x (metric x weight) (forward), beta x (metric x weight)
// (backward) and alpha x beta x (metric x weight) (a-posteriori). The
// backward pass feeds the a-posteriori sums as it goes, step t needing only
// alpha[t-1] and beta[t]: the forward probabilities are kept for every
// step, the backward ones for two.
#include <algorithm>

#include "coding/bcjr_plan.hpp"
#include "zu/mat_arith.h"
#include "zu/vec_stats.h"

namespace zu::trellis {
namespace {

using bcjr::Plan;

// Divides a row of S probabilities by its plain sum, unless the sum is 0.
// The sum is one chain of additions in state order; the divisions are
// independent, eight per instruction where the plan allows.
void normalize(const Plan &plan, double *p, idx_t S) {
  double sum = 0.0;
  for (idx_t s = 0; s < S; s++) sum += p[s];
  if (sum == 0.0) return;
  if (plan.wide) return bcjr::divide_avx512(p, S, sum);
  for (idx_t s = 0; s < S; s++) p[s] /= sum;
}

// The a-posteriori sum of every label: its products in state order. When
// every label has as many branches, the labels' chains of additions are
// interleaved, a few at a time, so that they run side by side.
void label_sums(const Plan &plan, const double *products, double *sums) {
  const idx_t L = plan.sh.L, *first = plan.label_first.get();
  const int *at = plan.product_at.get();
  const idx_t each = L > 0 ? first[1] - first[0] : 0;
  bool even = true;
  for (idx_t l = 0; l < L; l++) even = even && first[l + 1] - first[l] == each;
  if (!even) {
    for (idx_t l = 0; l < L; l++) {
      double sum = 0.0;
      for (idx_t i = first[l]; i < first[l + 1]; i++) sum += products[at[i]];
      sums[l] = sum;
    }
    return;
  }
  constexpr idx_t kSide = 8;
  for (idx_t l0 = 0; l0 < L; l0 += kSide) {
    const idx_t n = std::min(kSide, L - l0);
    double sum[kSide] = {};
    for (idx_t i = 0; i < each; i++)
      for (idx_t k = 0; k < n; k++) sum[k] += products[at[first[l0 + k] + i]];
    for (idx_t k = 0; k < n; k++) sums[l0 + k] = sum[k];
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

template <class Weighting>
mat decode(const char *name, mat metrics, imat trellis, mat weights, vec initial, Weighting weighting) {
  const Shape sh = shape_of(metrics, trellis);
  if (!usable(name, metrics, trellis, sh)) return no_probabilities(sh);
  Plan plan;
  if (!bcjr::make_plan(trellis, weights, sh, cpu::level(), plan)) return nullptr;
  const std::size_t S = std::size_t(sh.S), L = std::size_t(sh.L);
  const std::size_t branches = std::size_t(plan.label_first[sh.L]);
  Block<double> alpha = block<double>((std::size_t(sh.T) + 1) * S);
  Block<double> work = block<double>(2 * S + branches + std::size_t(plan.terms_length) + L);
  mat app = mat_new<double>(sh.L, sh.T);
  if (!alpha || !work || !app) {
    mat_delete(app);
    return nullptr;
  }
  double *later = work.get(), *earlier = later + S, *products = earlier + S, *m = products + branches,
         *sums = m + plan.terms_length;
  std::fill(m, m + plan.terms_length, 0.0);
  auto metrics_of_step = [&](idx_t t) {
    for (std::size_t l = 0; l < L; l++) m[l] = metrics[l][t];
  };

  std::copy(initial, initial + S, alpha.get());
  for (idx_t t = 1; t <= sh.T; t++) {
    const double *before = alpha.get() + std::size_t(t - 1) * S;
    double *now = alpha.get() + std::size_t(t) * S;
    metrics_of_step(t - 1);
    if (plan.wide)
      bcjr::forward_avx512(plan, m, before, now);
    else
      bcjr::forward_scalar(plan, m, before, now, 0, sh.S);
    weighting.forward(now, sh.S, t);
    normalize(plan, now, sh.S);
  }

  // beta[t] lives in later; beta[t-1] is built in earlier, then they swap.
  if (sh.T > 0) weighting.last_backward(later, sh.S);
  for (idx_t t = sh.T; t >= 1; t--) {
    const double *before = alpha.get() + std::size_t(t - 1) * S;
    metrics_of_step(t - 1);
    if (plan.wide)
      bcjr::backward_avx512(plan, m, before, later, earlier, products);
    else
      bcjr::backward_scalar(plan, m, before, later, earlier, products, 0, sh.S);
    label_sums(plan, products, sums);
    for (idx_t l = 0; l < sh.L; l++) app[l][t - 1] = sums[l];
    if (t == 1) break;
    weighting.backward(earlier, sh.S, t - 1);
    normalize(plan, earlier, sh.S);
    std::swap(earlier, later);
  }

  vec totals = mat_cols_sum(app);
  if (!totals) {
    mat_delete(app);
    return nullptr;
  }
  for (idx_t t = 0; t < sh.T; t++) mat_col_div_by(app, t, totals[t]);
  vec_free(totals);
  return app;
}

}  // namespace
}  // namespace zu::trellis

extern "C" {

mat bcjr(mat metrics, imat trellis, mat weights, vec initial, vec final) {
  return zu::trellis::decode("bcjr", metrics, trellis, weights, initial, zu::trellis::FinalWeights{final});
}

mat bcjr_side(mat metrics, imat trellis, mat weights, vec initial, ivec positions, mat side) {
  const idx_t T = zu::width(zu::untyped(metrics));
  return zu::trellis::decode("bcjr_side", metrics, trellis, weights, initial,
                             zu::trellis::SideRows{positions, side, T});
}

}  // extern "C"
