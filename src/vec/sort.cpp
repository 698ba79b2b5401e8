// Sorting in place and as permutations of positions, and the comparison
// functions in the C library's qsort convention.
#include <vector>

#include "zu/vec_search.h"
#include "vec/sort.hpp"

namespace zu {

// The result comes from comparisons, not from a - b, which could overflow for ints far apart such
// as INT_MIN and 1.
template <class E> int compare(const void *d1, const void *d2) {
  E a = *static_cast<const E *>(d1), b = *static_cast<const E *>(d2);
  return a > b ? 1 : (a == b ? 0 : -1);
}
// The arguments point to pointers to elements, one level more than compare expects. That level is
// removed here.
template <class E> int compare_index(const void *d1, const void *d2) {
  return compare<E>(*static_cast<const void *const *>(d1), *static_cast<const void *const *>(d2));
}

template <class E> void sort(E *v) {
  if constexpr (std::is_same_v<E, byte>) {
    // Counting sort: 256 counters, then the values written back in order.
    std::size_t count[256] = {};
    idx_t n = length(v);
    for (idx_t i = 0; i < n; i++) count[v[i]]++;
    idx_t k = 0;
    // Equal bytes cannot be told apart, so the counters alone rebuild the vector. They add up to
    // n, so k ends exactly at the length.
    for (int d = 0; d < 256; d++)
      for (std::size_t c = count[d]; c > 0; c--) v[k++] = byte(d);
  } else {
    key_sort(v, std::size_t(length(v)), [](E x) { return order_key(x); });
  }
}

// Returns the permutation that sorts v, leaving v itself alone: out[r] is the position in v of the
// element of rank r. {30, 10, 20} gives {1, 2, 0}.
template <class E> ivec sort_index(const E *v) {
  idx_t n = length(v);
  ivec out = alloc<int>(n);
  if (!out) return out;
  if constexpr (std::is_same_v<E, byte>) {
    // Stable counting sort of the positions.
    idx_t start[256] = {}, count[256] = {};
    for (idx_t i = 0; i < n; i++) count[v[i]]++;
    // start[d] becomes the number of elements below d, which is the first output slot for value d.
    // For {2, 0, 2}, start[0] is 0 and start[2] is 1.
    for (int d = 1; d < 256; d++) start[d] = start[d - 1] + count[d - 1];
    // Walking forward and advancing the slot after each use keeps equal bytes in position order:
    // {2, 0, 2} gives {1, 0, 2}.
    for (idx_t i = 0; i < n; i++) out[start[v[i]]++] = i;
  } else {
    // Keys carried with their positions: the stable sort keeps equal keys in
    // increasing position.
    using K = decltype(order_key(E()));
    // Must stay trivially copyable: radix_sort may move whole items back with memcpy.
    struct Item {
      K key;
      idx_t pos;
    };
    std::vector<Item> items(static_cast<std::size_t>(n));
    for (idx_t i = 0; i < n; i++) items[std::size_t(i)] = Item{order_key(v[i]), i};
    key_sort(items.data(), items.size(), [](const Item &x) { return x.key; });
    for (idx_t i = 0; i < n; i++) out[i] = items[std::size_t(i)].pos;
  }
  return out;
}

// Pointers to the n elements of v, element size es.
inline std::vector<const void *> element_pointers(const void *v, std::size_t es, idx_t n) {
  std::vector<const void *> p(static_cast<std::size_t>(n));
  const byte *base = static_cast<const byte *>(v);
  // The element type is unknown here, so addresses are stepped in bytes, with the product taken in
  // size_t.
  for (idx_t i = 0; i < n; i++) p[std::size_t(i)] = base + std::size_t(i) * es;
  return p;
}

}  // namespace zu

extern "C" {

int double_leq(const void *d1, const void *d2) { return zu::compare<double>(d1, d2); }
int int_leq(const void *d1, const void *d2) { return zu::compare<int>(d1, d2); }
int byte_leq(const void *d1, const void *d2) { return zu::compare<byte>(d1, d2); }
int double_leq_index(const void *d1, const void *d2) { return zu::compare_index<double>(d1, d2); }
int int_leq_index(const void *d1, const void *d2) { return zu::compare_index<int>(d1, d2); }
int byte_leq_index(const void *d1, const void *d2) { return zu::compare_index<byte>(d1, d2); }

// Sorts pointers to the elements, so merge_sort never needs to know their size, which comes from
// the vector's header.
void Vec_sort(Vec v, int (*elem_leq)(const void *d1, const void *d2)) {
  idx_t n = zu::length(v);
  std::size_t es = zu::header(v).element_size;
  if (n < 2 || es == 0) return;
  std::vector<const void *> p = zu::element_pointers(v, es, n), tmp(p.size());
  // Only a positive result moves the right element ahead. Equal elements return 0 and stay in
  // order, which makes the sort stable.
  zu::merge_sort(p.data(), tmp.data(), p.size(),
                 [=](const void *x, const void *y) { return elem_leq(x, y) > 0; });
  // Gather the elements in their new order, then copy them back.
  std::vector<byte> sorted(std::size_t(n) * es);
  // The pointers in p still refer to v, so writing straight into v would overwrite elements not
  // yet read.
  for (std::size_t k = 0; k < p.size(); k++) std::memcpy(&sorted[k * es], p[k], es);
  std::memcpy(v, sorted.data(), sorted.size());
}

ivec Vec_sort_index(Vec v, int (*elem_leq_idx)(const void *d1, const void *d2)) {
  idx_t n = zu::length(v);
  std::size_t es = zu::header(v).element_size;
  ivec out = zu::alloc<int>(n);
  if (!out) return out;
  // Zero-size elements all share one address, so positions could not be recovered by the division
  // below. The identity order is returned instead.
  if (es == 0) {
    for (idx_t i = 0; i < n; i++) out[i] = i;
    return out;
  }
  std::vector<const void *> p = zu::element_pointers(v, es, n), tmp(p.size());
  zu::merge_sort(p.data(), tmp.data(), p.size(), [=](const void *x, const void *y) {
    // Passing the addresses of x and y supplies the pointer-to-pointer level that comparisons such
    // as double_leq_index take off.
    return elem_leq_idx(&x, &y) > 0;
  });
  const byte *base = static_cast<const byte *>(v);
  // merge_sort moved only pointers, so each position is recovered from its distance to the base:
  // 24 bytes in with 8-byte elements is position 3.
  for (idx_t i = 0; i < n; i++)
    out[i] = idx_t(std::size_t(static_cast<const byte *>(p[std::size_t(i)]) - base) / es);
  return out;
}

// unique in src/vec/sets.cpp relies on equal values ending up next to each other.
void vec_sort(vec v) { zu::sort(v); }
void ivec_sort(ivec v) { zu::sort(v); }
void bvec_sort(bvec v) { zu::sort(v); }
ivec vec_sort_index(vec v) { return zu::sort_index(v); }
ivec ivec_sort_index(ivec v) { return zu::sort_index(v); }
ivec bvec_sort_index(bvec v) { return zu::sort_index(v); }

}  // extern "C"
