// Sorting: typed sorts against std::sort, the place of NaN and of signed
// zeros, stable permutations of positions, and the generic sorts with
// caller comparisons, consistent or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "support/vectors.hpp"
#include "zu/vec_search.h"

namespace {

using namespace zu_test;

std::vector<int> to_std(ivec v) { return std::vector<int>(v, v + ivec_length(v)); }
// Turns doubles into a sorted list of bit patterns, so two arrays hold the same elements exactly
// when their lists are equal. Comparing the doubles themselves would fail on NaN and could not
// tell -0 from +0.
std::vector<std::uint64_t> sorted_bits(const double *x, size_t n) {
  std::vector<std::uint64_t> b(n);
  for (size_t i = 0; i < n; i++) b[i] = bits(x[i]);
  std::sort(b.begin(), b.end());
  return b;
}

// Lengths on both sides of every switch inside the sorts (short runs, the
// comparison sort below the radix passes, the radix sort).
const int kLengths[] = {0, 1, 2, 3, 15, 16, 17, 100, 255, 256, 257, 1000, 4099, 100000};

// Checks that `got` is a permutation of `input` (bit patterns), with every
// number sorted increasingly (−0 before +0) ahead of every NaN.
void expect_sorted_with_nans_last(const std::vector<double> &input, const double *got) {
  // The ASSERT macros leave only this helper when they fail, so the calling test continues with
  // its next length.
  size_t n = input.size();
  ASSERT_EQ(sorted_bits(input.data(), n), sorted_bits(got, n)) << "not a permutation";
  size_t numbers = 0;
  for (double x : input) numbers += !std::isnan(x);
  // With 5 elements of which 2 are NaN, numbers is 3, and positions 3 and 4, but no others, have
  // to be NaN.
  for (size_t i = 0; i < n; i++) ASSERT_EQ(std::isnan(got[i]), i >= numbers) << i;
  // The loop stops at the last number, since any <= comparison with a NaN is false and would fail
  // the check.
  for (size_t i = 1; i < numbers; i++) {
    ASSERT_LE(got[i - 1], got[i]) << i;
    // The two zeros compare equal, so the check above accepts them in either order; their order
    // shows only in the sign bit.
    if (got[i - 1] == 0 && got[i] == 0) {
      ASSERT_FALSE(std::signbit(got[i]) && !std::signbit(got[i - 1])) << "+0 before -0";
    }
  }
}

TEST(VecSort, DoublesMatchStdSort) {
  std::mt19937_64 gen(11);
  std::uniform_real_distribution<double> wide(-1e6, 1e6);
  for (int n : kLengths) {
    std::vector<double> x(n);
    // About a quarter of the values are whole numbers from -3 to 3, which repeat often; the rest
    // are spread widely.
    for (auto &e : x) e = (gen() % 4 == 0) ? double(int(gen() % 7) - 3) : wide(gen);  // ties too
    vec v = make(x);
    vec_sort(v);
    std::vector<double> ref = x;
    std::sort(ref.begin(), ref.end());
    ASSERT_EQ(vec_length(v), n);
    for (int i = 0; i < n; i++) ASSERT_EQ(v[i], ref[i]) << "n=" << n << " i=" << i;
    vec_delete(v);
  }
}

TEST(VecSort, NaNsGoLastAndNothingIsLost) {
  std::mt19937_64 gen(5);
  const double specials[] = {NAN, -NAN, INFINITY, -INFINITY, 0.0, -0.0, 1e-310, -1e-310,
                             std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
  double payload;
  std::uint64_t pb = 0x7ff0000000000abcull;  // a NaN with a payload
  // The NaN is built by copying its bits, as an arithmetic expression gives no control over the
  // payload. The permutation check by bit pattern then shows whether the payload survives the
  // sort.
  std::memcpy(&payload, &pb, sizeof payload);
  for (int n : kLengths) {
    std::vector<double> x(n);
    for (auto &e : x) {
      unsigned pick = unsigned(gen() % 16);
      // Picks 0..9 take a special value, 10 the payload NaN, and 11..15 a multiple of 1/8 from
      // -125 to 125. The cast to a signed type comes before the subtraction, which would otherwise
      // wrap for remainders below 1000.
      e = pick < 10 ? specials[pick] : pick == 10 ? payload : double(std::int64_t(gen() % 2001) - 1000) / 8;
    }
    vec v = make(x);
    vec_sort(v);
    expect_sorted_with_nans_last(x, v);
    vec_delete(v);
  }
  vec z = make({0.0, -0.0, 0.0, -0.0, NAN, -1.0});
  vec_sort(z);
  EXPECT_EQ(z[0], -1.0);
  EXPECT_TRUE(std::signbit(z[1]) && std::signbit(z[2]));  // −0 before +0
  EXPECT_FALSE(std::signbit(z[3]) || std::signbit(z[4]));
  EXPECT_TRUE(std::isnan(z[5]));
  vec_delete(z);
}

TEST(VecSort, IntsAndBytesMatchStdSort) {
  std::mt19937 gen(3);
  for (int n : kLengths) {
    std::vector<int> x(n);
    for (auto &e : x) {
      unsigned pick = gen() % 8;
      // INT_MIN and INT_MAX each appear about once in eight, so a comparison made by subtracting
      // would overflow and misplace them. Another eighth are small values from -2 to 2 that tie.
      e = pick == 0 ? INT_MIN : pick == 1 ? INT_MAX : pick == 2 ? int(gen() % 5) - 2 : int(gen());
    }
    ivec v = make_i(x);
    ivec_sort(v);
    // x may be sorted only now, after v was filled from its original order; from here on it is the
    // reference.
    std::sort(x.begin(), x.end());
    ASSERT_EQ(to_std(v), x) << n;
    ivec_delete(v);

    bvec b = bvec_new(n);
    std::vector<byte> y(n);
    for (int i = 0; i < n; i++) b[i] = y[i] = byte(gen());
    bvec_sort(b);
    std::sort(y.begin(), y.end());
    ASSERT_TRUE(std::equal(y.begin(), y.end(), b)) << n;
    bvec_delete(b);
  }
}

// ---- permutations of positions ----
TEST(VecSort, SortIndexListsPositionsAndLeavesTheVector) {
  vec v = make({3, 1, 2});
  ivec p = vec_sort_index(v);
  EXPECT_EQ(to_std(p), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(v[0], 3);
  EXPECT_EQ(v[1], 1);
  ivec_delete(p);
  vec_delete(v);

  // Ties keep increasing positions; NaNs go last, in increasing position.
  vec t = make({2, NAN, 1, 2, -0.0, 1, NAN, 0.0});
  // The zeros stand at 4 and 7, the ones at 2 and 5, the twos at 0 and 3, and the NaNs at 1 and 6.
  ivec tp = vec_sort_index(t);
  EXPECT_EQ(to_std(tp), (std::vector<int>{4, 7, 2, 5, 0, 3, 1, 6}));  // −0 before +0
  ivec_delete(tp);
  vec_delete(t);

  ivec e = vec_sort_index(vec_null);
  EXPECT_EQ(ivec_length(e), 0);
  ivec_delete(e);
}

// Expects p to list each position of v once, in the order given by before, with ties in increasing
// position. The predicate must be a strict order that treats equal elements as ties, since
// checking neighbours is enough only if the order is transitive. n comes from p, so v needs at
// least that many elements.
template <class E> void expect_stable_permutation(const E *v, ivec p, bool (*before)(E, E)) {
  idx_t n = ivec_length(p);
  std::vector<bool> seen(size_t(n), false);
  for (idx_t k = 0; k < n; k++) {
    // The bounds are checked first because p[k] then indexes both seen and v. n positions inside
    // 0..n-1 without a repeat are a full permutation.
    ASSERT_GE(p[k], 0);
    ASSERT_LT(p[k], n);
    ASSERT_FALSE(seen[size_t(p[k])]) << "position listed twice";
    seen[size_t(p[k])] = true;
    if (k > 0) {
      E a = v[p[k - 1]], b = v[p[k]];
      ASSERT_FALSE(before(b, a)) << k;
      // Neither element comes before the other, so they are tied and the earlier position has to
      // be listed first.
      if (!before(a, b)) {
        ASSERT_LT(p[k - 1], p[k]) << "tie out of position order at " << k;
      }
    }
  }
}

TEST(VecSort, SortIndexIsAStablePermutationForEveryType) {
  std::mt19937 gen(17);
  for (int n : kLengths) {
    vec v = vec_new(n);
    ivec iv = ivec_new(n);
    bvec bv = bvec_new(n);
    for (int i = 0; i < n; i++) {
      // Numbers are multiples of 1/4 from -5 to 4.75, so long vectors are full of ties. A zero
      // here is +0, which lets the predicate below use plain < and ignore the sign of zero.
      v[i] = (gen() % 10 == 0) ? NAN : double(int(gen() % 40) - 20) / 4;
      iv[i] = int(gen() % 30) - 15;
      bv[i] = byte(gen() % 40);
    }
    ivec p = vec_sort_index(v);
    expect_stable_permutation<double>(v, p, [](double a, double b) {
      // If b is NaN, a comes first only when it is a number; if only a is NaN, a < b is already
      // false. Two NaNs thus count as a tie.
      return std::isnan(b) ? !std::isnan(a) : a < b;  // numbers before NaNs
    });
    ivec ip = ivec_sort_index(iv);
    expect_stable_permutation<int>(iv, ip, [](int a, int b) { return a < b; });
    ivec bp = bvec_sort_index(bv);
    expect_stable_permutation<byte>(bv, bp, [](byte a, byte b) { return a < b; });
    for (ivec x : {p, ip, bp}) ivec_delete(x);
    vec_delete(v);
    ivec_delete(iv);
    bvec_delete(bv);
  }
}

// ---- comparisons and the generic sorts ----
TEST(VecSort, ComparisonsFollowTheQsortConvention) {
  struct {
    double a, b;
    int expect;
  } cases[] = {{1, 2, -1}, {2, 1, 1}, {2, 2, 0}, {0.0, -0.0, 0}, {NAN, 1, -1}, {1, NAN, -1}, {NAN, NAN, -1}};
  for (auto &c : cases) {
    EXPECT_EQ(double_leq(&c.a, &c.b), c.expect) << c.a << " " << c.b;
    // The index comparisons receive pointers to element pointers, hence the address of pa rather
    // than pa itself.
    const void *pa = &c.a, *pb = &c.b;
    EXPECT_EQ(double_leq_index(&pa, &pb), c.expect);
  }
  // INT_MIN - 3 overflows, so a comparison that returned the difference could report the wrong
  // sign.
  int i1 = INT_MIN, i2 = 3;
  EXPECT_EQ(int_leq(&i1, &i2), -1);
  EXPECT_EQ(int_leq(&i2, &i1), 1);
  EXPECT_EQ(int_leq(&i2, &i2), 0);
  const void *q1 = &i1, *q2 = &i2;
  EXPECT_EQ(int_leq_index(&q2, &q1), 1);
  byte b1 = 200, b2 = 100;
  EXPECT_EQ(byte_leq(&b1, &b2), 1);  // unsigned
  const void *r1 = &b1, *r2 = &b2;
  EXPECT_EQ(byte_leq_index(&r2, &r1), -1);
}

TEST(VecSort, GenericSortsWithTheTypedComparisons) {
  std::mt19937 gen(23);
  for (int n : {0, 1, 5, 16, 17, 33, 1000}) {
    std::vector<int> x(n);
    for (auto &e : x) e = int(gen() % 50) - 25;
    ivec v = make_i(x);
    ivec p = Vec_sort_index(v, int_leq_index);
    std::vector<int> order(n);
    for (int i = 0; i < n; i++) order[i] = i;
    // Sorting the positions stably by x keeps equal values in increasing position, the same tie
    // rule that both index sorts have to follow.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return x[a] < x[b]; });
    EXPECT_EQ(to_std(p), order) << n;
    ivec q = ivec_sort_index(v);
    EXPECT_EQ(to_std(q), order) << n;
    // Sorting in place comes after both index calls, because the expected order describes the
    // unsorted vector.
    Vec_sort(v, int_leq);
    std::sort(x.begin(), x.end());
    EXPECT_EQ(to_std(v), x);
    for (ivec t : {v, p, q}) ivec_delete(t);
  }
  vec d = make({3, 1, 2});
  ivec dp = Vec_sort_index(d, double_leq_index);
  EXPECT_EQ(to_std(dp), (std::vector<int>{1, 2, 0}));
  Vec_sort(d, double_leq);
  EXPECT_EQ(d[0], 1);
  EXPECT_EQ(d[2], 3);
  bvec b = bvec_new(3);
  b[0] = 250, b[1] = 3, b[2] = 7;
  Vec_sort(b, byte_leq);
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(b[2], 250);
  // b is already sorted as 3, 7, 250, so its index is the identity.
  ivec bp = Vec_sort_index(b, byte_leq_index);
  EXPECT_EQ(to_std(bp), (std::vector<int>{0, 1, 2}));
  vec_delete(d);
  ivec_delete(dp);
  ivec_delete(bp);
  bvec_delete(b);
}

// Records of 24 bytes: any element size is sorted as a whole element.
struct Record {
  int key;
  // Holds the original position and is not read by the comparison, so the order of tags among
  // equal keys shows whether the sort is stable.
  int tag;
  double weight;
  std::uint64_t pad;
};
// Compares by key alone and returns -1, 0 or 1 without subtracting, so no key can overflow it.
int record_leq(const void *a, const void *b) {
  int x = static_cast<const Record *>(a)->key, y = static_cast<const Record *>(b)->key;
  return x > y ? 1 : x == y ? 0 : -1;
}
int record_leq_index(const void *a, const void *b) {
  return record_leq(*static_cast<const void *const *>(a), *static_cast<const void *const *>(b));
}

TEST(VecSort, GenericSortMovesWholeElementsOfAnySize) {
  const int keys[] = {5, 2, 9, 2, 5, 1, 2};
  const int n = 7;
  Record *v = static_cast<Record *>(__Vec_new(sizeof(Record), n));
  // weight and pad are both derived from key, so a record moved only in part no longer agrees with
  // itself. The cast comes before the shift because a shift by 40 is undefined for a 32-bit int.
  for (int i = 0; i < n; i++) v[i] = Record{keys[i], i, keys[i] * 0.5, std::uint64_t(keys[i]) << 40};
  ivec p = Vec_sort_index(v, record_leq_index);
  EXPECT_EQ(to_std(p), (std::vector<int>{5, 1, 3, 6, 0, 4, 2}));
  Vec_sort(v, record_leq);
  const int tags[] = {5, 1, 3, 6, 0, 4, 2};  // stable: ties in their first order
  for (int i = 0; i < n; i++) {
    EXPECT_EQ(v[i].tag, tags[i]);
    EXPECT_EQ(v[i].weight, v[i].key * 0.5);
    EXPECT_EQ(v[i].pad, std::uint64_t(v[i].key) << 40);
  }
  ivec_delete(p);
  Vec_delete(v);
}

// Comparisons that are not an order: the sort must end, stay inside the
// vector (AddressSanitizer watches) and leave a permutation.
int always_greater(const void *, const void *) { return 1; }
int always_smaller(const void *, const void *) { return -1; }
// Shared by all coin flips and not reset between sorts, so the answers depend on how many
// comparisons came before; the fixed start makes a run repeatable.
unsigned coin_state = 12345;
int coin_flip(const void *, const void *) {
  coin_state = coin_state * 1103515245u + 12345u;
  // The high bits are used since the low bits of such a generator repeat with a short period. The
  // result is -1, 0 or 1.
  return int((coin_state >> 16) % 3) - 1;
}
int coin_flip_index(const void *a, const void *b) { return coin_flip(a, b); }

TEST(VecSort, InconsistentComparisonsCannotBreakTheSort) {
  std::mt19937_64 gen(29);
  for (int n : {2, 17, 100, 5000}) {
    std::vector<double> x(n);
    // About a third of the values are NaN, for which double_leq answers -1 in both operand orders
    // and so contradicts itself.
    for (auto &e : x) e = (gen() % 3 == 0) ? NAN : double(gen() % 100);
    for (int (*cmp)(const void *, const void *) : {double_leq, always_greater, always_smaller, coin_flip}) {
      vec v = make(x);
      Vec_sort(v, cmp);
      // Only the multiset of bit patterns is compared, because no particular order can be expected
      // from these comparisons.
      ASSERT_EQ(sorted_bits(x.data(), n), sorted_bits(v, n));
      ivec p = Vec_sort_index(v, cmp == double_leq ? double_leq_index : coin_flip_index);
      std::vector<int> q = to_std(p);
      // Once sorted, the positions must read 0, 1, ..., n-1; a lost or repeated position breaks
      // the sequence.
      std::sort(q.begin(), q.end());
      for (int i = 0; i < n; i++) ASSERT_EQ(q[i], i);
      ivec_delete(p);
      vec_delete(v);
    }
  }
}

}  // namespace
