// Set operations: unique values, union and intersection, results sorted.
#include "zu/vec_search.h"
#include "vec/sort.hpp"

namespace zu {

template <class E> bool is_nan(E x) { return x != x; }

template <class E> E *push(E *v, E x) { return insert(v, length(v), x); }

// Distinct values, sorted: a sorted clone with every element that differs
// from its predecessor appended to a fresh empty vector.
template <class E> E *unique(const E *v) {
  idx_t n = length(v);
  E *out = alloc<E>(0);
  if (!out || n == 0) return out;
  E *s = clone(v);
  if (!s) {
    vec_free(out);
    return nullptr;
  }
  if constexpr (std::is_same_v<E, double>) vec_sort(s);
  else ivec_sort(s);
  out = push(out, s[0]);
  for (idx_t i = 1; i < n; i++)
    if (!(s[i] == s[i - 1])) out = push(out, s[i]);
  vec_free(s);
  return out;
}

// Merge of two unique sorted vectors (NaNs, if any, at their ends).
template <class E> E *set_union(const E *v1, const E *v2) {
  E *u1 = unique(v1), *u2 = unique(v2);
  E *out = nullptr;
  if (u1 && u2) {
    const std::int64_t room = std::int64_t(length(u1)) + length(u2);
    out = alloc<E>(0, idx_t(std::min<std::int64_t>(room, INT32_MAX)));
  }
  if (!out) {
    vec_free(u1);
    vec_free(u2);
    return nullptr;
  }
  idx_t n1 = length(u1), n2 = length(u2), i = 0, j = 0;
  while (i < n1 && j < n2) {
    E a = u1[i], b = u2[j];
    if (a < b) out = push(out, a), i++;
    else if (b < a) out = push(out, b), j++;
    else if (a == b) out = push(out, a), i++, j++;
    else if (is_nan(a) && !is_nan(b)) out = push(out, b), j++;  // a NaN goes after
    else out = push(out, a), i++;  // both NaN, or only b: every NaN is kept
  }
  while (i < n1) out = push(out, u1[i++]);
  while (j < n2) out = push(out, u2[j++]);
  vec_free(u1);
  vec_free(u2);
  return out;
}

template <class E> E *set_intersection(const E *v1, const E *v2) {
  E *u1 = unique(v1), *u2 = unique(v2);
  E *out = u1 && u2 ? alloc<E>(0, std::min(length(u1), length(u2))) : nullptr;
  if (!out) {
    vec_free(u1);
    vec_free(u2);
    return nullptr;
  }
  idx_t n1 = length(u1), n2 = length(u2), i = 0, j = 0;
  while (i < n1 && j < n2) {
    E a = u1[i], b = u2[j];
    if (a < b) i++;
    else if (b < a) j++;
    else if (a == b) out = push(out, a), i++, j++;
    else break;  // a NaN: only NaNs follow in its vector, and they match nothing
  }
  vec_free(u1);
  vec_free(u2);
  return out;
}

// Byte sets through 256 counters instead of sorting.
inline bvec bytes_with_count(const int (&count)[256], int wanted_sign) {
  bvec out = alloc<byte>(0);
  if (!out) return out;
  for (int d = 0; d < 256; d++)
    if (wanted_sign > 0 ? count[d] > 0 : count[d] < 0) out = push(out, byte(d));
  return out;
}
inline void count_bytes(int (&count)[256], const byte *v) {
  idx_t n = length(v);
  for (idx_t i = 0; i < n; i++) count[v[i]]++;
}

}  // namespace zu

extern "C" {

vec vec_new_unique(vec v) { return zu::unique(v); }
ivec ivec_new_unique(ivec v) { return zu::unique(v); }
vec vec_new_union(vec v1, vec v2) { return zu::set_union(v1, v2); }
ivec ivec_new_union(ivec v1, ivec v2) { return zu::set_union(v1, v2); }
vec vec_new_intersection(vec v1, vec v2) { return zu::set_intersection(v1, v2); }
ivec ivec_new_intersection(ivec v1, ivec v2) { return zu::set_intersection(v1, v2); }

bvec bvec_new_unique(bvec v) {
  int count[256] = {};
  zu::count_bytes(count, v);
  return zu::bytes_with_count(count, 1);
}
bvec bvec_new_union(bvec v1, bvec v2) {
  int count[256] = {};
  zu::count_bytes(count, v1);
  zu::count_bytes(count, v2);
  return zu::bytes_with_count(count, 1);
}
bvec bvec_new_intersection(bvec v1, bvec v2) {
  int count[256] = {};
  zu::count_bytes(count, v1);
  idx_t n = zu::length(v2);
  for (idx_t i = 0; i < n; i++)
    if (count[v2[i]] > 0) count[v2[i]] = -1;  // present in both
  return zu::bytes_with_count(count, -1);
}

}  // extern "C"
