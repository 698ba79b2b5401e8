// Internal kernel of the double matrix product. Each output element is
// 0 + t0 + t1 + ... with its terms t_k = a[i][k]·b[k][j] added in increasing
// k, exactly as the plain triple loop adds them; what is free is the order in
// which elements are visited. The kernel keeps a 4 × 4 tile of outputs in
// registers while it walks k through a cache-sized block of B, so every
// output element goes through its k-blocks in increasing order and, within a
// block, through its terms in increasing k.
#pragma once

#include "zu/types.h"

namespace zu {

// out[i][j] = Σ_k a[i][k]·b[k][j] for i < h, j < w, k < kk, rows given as
// arrays of row pointers. out must not share storage with a or b.
void mul_rows(double *const *out, const double *const *a, const double *const *b, idx_t h, idx_t w, idx_t kk);

}  // namespace zu
