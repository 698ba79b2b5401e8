// Plausibility checks of probability vectors and transition matrices. The
// comparisons are written `|1 - s| < eps` so that a NaN sum always fails.
#include <cmath>

#include "core/storage.hpp"
#include "zu/mat_arith.h"
#include "zu/sourcestats.h"
#include "zu/vec_stats.h"

namespace zu {
namespace {

bool sums_to_one(double s, double eps) { return std::fabs(1.0 - s) < eps; }

bool columns_sum_to_one(double *const *P, double eps) {
  idx_t w = length(P[0]);
  for (idx_t c = 0; c < w; c++)
    if (!sums_to_one(mat_col_sum(const_cast<mat>(P), c), eps)) return false;
  return true;
}

}  // namespace
}  // namespace zu

extern "C" {

int is_valid_pdf(vec v, double eps) { return zu::sums_to_one(vec_sum(v), eps); }
int is_valid_markov_matrix(mat P, double eps) { return zu::columns_sum_to_one(P, eps); }

}  // extern "C"
