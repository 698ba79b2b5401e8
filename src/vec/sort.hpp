// Internal sorting engines.
//
// Typed sorts map every element to an unsigned order key whose integer order
// is the sort order (doubles: NaNs last, −0 before +0), then run a stable LSD
// radix sort on the keys: no comparison is ever inconsistent, every loop is
// bounded by positions, and 10^6 doubles sort several times faster than with
// a comparison sort. Caller-supplied comparisons go through a merge sort whose
// loops are bounded by positions alone, so even a comparison that is not an
// order cannot make it run away.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/storage.hpp"
#include "core/work_block.hpp"

namespace zu {

// ---- order keys ----
inline std::uint64_t order_key(double x) {
  if (x != x) return ~std::uint64_t(0);  // every NaN after every number
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  // Negative numbers: flipping all bits reverses their magnitude order and
  // puts them below the positive ones, whose sign bit is set instead.
  return (b >> 63) ? ~b : b | (std::uint64_t(1) << 63);
}
inline std::uint32_t order_key(int x) { return std::uint32_t(x) ^ 0x80000000u; }
inline std::uint8_t order_key(byte x) { return x; }

// ---- scratch memory ----
// The second buffer of the large sorts is a work block (core/work_block.hpp)
// advised for transparent huge pages from 4 MiB: first touching fresh pages
// one by one costs more than a radix pass over them.
constexpr std::size_t kSortHugeFrom = std::size_t(4) << 20;

// ---- stable LSD radix sort ----
// Sorts a[0..n) by key(a[i]) (an unsigned integer), one byte of the key per
// pass, least significant first, using tmp[0..n) as the other buffer. Passes
// in which every key has the same byte are skipped.
template <class T, class KeyOf> void radix_sort(T *a, T *tmp, std::size_t n, KeyOf key) {
  using K = std::invoke_result_t<KeyOf, const T &>;
  constexpr int kPasses = sizeof(K);
  if (n == 0) return;
  std::size_t count[kPasses][256] = {};
  for (std::size_t i = 0; i < n; i++) {
    K k = key(a[i]);
    for (int p = 0; p < kPasses; p++) count[p][(k >> (8 * p)) & 0xff]++;
  }
  T *src = a, *dst = tmp;
  for (int p = 0; p < kPasses; p++) {
    std::size_t *c = count[p];
    if (c[(key(src[0]) >> (8 * p)) & 0xff] == n) continue;  // one value: order kept
    std::size_t offset[256], sum = 0;
    for (int d = 0; d < 256; d++) offset[d] = sum, sum += c[d];
    for (std::size_t i = 0; i < n; i++) dst[offset[(key(src[i]) >> (8 * p)) & 0xff]++] = src[i];
    std::swap(src, dst);
  }
  if (src != a) std::memcpy(a, src, n * sizeof(T));
}

// Below this length a comparison sort on the keys beats the radix passes.
constexpr std::size_t kRadixMin = 256;

// Sorts a[0..n) by key, stably.
template <class T, class KeyOf> void key_sort(T *a, std::size_t n, KeyOf key) {
  auto less = [&](const T &x, const T &y) { return key(x) < key(y); };
  if (n < kRadixMin) {
    std::stable_sort(a, a + n, less);
    return;
  }
  Block<T> tmp = block<T>(n, kSortHugeFrom);
  if (!tmp) {
    std::stable_sort(a, a + n, less);
    return;
  }
  radix_sort(a, tmp.get(), n, key);
}

// ---- merge sort with any comparison ----
// Sorts the pointers a[0..n) so that a later one is never "before" an earlier
// one where the comparison can tell; right_first(x, y) says whether y must be
// placed before x. Stable, O(n log n) calls, every loop bounded by positions.
template <class RightFirst>
void merge_sort(const void **a, const void **tmp, std::size_t n, RightFirst right_first) {
  constexpr std::size_t kRun = 16;
  for (std::size_t lo = 0; lo < n; lo += kRun) {  // insertion sort of short runs
    std::size_t hi = std::min(n, lo + kRun);
    for (std::size_t i = lo + 1; i < hi; i++) {
      const void *x = a[i];
      std::size_t j = i;
      while (j > lo && right_first(a[j - 1], x)) {
        a[j] = a[j - 1];
        j--;
      }
      a[j] = x;
    }
  }
  const void **src = a, **dst = tmp;
  for (std::size_t width = kRun; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      std::size_t mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) dst[k++] = right_first(src[i], src[j]) ? src[j++] : src[i++];
      while (i < mid) dst[k++] = src[i++];
      while (j < hi) dst[k++] = src[j++];
    }
    std::swap(src, dst);
  }
  if (src != a) std::memcpy(a, src, n * sizeof *a);
}

}  // namespace zu
