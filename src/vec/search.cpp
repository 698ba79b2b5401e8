// Searching, counting, replacing, binary search, reversal, concatenation,
// gathering by indices and the prefix comparison.
#include <algorithm>

#include "zu/vec_search.h"
#include "core/storage.hpp"

namespace zu {

template <class E> idx_t find_first(const E *v, E a) {
  idx_t n = length(v);
  for (idx_t i = 0; i < n; i++)
    if (equal(v[i], a)) return i;
  // Reached when no element matches, which includes the empty vector.
  return NULL_INDEX;
}

template <class E> idx_t count(const E *v, E a) {
  idx_t n = length(v), c = 0;
  for (idx_t i = 0; i < n; i++) c += equal(v[i], a);
  return c;
}

// Two passes: count fixes the exact size of the result, then the same test fills it, so k ends at
// the length of out. Searching {5, 7, 5} for 5 gives {0, 2}. No match asks for a zero-length
// vector, which is not the failure result.
template <class E> ivec find(const E *v, E a) {
  ivec out = alloc<int>(count(v, a));
  if (!out) return out;
  idx_t n = length(v), k = 0;
  for (idx_t i = 0; i < n; i++)
    if (equal(v[i], a)) out[k++] = i;
  return out;
}

// Works like find but also overwrites each match. Replacing 1 by 2 in {1, 2, 1} leaves {2, 2, 2}
// and returns {0, 2}: the 2 that was already there is not reported. The positions are allocated
// before the first write, so a failure leaves v as it was.
template <class E> ivec replace(E *v, E a, E b) {
  ivec out = alloc<int>(count(v, a));
  if (!out) return out;  // nothing replaced either: the call did not happen
  idx_t n = length(v), k = 0;
  for (idx_t i = 0; i < n; i++)
    if (equal(v[i], a)) {
      v[i] = b;
      out[k++] = i;
    }
  return out;
}

// Binary search for a position where a can be inserted with the order kept; v must be sorted
// ascending. In {1, 3, 5}, 2 gives 1 and 6 gives 3. Among equal elements the position depends on
// how the halving falls: 3 gives 0 in {3, 3} but 2 in {1, 3, 3, 5}.
template <class E> idx_t find_sorted(const E *v, E a) {
  idx_t n = length(v);
  if (n == 0) return 0;  // the only insertion position of an empty vector
  // After this test a is not above the last element, so right starts as a valid answer. A NaN
  // passes through, fails every later comparison and ends at n - 1.
  if (a > v[n - 1]) return n;
  idx_t left = 0, right = n - 1;
  // Stops once left and right are neighbours, or at once for a single element, where both are 0.
  // Each round moves one bound to m, strictly between them, so the gap always shrinks.
  while (left < right - 1) {
    idx_t m = left + (right - left) / 2;  // (left + right)/2 without overflow
    if (a < v[m]) right = m;
    else left = m;
  }
  // The loop may never have compared a with v[left], as when left is still 0, so that is settled
  // here.
  return a <= v[left] ? left : right;
}

template <class E> E *new_reverse(const E *v) {
  idx_t n = length(v);
  E *w = alloc<E>(n);
  if (!w) return w;
  for (idx_t i = 0; i < n; i++) w[i] = v[n - 1 - i];
  return w;
}

template <class E> E *new_concat(const E *v1, const E *v2) {
  idx_t n1 = length(v1), n2 = length(v2);
  // The sum is taken in 64 bits because a 32-bit one would overflow before the test: 2^30 + 2^30
  // is already one more than INT32_MAX. Past this check n1 + n2 is exact.
  if (std::int64_t(n1) + n2 > INT32_MAX) {
    zu_warning("concat: %d and %d elements do not fit in one vector", int(n1), int(n2));
    return nullptr;
  }
  E *w = alloc<E>(n1 + n2);
  if (!w) return w;
  // w is fresh, so neither copy can overlap its source, even when v1 and v2 are the same vector.
  if (n1 > 0) std::memcpy(w, v1, sizeof(E) * std::size_t(n1));
  if (n2 > 0) std::memcpy(w + n1, v2, sizeof(E) * std::size_t(n2));
  return w;
}

// The result is as long as idx, not v, and positions may repeat: v = {4, 6} with idx = {1, 1, 0}
// gives {6, 6, 4}. Each entry of idx is used directly as a position in v.
template <class E> E *index_by(const E *v, const int *idx) {
  idx_t n = length(idx);
  E *w = alloc<E>(n);
  if (!w) return w;
  for (idx_t i = 0; i < n; i++) w[i] = v[idx[i]];
  return w;
}

template <class E> int geq(const E *v1, const E *v2) {
  idx_t n1 = length(v1), n2 = length(v2), m = std::min(n1, n2);
  for (idx_t i = 0; i < m; i++)
    if (v1[i] > v2[i]) return 0;
  // The common prefix did not decide, so the lengths do; two empty vectors give 1.
  return n1 >= n2;
}

template <class E> void reverse(E *v) { std::reverse(v, v + length(v)); }

}  // namespace zu

using zu::store;

extern "C" {

idx_t vec_find_first(vec v, double a) { return zu::find_first(v, a); }
idx_t ivec_find_first(ivec v, int a) { return zu::find_first(v, a); }
idx_t bvec_find_first(bvec v, int a) { return zu::find_first(v, store<byte>(a)); }
idx_t cvec_find_first(cvec v, cplx a) { return zu::find_first(v, a); }

idx_t vec_count(vec v, double a) { return zu::count(v, a); }
idx_t ivec_count(ivec v, int a) { return zu::count(v, a); }
idx_t bvec_count(bvec v, int a) { return zu::count(v, store<byte>(a)); }
idx_t cvec_count(cvec v, cplx a) { return zu::count(v, a); }

ivec vec_find(vec v, double a) { return zu::find(v, a); }
ivec ivec_find(ivec v, int a) { return zu::find(v, a); }
ivec bvec_find(bvec v, int a) { return zu::find(v, store<byte>(a)); }
ivec cvec_find(cvec v, cplx a) { return zu::find(v, a); }

ivec vec_replace(vec v, double a, double b) { return zu::replace(v, a, b); }
ivec ivec_replace(ivec v, int a, int b) { return zu::replace(v, a, b); }
ivec bvec_replace(bvec v, int a, int b) { return zu::replace(v, store<byte>(a), store<byte>(b)); }
ivec cvec_replace(cvec v, cplx a, cplx b) { return zu::replace(v, a, b); }

idx_t vec_find_sorted(vec v, double a) { return zu::find_sorted(v, a); }
idx_t ivec_find_sorted(ivec v, int a) { return zu::find_sorted(v, a); }
idx_t bvec_find_sorted(bvec v, int a) { return zu::find_sorted(v, store<byte>(a)); }

void vec_reverse(vec v) { zu::reverse(v); }
void ivec_reverse(ivec v) { zu::reverse(v); }
void bvec_reverse(bvec v) { zu::reverse(v); }
void cvec_reverse(cvec v) { zu::reverse(v); }

vec vec_new_reverse(vec v) { return zu::new_reverse(v); }
ivec ivec_new_reverse(ivec v) { return zu::new_reverse(v); }
bvec bvec_new_reverse(bvec v) { return zu::new_reverse(v); }
cvec cvec_new_reverse(cvec v) { return zu::new_reverse(v); }

vec vec_new_concat(vec v1, vec v2) { return zu::new_concat(v1, v2); }
ivec ivec_new_concat(ivec v1, ivec v2) { return zu::new_concat(v1, v2); }
bvec bvec_new_concat(bvec v1, bvec v2) { return zu::new_concat(v1, v2); }
cvec cvec_new_concat(cvec v1, cvec v2) { return zu::new_concat(v1, v2); }

vec vec_index_by(vec v, ivec idx) { return zu::index_by(v, idx); }
ivec ivec_index_by(ivec v, ivec idx) { return zu::index_by(v, idx); }
bvec bvec_index_by(bvec v, ivec idx) { return zu::index_by(v, idx); }
cvec cvec_index_by(cvec v, ivec idx) { return zu::index_by(v, idx); }

int vec_geq(vec v1, vec v2) { return zu::geq(v1, v2); }
int ivec_geq(ivec v1, ivec v2) { return zu::geq(v1, v2); }
int bvec_geq(bvec v1, bvec v2) { return zu::geq(v1, v2); }

}  // extern "C"
