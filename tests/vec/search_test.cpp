// Vector search, counting, replacement, binary search, reversal,
// concatenation, gathering by indices and the prefix comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "support/vectors.hpp"
#include "zu/vec_search.h"

namespace {

using namespace zu_test;

// Tests searching, replacing, bisecting, reversing, joining, gathering and comparing across the
// vector families. Functions that return positions hand back a new ivec, which the helper here
// copies into a std::vector so that whole lists can be compared at once. Results are deleted
// separately from their inputs, even when they hold no elements. Null vectors are passed in
// several places and are expected to act like empty ones.
std::vector<int> to_std(ivec v) { return std::vector<int>(v, v + ivec_length(v)); }

TEST(VecSearch, FindCountAndPositions) {
  // Holds a duplicate, a negative zero and a NaN, because matching follows floating-point equality
  // and not the bit pattern.
  vec v = make({1, 2, 1, -0.0, NAN, 3});
  EXPECT_EQ(vec_find_first(v, 1), 0);
  EXPECT_EQ(vec_find_first(v, 3), 5);
  EXPECT_EQ(vec_find_first(v, 0.0), 3);  // 0 equals −0
  EXPECT_EQ(vec_find_first(v, 7), NULL_INDEX);
  EXPECT_EQ(vec_find_first(v, NAN), NULL_INDEX);  // NaN is never found
  EXPECT_EQ(vec_count(v, 1), 2);
  EXPECT_EQ(vec_count(v, NAN), 0);
  ivec p = vec_find(v, 1);
  EXPECT_EQ(to_std(p), (std::vector<int>{0, 2}));
  // No match gives a vector of length 0, which still has to be deleted.
  ivec none = vec_find(v, 7);
  EXPECT_EQ(ivec_length(none), 0);
  vec_delete(v);
  ivec_delete(p);
  ivec_delete(none);

  ivec iv = make_i({4, -4, 4, 4});
  EXPECT_EQ(ivec_find_first(iv, -4), 1);
  EXPECT_EQ(ivec_count(iv, 4), 3);
  ivec ip = ivec_find(iv, 4);
  EXPECT_EQ(to_std(ip), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(ivec_find_first(iv, 5), NULL_INDEX);
  ivec_delete(iv);
  ivec_delete(ip);

  cvec cv = cvec_new(3);
  cv[0] = cplx{1, 2};
  // Shares its real part with the other two elements, so a search that looked at the real part
  // alone would stop at index 0.
  cv[1] = cplx{1, 3};
  cv[2] = cplx{1, 2};
  EXPECT_EQ(cvec_find_first(cv, cplx{1, 3}), 1);
  EXPECT_EQ(cvec_find_first(cv, cplx{2, 1}), NULL_INDEX);  // both parts must match
  EXPECT_EQ(cvec_count(cv, cplx{1, 2}), 2);
  ivec cp = cvec_find(cv, cplx{1, 2});
  EXPECT_EQ(to_std(cp), (std::vector<int>{0, 2}));
  cvec_delete(cv);
  ivec_delete(cp);

  EXPECT_EQ(vec_find_first(vec_null, 0), NULL_INDEX);
  EXPECT_EQ(ivec_count(ivec_null, 0), 0);
}

TEST(VecSearch, ByteSearchesCompareTheLowEightBits) {
  bvec v = make_b({1, 0, 1, 44, 255});
  EXPECT_EQ(bvec_count(v, 257), 2);  // 257 = 256 + 1
  EXPECT_EQ(bvec_find_first(v, -1), 4);  // −1 is 255
  EXPECT_EQ(bvec_find_first(v, 300), 3);  // 300 is 44
  // 513 has the low byte 1, so it finds the two elements equal to 1.
  ivec p = bvec_find(v, 1 + 512);
  EXPECT_EQ(to_std(p), (std::vector<int>{0, 2}));
  // Both arguments are reduced: 257 searches for 1 and 300 stores 44. The element at index 3
  // already held 44 and is not listed, since only replaced positions are.
  ivec r = bvec_replace(v, 257, 300);
  EXPECT_EQ(to_std(r), (std::vector<int>{0, 2}));
  EXPECT_EQ(v[0], 44);
  EXPECT_EQ(v[2], 44);
  EXPECT_EQ(v[1], 0);
  bvec_delete(v);
  ivec_delete(p);
  ivec_delete(r);
}

TEST(VecSearch, ReplaceChangesEveryMatchAndListsThem) {
  vec v = make({1, 2, 1});
  // The returned list gives the replaced positions in ascending order; after the call they can no
  // longer be found by searching for the old value.
  ivec r = vec_replace(v, 1, 5);
  EXPECT_EQ(v[0], 5);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v[2], 5);
  EXPECT_EQ(to_std(r), (std::vector<int>{0, 2}));
  // With no match the list is empty and the vector keeps its contents.
  ivec none = vec_replace(v, 9, 0);
  EXPECT_EQ(ivec_length(none), 0);
  EXPECT_EQ(v[1], 2);
  vec_delete(v);
  ivec_delete(r);
  ivec_delete(none);

  ivec iv = make_i({3, 3, 0});
  ivec ir = ivec_replace(iv, 3, -1);
  EXPECT_EQ(to_std(iv), (std::vector<int>{-1, -1, 0}));
  EXPECT_EQ(to_std(ir), (std::vector<int>{0, 1}));
  ivec_delete(iv);
  ivec_delete(ir);

  cvec cv = cvec_new(2);
  cv[0] = cplx{1, 1};
  cv[1] = cplx{1, -1};
  // The two elements differ only in the sign of the imaginary part, so just index 1 may change.
  ivec cr = cvec_replace(cv, cplx{1, -1}, cplx{0, 9});
  EXPECT_EQ(to_std(cr), (std::vector<int>{1}));
  EXPECT_EQ(cv[1].i, 9);
  EXPECT_EQ(cv[0].i, 1);
  cvec_delete(cv);
  ivec_delete(cr);
}

// ---- binary search ----
TEST(VecSearch, FindSortedFollowsTheBisection) {
  // Each expected value is a position from 0 to n where a could be inserted with the order kept.
  // Among equal elements several positions qualify, and the table fixes one: 3 for {1, 2, 2, 2, 3}
  // and 1 for {2, 2, 2}. A change to the midpoint or to the stopping rule can therefore fail here
  // even if its results still keep the order.
  struct {
    std::vector<double> v;
    double a;
    idx_t expect;
  } cases[] = {
      {{1, 3, 5}, 3, 1}, {{1, 3, 5}, 4, 2},       {{1, 3, 5}, 0, 0},
      {{1, 3, 5}, 6, 3}, {{1, 3, 5}, 5, 2},       {{1, 3, 5}, 1, 0},
      {{1, 2, 2, 2, 3}, 2, 3},  // among equal elements: where the steps end
      {{2, 2, 2}, 2, 1}, {{5}, 5, 0},             {{5}, 6, 1},
      {{5}, 4, 0},       {{}, 1, 0},  // empty: the only position there is
      {{1, 2}, 1.5, 1},  {{-1, -0.0, 0.0, 1}, 0, 2},
  };
  for (auto &c : cases) {
    vec v = make(c.v);
    EXPECT_EQ(vec_find_sorted(v, c.a), c.expect) << "a=" << c.a << " n=" << c.v.size();
    vec_delete(v);
  }
  EXPECT_EQ(vec_find_sorted(vec_null, 3), 0);
  EXPECT_EQ(ivec_find_sorted(ivec_null, 3), 0);
  EXPECT_EQ(bvec_find_sorted(bvec_null, 3), 0);
}

TEST(VecSearch, FindSortedGivesAnOrderKeepingInsertionPosition) {
  std::mt19937 gen(7);
  for (int n : {1, 2, 3, 10, 33, 1000}) {
    std::vector<int> x(n);
    // Only 50 distinct values, -25 to 24, so the longer vectors are full of duplicates. The
    // conversion to int comes before the subtraction; in unsigned arithmetic the negative values
    // would wrap.
    for (int &e : x) e = int(gen() % 50) - 25;
    std::sort(x.begin(), x.end());
    ivec v = make_i(x);
    std::vector<double> xd(x.begin(), x.end());
    vec d = make(xd);
    // Runs past both ends of the value range, so positions 0 and n are reached: -27 is below every
    // element and 27 above.
    for (int a = -27; a <= 27; a++) {
      idx_t p = ivec_find_sorted(v, a);
      ASSERT_GE(p, 0);
      ASSERT_LE(p, n);
      // Position n means after the last element, so there is no x[p] to read; p = 0 likewise has
      // no left neighbour.
      if (p < n) {
        ASSERT_GE(x[p], a) << n << " " << a;
      }
      if (p > 0) {
        ASSERT_LE(x[p - 1], a) << n << " " << a;
      }
      // The two checks above accept any place among equal elements; this one also requires the
      // double and int versions to choose the same place.
      ASSERT_EQ(vec_find_sorted(d, a), p);
    }
    ivec_delete(v);
    vec_delete(d);
  }
  bvec b = make_b({0, 3, 3, 200});
  // 259 has the low byte 3. Comparing the two calls avoids fixing which of the equal elements is
  // chosen.
  EXPECT_EQ(bvec_find_sorted(b, 3 + 256), bvec_find_sorted(b, 3));
  EXPECT_EQ(bvec_find_sorted(b, 201), 4);
  EXPECT_EQ(bvec_find_sorted(b, -56), 3);  // −56 is 200
  bvec_delete(b);
}

// A vector with NaN has no proper order, so no particular position is expected, only one within 0
// to the length.
TEST(VecSearch, FindSortedStaysInsideVectorsHoldingNaN) {
  vec v = make({1, 2, NAN, NAN});
  // The cast makes every item a double, since the list's type cannot be deduced from mixed float
  // and double.
  for (double a : {0.0, 1.5, 3.0, double(NAN)}) {
    idx_t p = vec_find_sorted(v, a);
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 4);
  }
  vec_delete(v);
}

// ---- rearranging ----
TEST(VecSearch, ReverseInPlaceAndNew) {
  cvec c = cvec_new(3);
  c[0] = cplx{1, 2};
  c[1] = cplx{3, 4};
  c[2] = cplx{5, 6};
  // The reversed copy must be taken before the in-place call; made afterwards it would hold the
  // original order and fail the shared checks below.
  cvec cn = cvec_new_reverse(c);
  cvec_reverse(c);
  for (cvec x : {c, cn}) {
    EXPECT_EQ(x[0].r, 5);
    EXPECT_EQ(x[0].i, 6);
    EXPECT_EQ(x[1].r, 3);
    EXPECT_EQ(x[2].r, 1);
    EXPECT_EQ(x[2].i, 2);
  }
  cvec_delete(c);
  cvec_delete(cn);

  // Covers the empty vector and both parities, as an odd length has a middle element that stays
  // where it is.
  for (int n = 0; n < 6; n++) {
    std::vector<int> x(n);
    for (int i = 0; i < n; i++) x[i] = 10 * i + 1;
    ivec v = make_i(x);
    ivec w = ivec_new_reverse(v);
    EXPECT_EQ(to_std(v), x);  // the new form leaves its argument
    ivec_reverse(v);
    std::reverse(x.begin(), x.end());
    EXPECT_EQ(to_std(v), x);
    EXPECT_EQ(to_std(w), x);
    ivec_delete(v);
    ivec_delete(w);
  }
  vec d = make({1, 2});
  vec_reverse(d);
  EXPECT_EQ(d[0], 2);
  bvec b = make_b({9, 8, 7});
  bvec_reverse(b);
  EXPECT_EQ(b[0], 7);
  // The source is already reversed, so reversing it again brings back the original first element,
  // 9.
  bvec br = bvec_new_reverse(b);
  EXPECT_EQ(br[0], 9);
  vec dr = vec_new_reverse(d);
  EXPECT_EQ(dr[0], 1);
  vec_delete(d);
  vec_delete(dr);
  bvec_delete(b);
  bvec_delete(br);
}

TEST(VecSearch, ConcatAndIndexBy) {
  vec a = make({1, 2}), b = make({3});
  vec ab = vec_new_concat(a, b);
  ASSERT_EQ(vec_length(ab), 3);
  EXPECT_EQ(ab[2], 3);
  vec an = vec_new_concat(vec_null, a);
  ASSERT_EQ(vec_length(an), 2);
  EXPECT_EQ(an[0], 1);
  // Joining two nulls still gives a real vector of length 0, not a null, so it is deleted with the
  // others.
  vec nn = vec_new_concat(vec_null, vec_null);
  EXPECT_EQ(vec_length(nn), 0);
  EXPECT_NE(nn, vec_null);

  ivec idx = make_i({2, 0, 0, 1});
  // The result is as long as the index list, not the source, and indices may repeat: {1, 2, 3}
  // gathered by {2, 0, 0, 1} is {3, 1, 1, 2}.
  vec g = vec_index_by(ab, idx);
  ASSERT_EQ(vec_length(g), 4);
  EXPECT_EQ(g[0], 3);
  EXPECT_EQ(g[1], 1);
  EXPECT_EQ(g[2], 1);
  EXPECT_EQ(g[3], 2);
  vec ge = vec_index_by(ab, ivec_null);
  EXPECT_EQ(vec_length(ge), 0);
  for (vec x : {a, b, ab, an, nn, g, ge}) vec_delete(x);

  ivec i1 = make_i({5}), i2 = make_i({6, 7});
  ivec i12 = ivec_new_concat(i1, i2);
  EXPECT_EQ(to_std(i12), (std::vector<int>{5, 6, 7}));
  ivec ig = ivec_index_by(i12, idx);
  EXPECT_EQ(to_std(ig), (std::vector<int>{7, 5, 5, 6}));
  bvec b1 = make_b({1, 2, 3});
  bvec bg = bvec_index_by(b1, idx);
  EXPECT_EQ(bg[0], 3);
  EXPECT_EQ(bg[3], 2);
  // The same vector serves as both operands, so element 3 is the first element again.
  bvec b2 = bvec_new_concat(b1, b1);
  EXPECT_EQ(bvec_length(b2), 6);
  EXPECT_EQ(b2[3], 1);
  cvec c = cvec_new(2);
  c[0] = cplx{1, -1};
  c[1] = cplx{2, -2};
  ivec cidx = make_i({1, 1, 0});
  cvec cg = cvec_index_by(c, cidx);
  ASSERT_EQ(cvec_length(cg), 3);
  EXPECT_EQ(cg[0].i, -2);
  EXPECT_EQ(cg[1].r, 2);
  EXPECT_EQ(cg[2].i, -1);
  cvec cc = cvec_new_concat(c, cg);
  EXPECT_EQ(cvec_length(cc), 5);
  // The joined length is 2 + 3, so index 4 is the last gathered element, a copy of c[0] with
  // imaginary part -1.
  EXPECT_EQ(cc[4].i, -1);
  cvec_delete(cc);
  for (ivec x : {i1, i2, i12, ig, idx, cidx}) ivec_delete(x);
  bvec_delete(b1);
  bvec_delete(bg);
  bvec_delete(b2);
  cvec_delete(c);
  cvec_delete(cg);
}

TEST(VecSearch, GeqComparesThePrefixThenTheLengths) {
  // The result is 1 when no element of a is greater than its partner in b over the shared prefix
  // and a is at least as long as b. An empty a against {1} fails on length alone, while {5}
  // against an empty b has nothing to compare and passes.
  struct {
    std::vector<double> a, b;
    int expect;
  } cases[] = {
      {{1, 2}, {1, 3, 0}, 0},  // shorter first operand
      {{1, 2, 0}, {1, 3}, 1},  // no element greater, longer or equal length
      {{2}, {1}, 0},           // an element greater
      {{1, 3}, {1, 3}, 1},     {{}, {}, 1}, {{}, {1}, 0}, {{5}, {}, 1},
      {{NAN}, {1}, 1},         // an unordered pair is not "greater"
  };
  for (auto &c : cases) {
    vec a = make(c.a), b = make(c.b);
    EXPECT_EQ(vec_geq(a, b), c.expect);
    vec_delete(a);
    vec_delete(b);
  }
  ivec ia = make_i({-1, 5}), ib = make_i({0, 5});
  // Swapping the operands turns the answer round: -1 is not greater than 0, but 0 is greater than
  // -1.
  EXPECT_EQ(ivec_geq(ia, ib), 1);
  EXPECT_EQ(ivec_geq(ib, ia), 0);
  bvec ba = make_b({200}), bb = make_b({100, 0});
  EXPECT_EQ(bvec_geq(ba, bb), 0);  // 200 > 100 (bytes are unsigned)
  // 100 is not greater than 200 and the first operand is longer, so both conditions hold.
  EXPECT_EQ(bvec_geq(bb, ba), 1);
  ivec_delete(ia);
  ivec_delete(ib);
  bvec_delete(ba);
  bvec_delete(bb);
}

}  // namespace
