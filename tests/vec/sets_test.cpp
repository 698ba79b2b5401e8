// Set operations: unique values, union and intersection, for doubles, ints
// and bytes, against std::set and on the cases with NaN and signed zeros.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "support/vectors.hpp"
#include "zu/vec_search.h"

namespace {

using namespace zu_test;

// Copies n elements into doubles so that one expected vector serves all three element types; every
// int and byte value has an exact double, so nothing is rounded. A length of 0 gives an empty
// vector, and v still belongs to the caller.
template <class E> std::vector<double> as_doubles(const E *v, idx_t n) {
  return std::vector<double>(v, v + n);
}

// The same cases for the three element types (all values fit a byte).
struct SetCase {
  // The expected fields are written in increasing order without repeats, because results are
  // compared element by element and their order counts as much as their values.
  std::vector<int> a, b, unique_a, uni, inter;
};
// The last row holds 255 and 128: compared as signed bytes they would sort ahead of 0, and the
// expected 0, 128, 255 would not match.
const SetCase kCases[] = {
    {{3, 1, 3, 2}, {}, {1, 2, 3}, {1, 2, 3}, {}},
    {{2, 1}, {3, 2}, {1, 2}, {1, 2, 3}, {2}},
    {{2, 5}, {1, 3, 5}, {2, 5}, {1, 2, 3, 5}, {5}},
    {{7, 7, 1}, {7, 9}, {1, 7}, {1, 7, 9}, {7}},
    {{}, {}, {}, {}, {}},
    {{4, 4, 4}, {4}, {4}, {4}, {4}},
    {{0, 255, 128}, {128, 0}, {0, 128, 255}, {0, 128, 255}, {0, 128}},
};

TEST(VecSets, ExamplesForEveryType) {
  for (const auto &c : kCases) {
    std::vector<double> ad(c.a.begin(), c.a.end()), bd(c.b.begin(), c.b.end());
    auto expect = [](const std::vector<int> &x) { return std::vector<double>(x.begin(), x.end()); };

    vec a = make(ad), b = make(bd);
    vec u = vec_new_unique(a), un = vec_new_union(a, b), in = vec_new_intersection(a, b);
    EXPECT_EQ(as_doubles(u, vec_length(u)), expect(c.unique_a));
    EXPECT_EQ(as_doubles(un, vec_length(un)), expect(c.uni));
    EXPECT_EQ(as_doubles(in, vec_length(in)), expect(c.inter));
    EXPECT_EQ(as_doubles(a, vec_length(a)), ad);  // operands untouched
    // Operands and results are five separate vectors owned by the test, so each is deleted once; a
    // result sharing memory with an operand would be freed twice here.
    for (vec x : {a, b, u, un, in}) vec_delete(x);

    ivec ia = make_i(c.a), ib = make_i(c.b);
    ivec iu = ivec_new_unique(ia), iun = ivec_new_union(ia, ib), iin = ivec_new_intersection(ia, ib);
    EXPECT_EQ(as_doubles(iu, ivec_length(iu)), expect(c.unique_a));
    EXPECT_EQ(as_doubles(iun, ivec_length(iun)), expect(c.uni));
    EXPECT_EQ(as_doubles(iin, ivec_length(iin)), expect(c.inter));
    EXPECT_EQ(as_doubles(ia, ivec_length(ia)), ad);
    for (ivec x : {ia, ib, iu, iun, iin}) ivec_delete(x);

    bvec ba = make_b(c.a), bb = make_b(c.b);
    bvec bu = bvec_new_unique(ba), bun = bvec_new_union(ba, bb), bin = bvec_new_intersection(ba, bb);
    EXPECT_EQ(as_doubles(bu, bvec_length(bu)), expect(c.unique_a));
    EXPECT_EQ(as_doubles(bun, bvec_length(bun)), expect(c.uni));
    EXPECT_EQ(as_doubles(bin, bvec_length(bin)), expect(c.inter));
    for (bvec x : {ba, bb, bu, bun, bin}) bvec_delete(x);
  }
}

TEST(VecSets, AgreeWithStdSetOnRandomData) {
  std::mt19937 gen(41);
  for (int n : {1, 10, 300, 5000}) {
    for (int range : {5, 300, 100000}) {
      // With n / 2 + 1 elements y is not empty even for n = 1, and for the larger n the two
      // operands differ in length.
      std::vector<int> x(n), y(n / 2 + 1);
      // The remainder is taken in unsigned arithmetic and shifted afterwards, so range 5 gives
      // -2..2. Range 5 forces many repeats, range 100000 makes them rare.
      for (auto &e : x) e = int(gen() % unsigned(range)) - range / 2;
      for (auto &e : y) e = int(gen() % unsigned(range)) - range / 2;
      // A std::set iterates in increasing order without repeats, which is the layout the library
      // results must have, so its contents serve directly as the reference.
      std::set<int> sx(x.begin(), x.end()), sy(y.begin(), y.end()), su = sx, si;
      su.insert(sy.begin(), sy.end());
      for (int e : sx)
        if (sy.count(e)) si.insert(e);

      ivec a = make_i(x), b = make_i(y);
      ivec u = ivec_new_unique(a), un = ivec_new_union(a, b), in = ivec_new_intersection(a, b);
      EXPECT_EQ(std::vector<int>(u, u + ivec_length(u)), std::vector<int>(sx.begin(), sx.end()));
      EXPECT_EQ(std::vector<int>(un, un + ivec_length(un)), std::vector<int>(su.begin(), su.end()));
      EXPECT_EQ(std::vector<int>(in, in + ivec_length(in)), std::vector<int>(si.begin(), si.end()));
      for (ivec t : {a, b, u, un, in}) ivec_delete(t);

      std::vector<double> xd(x.begin(), x.end()), yd(y.begin(), y.end());
      for (auto &e : xd) e /= 8;  // exact quarters and eighths
      for (auto &e : yd) e /= 8;
      std::set<double> dx(xd.begin(), xd.end()), dy(yd.begin(), yd.end()), du = dx;
      du.insert(dy.begin(), dy.end());
      vec da = make(xd), db = make(yd);
      vec dun = vec_new_union(da, db);
      EXPECT_EQ(std::vector<double>(dun, dun + vec_length(dun)), std::vector<double>(du.begin(), du.end()));
      vec_delete(da);
      vec_delete(db);
      vec_delete(dun);

      std::set<int> bx, by, bi;
      bvec ba = bvec_new(n), bb = bvec_new(idx_t(y.size()));
      // Narrowing keeps the value modulo 256: -1 becomes 255, and several ints can fall on one
      // byte. The reference sets are therefore filled from the stored bytes instead of reusing sx
      // and sy.
      for (int i = 0; i < n; i++) bx.insert(ba[i] = byte(x[i]));
      for (size_t i = 0; i < y.size(); i++) by.insert(bb[i] = byte(y[i]));
      for (int e : bx)
        if (by.count(e)) bi.insert(e);
      bvec bin = bvec_new_intersection(ba, bb);
      EXPECT_EQ(std::vector<int>(bin, bin + bvec_length(bin)), std::vector<int>(bi.begin(), bi.end()));
      for (bvec t : {ba, bb, bin}) bvec_delete(t);
    }
  }
}

TEST(VecSets, NaNEqualsNothingAndZerosCountOnce) {
  vec a = make({NAN, 1, NAN, 1, -0.0, 0.0});
  vec u = vec_new_unique(a);
  ASSERT_EQ(vec_length(u), 4);  // −0, 1, NaN, NaN
  EXPECT_TRUE(u[0] == 0 && std::signbit(u[0]));  // the one sorted first
  EXPECT_EQ(u[1], 1);
  // NaN compares unequal even to itself, so these two are tested with isnan, and both survive as
  // separate unique values.
  EXPECT_TRUE(std::isnan(u[2]) && std::isnan(u[3]));

  vec b = make({2, NAN, 0.0});
  vec un = vec_new_union(a, b);
  // The unique operands have 4 and 3 elements and share only the zero, which gives 4 + 3 - 1 = 6.
  // The check is fatal because the lines below index up to un[5].
  ASSERT_EQ(vec_length(un), 6);  // 0, 1, 2 and the three NaNs
  EXPECT_EQ(un[0], 0);
  EXPECT_EQ(un[1], 1);
  EXPECT_EQ(un[2], 2);
  for (int i = 3; i < 6; i++) EXPECT_TRUE(std::isnan(un[i]));

  vec in = vec_new_intersection(a, b);
  ASSERT_EQ(vec_length(in), 1);  // 0 only: no NaN is in both
  EXPECT_EQ(in[0], 0);
  for (vec x : {a, b, u, un, in}) vec_delete(x);
}

TEST(VecSets, EmptyOperandsAndCapacities) {
  // A null operand counts as empty, yet the result is a real vector of length 0 that has to be
  // deleted.
  vec e1 = vec_new_unique(vec_null);
  EXPECT_EQ(vec_length(e1), 0);
  EXPECT_NE(e1, vec_null);
  vec one = make({2, 1});
  vec e2 = vec_new_intersection(one, vec_null);
  EXPECT_EQ(vec_length(e2), 0);
  vec u = vec_new_union(vec_null, one);
  ASSERT_EQ(vec_length(u), 2);
  EXPECT_EQ(u[0], 1);
  // The union is made with room for both unique operands, the
  // intersection for the smaller one.
  vec other = make({3, 2, 3});
  vec un = vec_new_union(one, other), in = vec_new_intersection(one, other);
  // Capacity is counted after repeats are dropped: {2, 1} and {3, 2, 3} have 2 unique values each,
  // so there is room for 4, not 5. The shared 2 leaves a length of 3.
  EXPECT_EQ(vec_length_max(un), 4);
  EXPECT_EQ(vec_length(un), 3);
  EXPECT_EQ(vec_length_max(in), 2);
  EXPECT_EQ(vec_length(in), 1);
  for (vec x : {e1, one, e2, u, other, un, in}) vec_delete(x);
  bvec be = bvec_new_union(bvec_null, bvec_null);
  EXPECT_EQ(bvec_length(be), 0);
  bvec_delete(be);
}

}  // namespace
