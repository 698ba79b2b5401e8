// Histograms of symbol sequences. A symbol is counted only when it lies in
// 0 .. n-1: the bounds are tested as one unsigned comparison, which rejects
// negative symbols too, so no input can reach memory outside the result.
// Skipped symbols are counted and reported once per call: data such as
// wavelet coefficients is mostly negative, and its entropy computed from a
// histogram that silently dropped half of it is wrong without a word.
#include "core/storage.hpp"
#include "io/diagnostics.hpp"
#include "mat/mat_storage.hpp"
#include "zu/sourcestats.h"

namespace zu {
namespace {

// n >= 0 here, so the unsigned bound is n itself and negative s wrap above it.
inline bool in_range(int s, int n) { return unsigned(s) < unsigned(n); }

// Every symbol in range adds `step` to its bin, in sequence order: 1 for the
// counts, 1/length for the relative frequencies (whose bins are therefore
// repeated sums of the same term, exactly as the loop forms them).
// A negative n counts as 0, as a negative matrix size does: an empty result.
template <class E> E *histogram(int n, const int *v, E step) {
  if (n < 0) n = 0;
  E *h = new_set(zero<E>(), n);
  if (!h) return h;  // out of memory: NULL (reported), like every new vector
  idx_t len = length(v), skipped = 0;
  for (idx_t k = 0; k < len; k++) {
    if (in_range(v[k], n)) h[v[k]] += step;
    else skipped++;
  }
  if (skipped)
    zu_warning("%d of %d symbols are outside the %d bins and were skipped", int(skipped), int(len), n);
  return h;
}

int **histogram_cond(int n, const int *v) {
  if (n < 0) n = 0;
  int **m = mat_new_set(0, n, n);
  if (!m) return m;  // out of memory: NULL, like every new matrix
  idx_t len = length(v), skipped = 0;
  for (idx_t k = 1; k < len; k++) {
    if (in_range(v[k], n) && in_range(v[k - 1], n)) m[v[k]][v[k - 1]]++;
    else skipped++;
  }
  if (skipped)
    zu_warning("%d of %d transitions have a symbol outside the %d bins and were skipped", int(skipped),
               int(len - 1), n);
  return m;
}

}  // namespace
}  // namespace zu

extern "C" {

ivec histogram(int n, ivec v) {
  const zu::Entry entered(__func__);
  return zu::histogram(n, v, 1);
}
vec histogram_normalized(int n, ivec v) {
  const zu::Entry entered(__func__);
  return zu::histogram(n, v, 1.0 / double(zu::length(v)));
}
imat histogram_cond(int n, ivec v) {
  const zu::Entry entered(__func__);
  return zu::histogram_cond(n, v);
}

}  // extern "C"
