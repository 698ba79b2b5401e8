// The forward-backward computation written out as it is defined, loop for
// loop on whole matrices, with the library's own vector and matrix calls:
// the reference the optimised decoders must equal bit for bit (the tests)
// and are measured against (the benchmark). With `positions` null it is
// the plain form with final weights; otherwise the form with side rows.
#pragma once

#include <zu/zu.h>

inline mat bcjr_transcription(mat metrics, imat trellis, mat weights, vec initial, vec final,
                              ivec positions = nullptr, mat side = nullptr) {
  const idx_t L = imat_height(trellis), S = imat_width(trellis), T = mat_width(metrics);
  mat alpha = mat_new_zeros(T + 1, S), beta = mat_new_zeros(T + 1, S), app = mat_new_zeros(L, T);
  const idx_t rows = positions ? ivec_length(positions) : 0;
  idx_t ahead = 0, behind = rows - 1;
  for (idx_t s = 0; s < S; s++) alpha[0][s] = initial[s], beta[T][s] = positions ? 1.0 / S : final[s];
  if (positions)
    for (; behind >= 0 && positions[behind] == T; behind--)
      for (idx_t s = 0; s < S; s++) beta[T][s] *= side[behind][s];
  for (idx_t t = 1; t <= T; t++) {
    for (idx_t l = 0; l < L; l++)
      for (idx_t s = 0; s < S; s++)
        if (trellis[l][s] != NULL_INDEX)
          alpha[t][trellis[l][s]] += alpha[t - 1][s] * (metrics[l][t - 1] * weights[l][s]);
    for (; ahead < rows && positions[ahead] == t; ahead++)
      for (idx_t s = 0; s < S; s++) alpha[t][s] *= side[ahead][s];
    vec_normalize(alpha[t], 1);
  }
  for (idx_t t = T - 1; t >= 1; t--) {
    for (idx_t l = 0; l < L; l++)
      for (idx_t s = 0; s < S; s++)
        if (trellis[l][s] != NULL_INDEX) beta[t][s] += beta[t + 1][trellis[l][s]] * (metrics[l][t] * weights[l][s]);
    for (; behind >= 0 && positions[behind] == t; behind--)
      for (idx_t s = 0; s < S; s++) beta[t][s] *= side[behind][s];
    vec_normalize(beta[t], 1);
  }
  for (idx_t t = 1; t <= T; t++)
    for (idx_t l = 0; l < L; l++)
      for (idx_t s = 0; s < S; s++)
        if (trellis[l][s] != NULL_INDEX)
          app[l][t - 1] += alpha[t - 1][s] * beta[t][trellis[l][s]] * (metrics[l][t - 1] * weights[l][s]);
  vec sums = mat_cols_sum(app);
  for (idx_t t = 0; t < T; t++) mat_col_div_by(app, t, sums[t]);
  vec_delete(sums);
  mat_delete(alpha);
  mat_delete(beta);
  return app;
}
