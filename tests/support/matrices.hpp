// Helpers shared by the matrix tests: matrices built from literal rows, and
// their contents read back as rows.
#pragma once

#include <vector>

#include "zu/mat_storage.h"

namespace zu_test {

using Rows = std::vector<std::vector<double>>;
using IRows = std::vector<std::vector<int>>;

// A matrix of x's rows; its width is `width`, or the first row's length.
template <class E, class S> E **make_matrix(const std::vector<std::vector<S>> &x, idx_t width = -1) {
  const idx_t w = width >= 0 ? width : (x.empty() ? 0 : idx_t(x[0].size()));
  E **m = reinterpret_cast<E **>(__Mat_new(sizeof(E), idx_t(x.size()), w));
  for (size_t i = 0; i < x.size(); i++)
    for (size_t j = 0; j < x[i].size(); j++) m[i][j] = static_cast<E>(x[i][j]);
  return m;
}
inline mat make_mat(const Rows &x, idx_t width = -1) { return make_matrix<double>(x, width); }
inline imat make_imat(const IRows &x, idx_t width = -1) { return make_matrix<int>(x, width); }

template <class E> std::vector<std::vector<E>> rows_of(E **m) {
  std::vector<std::vector<E>> r;
  const idx_t h = Vec_length(m), w = h > 0 ? Vec_length(m[0]) : 0;
  for (idx_t i = 0; i < h; i++) r.emplace_back(m[i], m[i] + w);
  return r;
}
inline Rows rows(mat m) { return rows_of(m); }
inline IRows rows(imat m) { return rows_of(m); }

}  // namespace zu_test
