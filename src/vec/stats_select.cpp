// k-selection: the k smallest or largest elements of a range, or their
// positions, in the order of a recursive merge that splits the range at
// mid = (a + b)/2 and, at every level, takes the head of the left half only
// when it is strictly better than the head of the right half.
//
// With a total order that merge has a closed form: the result lists the range
// sorted by (value, then later position first) and cut after k elements,
// because every right-half position is above every left-half one and cutting
// a merged list equals merging the cut lists. Doubles are totally ordered
// unless a NaN is present, so the fast paths below compute that closed form
// in one pass, and only a range holding NaN replays the merge itself (with
// one scratch buffer per recursion level instead of a vector per node).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/storage.hpp"
#include "zu/vec_stats.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zu {
namespace {

template <bool Max, class E> inline bool better(E x, E y) { return Max ? x > y : x < y; }

template <class E> inline bool is_nan(E x) {
  if constexpr (std::is_same_v<E, double>) return x != x;
  else return false;
}

// Result of a selection: positions into v, best first.
using Positions = std::vector<idx_t>;

// ---- replay of the merge (ranges holding NaN) ----

template <bool Max, class E> class MergeReplay {
 public:
  MergeReplay(const E *v, idx_t k, idx_t a, idx_t b) : v_(v), k_(k) {
    // A child of a node of length len has at most ceil(len/2) elements.
    std::int64_t len = std::int64_t(b) - a + 1;
    while (len > 1) {
      len = (len + 1) / 2;
      std::size_t cap = std::size_t(std::min<std::int64_t>(k, len));
      left_.emplace_back(cap);
      right_.emplace_back(cap);
    }
  }

  idx_t run(idx_t a, idx_t b, idx_t *out) { return select(a, b, out, 0); }

 private:
  idx_t select(idx_t a, idx_t b, idx_t *out, std::size_t depth) {
    if (a == b) {
      out[0] = a;
      return 1;
    }
    idx_t mid = idx_t((std::int64_t(a) + b) / 2);
    idx_t *l = left_[depth].data(), *r = right_[depth].data();
    idx_t nl = select(a, mid, l, depth + 1);
    idx_t nr = select(mid + 1, b, r, depth + 1);
    idx_t total = std::min<idx_t>(k_, nl + nr), il = 0, ir = 0;
    for (idx_t o = 0; o < total; o++) {
      if (il == nl) out[o] = r[ir++];
      else if (ir == nr) out[o] = l[il++];
      else if (better<Max>(v_[l[il]], v_[r[ir]])) out[o] = l[il++];
      else out[o] = r[ir++];
    }
    return total;
  }

  const E *v_;
  idx_t k_;
  std::vector<Positions> left_, right_;
};

// ---- closed form (no NaN) ----

// Keeps the m best elements seen so far sorted best first; a later element
// displaces an equal one, so it is inserted in front of its equals. Returns
// false as soon as it meets a NaN.
template <bool Max, class E> bool select_small(const E *v, idx_t m, idx_t a, idx_t b, Positions &pos) {
  std::vector<E> val(std::size_t(m) + 1);
  pos.assign(std::size_t(m) + 1, 0);
  idx_t filled = 0, i = a;
  auto insert = [&](E x, idx_t at) {
    // First slot whose value x is at least as good as.
    idx_t j = filled < m ? filled : m - 1;
    while (j > 0 && !better<Max>(val[j - 1], x)) {
      val[j] = val[j - 1];
      pos[j] = pos[j - 1];
      j--;
    }
    val[j] = x;
    pos[j] = at;
  };
  for (; i <= b && filled < m; i++) {
    if (is_nan(v[i])) return false;
    insert(v[i], i);
    filled++;
  }
  E worst = val[m - 1];
  // x replaces the worst kept element when it is at least as good; the
  // negated test also lets NaN through to be detected, at no extra cost on
  // the common path.
  auto step = [&](idx_t at) {
    E x = v[at];
    if (!better<Max>(worst, x)) {
      if (is_nan(x)) return false;
      insert(x, at);
      worst = val[m - 1];
    }
    return true;
  };
#if defined(__SSE2__)
  // Doubles: test eight elements at once against the current worst and step
  // through them one by one only when one of them passes. The worst only
  // improves inside a block, so a block that fails the test as a whole would
  // have changed nothing.
  if constexpr (std::is_same_v<E, double>) {
    for (; std::int64_t(i) + 7 <= b; i += 8) {
      __m128d t = _mm_set1_pd(worst);
      auto pass = [t](const double *p) {
        __m128d x = _mm_loadu_pd(p);
        return Max ? _mm_cmpnlt_pd(x, t) : _mm_cmpngt_pd(x, t);
      };
      __m128d any = _mm_or_pd(_mm_or_pd(pass(v + i), pass(v + i + 2)), _mm_or_pd(pass(v + i + 4), pass(v + i + 6)));
      if (_mm_movemask_pd(any) != 0)
        for (idx_t at = i; at < i + 8; at++)
          if (!step(at)) return false;
    }
  }
#endif
  for (; i <= b; i++)
    if (!step(i)) return false;
  pos.resize(std::size_t(m));
  return true;
}

// An element of the range with its position, ordered best first: better
// value first, equal values with the later position first.
template <class E> struct Item {
  E val;
  idx_t pos;
};
template <bool Max, class E> inline bool first(const Item<E> &x, const Item<E> &y) {
  return better<Max>(x.val, y.val) || (x.val == y.val && x.pos > y.pos);
}

// Larger selections from a much longer range: a heap of the m best so far
// with the worst on top, replaced by every element at least as good.
template <bool Max, class E> bool select_heap(const E *v, idx_t m, idx_t a, idx_t b, Positions &pos) {
  std::vector<Item<E>> heap;
  heap.reserve(std::size_t(m));
  auto order = first<Max, E>;
  idx_t i = a;
  for (; i <= b && idx_t(heap.size()) < m; i++) {
    if (is_nan(v[i])) return false;
    heap.push_back({v[i], i});
  }
  std::make_heap(heap.begin(), heap.end(), order);
  for (; i <= b; i++) {
    E x = v[i];
    if (!better<Max>(heap.front().val, x)) {
      if (is_nan(x)) return false;
      std::pop_heap(heap.begin(), heap.end(), order);
      heap.back() = {x, i};
      std::push_heap(heap.begin(), heap.end(), order);
    }
  }
  std::sort_heap(heap.begin(), heap.end(), order);
  pos.resize(heap.size());
  for (std::size_t j = 0; j < heap.size(); j++) pos[j] = heap[j].pos;
  return true;
}

// Selections of a large part of the range: partition, then sort the part.
template <bool Max, class E> bool select_partition(const E *v, idx_t m, idx_t a, idx_t b, Positions &pos) {
  std::vector<Item<E>> items;
  items.reserve(std::size_t(std::int64_t(b) - a + 1));
  for (idx_t i = a; i <= b; i++) {
    if (is_nan(v[i])) return false;
    items.push_back({v[i], i});
  }
  auto order = first<Max, E>;
  if (std::size_t(m) < items.size()) std::nth_element(items.begin(), items.begin() + m, items.end(), order);
  items.resize(std::size_t(m));
  std::sort(items.begin(), items.end(), order);
  pos.resize(items.size());
  for (std::size_t j = 0; j < items.size(); j++) pos[j] = items[j].pos;
  return true;
}

constexpr idx_t kSmallSelection = 64;

template <bool Max, class E> Positions select(const E *v, int k, idx_t a, idx_t b) {
  Positions pos;
  if (b < a || k <= 0) return pos;
  idx_t m = idx_t(std::min<std::int64_t>(k, std::int64_t(b) - a + 1));
  std::int64_t len = std::int64_t(b) - a + 1;
  bool done = m <= kSmallSelection ? select_small<Max>(v, m, a, b, pos)
              : m * std::int64_t(8) <= len ? select_heap<Max>(v, m, a, b, pos)
                                           : select_partition<Max>(v, m, a, b, pos);
  if (!done) {
    pos.assign(std::size_t(m), 0);
    MergeReplay<Max, E>(v, k, a, b).run(a, b, pos.data());
  }
  return pos;
}

template <bool Max, class E> E *k_best(const E *v, int k, idx_t a, idx_t b) {
  Positions pos = select<Max>(v, k, a, b);
  E *r = alloc<E>(idx_t(pos.size()));
  if (!r) return r;
  for (std::size_t i = 0; i < pos.size(); i++) r[i] = v[pos[i]];
  return r;
}

template <bool Max, class E> int *k_best_index(const E *v, int k, idx_t a, idx_t b) {
  Positions pos = select<Max>(v, k, a, b);
  int *r = alloc<int>(idx_t(pos.size()));
  if (!r) return r;
  std::copy(pos.begin(), pos.end(), r);
  return r;
}

}  // namespace
}  // namespace zu

extern "C" {

vec vec_k_min_between(vec v, int k, idx_t a, idx_t b) { return zu::k_best<false>(v, k, a, b); }
vec vec_k_max_between(vec v, int k, idx_t a, idx_t b) { return zu::k_best<true>(v, k, a, b); }
ivec ivec_k_min_between(ivec v, int k, idx_t a, idx_t b) { return zu::k_best<false>(v, k, a, b); }
ivec ivec_k_max_between(ivec v, int k, idx_t a, idx_t b) { return zu::k_best<true>(v, k, a, b); }
ivec vec_k_min_index_between(vec v, int k, idx_t a, idx_t b) { return zu::k_best_index<false>(v, k, a, b); }
ivec vec_k_max_index_between(vec v, int k, idx_t a, idx_t b) { return zu::k_best_index<true>(v, k, a, b); }
ivec ivec_k_min_index_between(ivec v, int k, idx_t a, idx_t b) { return zu::k_best_index<false>(v, k, a, b); }
ivec ivec_k_max_index_between(ivec v, int k, idx_t a, idx_t b) { return zu::k_best_index<true>(v, k, a, b); }

vec vec_k_min(vec v, int k) { return vec_k_min_between(v, k, 0, zu::length(v) - 1); }
vec vec_k_max(vec v, int k) { return vec_k_max_between(v, k, 0, zu::length(v) - 1); }
ivec ivec_k_min(ivec v, int k) { return ivec_k_min_between(v, k, 0, zu::length(v) - 1); }
ivec ivec_k_max(ivec v, int k) { return ivec_k_max_between(v, k, 0, zu::length(v) - 1); }
ivec vec_k_min_index(vec v, int k) { return vec_k_min_index_between(v, k, 0, zu::length(v) - 1); }
ivec vec_k_max_index(vec v, int k) { return vec_k_max_index_between(v, k, 0, zu::length(v) - 1); }
ivec ivec_k_min_index(ivec v, int k) { return ivec_k_min_index_between(v, k, 0, zu::length(v) - 1); }
ivec ivec_k_max_index(ivec v, int k) { return ivec_k_max_index_between(v, k, 0, zu::length(v) - 1); }

}  // extern "C"
