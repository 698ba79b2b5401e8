// The forward-backward (BCJR) decoders, plain and with side information.
//
// Every sum runs over the branches labels first, then states, each in
// increasing order, and every product keeps the order
// alpha x (metric x weight) (forward), beta x (metric x weight) (backward)
// and alpha x beta x (metric x weight) (a-posteriori). The backward pass
// feeds the a-posteriori sums as it goes, step t needing only alpha[t-1] and
// beta[t]: the forward probabilities are kept for every step, the backward
// ones for two.
#include <algorithm>

#include "coding/trellis.hpp"
#include "zu/mat_arith.h"
#include "zu/vec_stats.h"

namespace zu::trellis {
namespace {

// Divides a row of S probabilities by its plain sum, unless the sum is 0.
void normalize(double *p, idx_t S) {
  double sum = 0.0;
  for (idx_t s = 0; s < S; s++) sum += p[s];
  if (sum == 0.0) return;
  for (idx_t s = 0; s < S; s++) p[s] /= sum;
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
  const std::size_t S = std::size_t(sh.S);
  Block<double> alpha = block<double>((std::size_t(sh.T) + 1) * S);
  Block<double> beta = block<double>(2 * S);
  mat app = mat_new<double>(sh.L, sh.T);
  if (!alpha || !beta || !app) {
    mat_delete(app);
    return nullptr;
  }
  mat_set(app, 0.0);

  std::copy(initial, initial + S, alpha.get());
  std::fill(alpha.get() + S, alpha.get() + (std::size_t(sh.T) + 1) * S, 0.0);
  for (idx_t t = 1; t <= sh.T; t++) {
    const double *before = alpha.get() + std::size_t(t - 1) * S;
    double *now = alpha.get() + std::size_t(t) * S;
    for (idx_t l = 0; l < sh.L; l++)
      for (idx_t s = 0; s < sh.S; s++)
        if (const int to = trellis[l][s]; to != NULL_INDEX)
          now[to] += before[s] * (metrics[l][t - 1] * weights[l][s]);
    weighting.forward(now, sh.S, t);
    normalize(now, sh.S);
  }

  // beta[t] lives in later; beta[t-1] is built in earlier, then they swap.
  double *later = beta.get(), *earlier = later + S;
  if (sh.T > 0) weighting.last_backward(later, sh.S);
  for (idx_t t = sh.T; t >= 1; t--) {
    const double *before = alpha.get() + std::size_t(t - 1) * S;
    for (idx_t l = 0; l < sh.L; l++)
      for (idx_t s = 0; s < sh.S; s++)
        if (const int to = trellis[l][s]; to != NULL_INDEX)
          app[l][t - 1] += before[s] * later[to] * (metrics[l][t - 1] * weights[l][s]);
    if (t == 1) break;
    std::fill(earlier, earlier + S, 0.0);
    for (idx_t l = 0; l < sh.L; l++)
      for (idx_t s = 0; s < sh.S; s++)
        if (const int to = trellis[l][s]; to != NULL_INDEX)
          earlier[s] += later[to] * (metrics[l][t - 1] * weights[l][s]);
    weighting.backward(earlier, sh.S, t - 1);
    normalize(earlier, sh.S);
    std::swap(earlier, later);
  }

  vec sums = mat_cols_sum(app);
  if (!sums) {
    mat_delete(app);
    return nullptr;
  }
  for (idx_t t = 0; t < sh.T; t++) mat_col_div_by(app, t, sums[t]);
  vec_free(sums);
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
