// Sparse vectors: conversions to and from dense vectors, the cases of the
// dense length, and the sparse inner product.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "zu/vec_gen.h"

namespace {

// Builds a new dense vector that the caller must delete; an empty list gives a vector of length 0.
vec dv(std::vector<double> x) {
  vec v = vec_new(idx_t(x.size()));
  for (std::size_t i = 0; i < x.size(); i++) v[i] = x[i];
  return v;
}
ivec di(std::vector<int> x) {
  ivec v = ivec_new(idx_t(x.size()));
  for (std::size_t i = 0; i < x.size(); i++) v[i] = x[i];
  return v;
}
template <class E> std::vector<E> as_vector(E *v) { return std::vector<E>(v, v + Vec_length(v)); }

TEST(Sparse, FromDenseKeepsTheNonZeroElements) {
  vec v = dv({0, 2.5, 0, -1, -0.0, NAN});
  // The conversion hands back its two results through these pointers, and the test deletes both
  // afterwards.
  ivec svi = nullptr;
  vec sv = nullptr;
  vec_to_spvec(v, &svi, &sv);
  // -0.0 equals 0 and is dropped; NaN is not equal to 0 and is kept.
  EXPECT_EQ(as_vector(svi), (std::vector<int>{1, 3, 5}));
  ASSERT_EQ(vec_length(sv), 3);
  EXPECT_EQ(sv[0], 2.5);
  EXPECT_EQ(sv[1], -1.0);
  EXPECT_TRUE(std::isnan(sv[2]));
  vec_delete(v), ivec_delete(svi), vec_delete(sv);

  ivec iv = di({0, 0, 7, -3, 0});
  ivec isvi = nullptr, isv = nullptr;
  ivec_to_spivec(iv, &isvi, &isv);
  EXPECT_EQ(as_vector(isvi), (std::vector<int>{2, 3}));
  EXPECT_EQ(as_vector(isv), (std::vector<int>{7, -3}));
  ivec_delete(iv), ivec_delete(isvi), ivec_delete(isv);

  ivec zi = nullptr;
  vec zv = nullptr;
  vec_to_spvec(vec_null, &zi, &zv);
  EXPECT_EQ(ivec_length(zi), 0);
  EXPECT_EQ(vec_length(zv), 0);
  ivec_delete(zi), vec_delete(zv);
}

TEST(Sparse, DenseLengthCases) {
  struct Case {
    const char *name;
    std::vector<int> svi;
    std::vector<double> sv;
    // A value of -1 takes the length from the largest position plus one, so positions 1 and 3 give
    // 4; a value of 0 or more fixes the length.
    int n;
    std::vector<double> dense;
  };
  const Case cases[] = {
      {"length from the positions", {1, 3}, {2.5, -1}, -1, {0, 2.5, 0, -1}},
      {"longer than the positions", {1, 3}, {2.5, -1}, 6, {0, 2.5, 0, -1, 0, 0}},
      {"no positions, no length", {}, {}, -1, {}},
      {"no positions", {}, {}, 3, {0, 0, 0}},
      {"positions at or beyond n are left out", {0, 2, 3, 9}, {1, 2, 3, 4}, 3, {1, 0, 2}},
      {"negative positions are left out", {-4, 1}, {5, 6}, -1, {0, 6}},
      {"only negative positions", {-2}, {5}, -1, {}},
      {"zero length", {0, 1}, {1, 2}, 0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ivec svi = di(c.svi);
    vec sv = dv(c.sv);
    vec d = spvec_to_vec(svi, sv, c.n);
    EXPECT_EQ(as_vector(d), c.dense);

    ivec isv = ivec_new(vec_length(sv));
    // The cast truncates, so 2.5 becomes 2; the expected dense values are truncated the same way
    // below, which lets one table serve both element types.
    for (idx_t k = 0; k < vec_length(sv); k++) isv[k] = int(sv[k]);
    ivec id = spivec_to_ivec(svi, isv, c.n);
    // Fatal on a mismatch, because the loop after it indexes id by the expected length.
    ASSERT_EQ(ivec_length(id), idx_t(c.dense.size()));
    for (std::size_t k = 0; k < c.dense.size(); k++) EXPECT_EQ(id[k], int(c.dense[k])) << k;
    ivec_delete(svi), vec_delete(sv), vec_delete(d), ivec_delete(isv), ivec_delete(id);
  }
}

TEST(Sparse, RoundTripThroughTheSparseForm) {
  vec v = dv({0, 0, 3, 0, 0, -7.25, 0, 1e-300, 0, 0});
  ivec svi = nullptr;
  vec sv = nullptr;
  vec_to_spvec(v, &svi, &sv);
  // The dense length has to be passed because trailing zeros leave no trace in the sparse form:
  // the last kept position is 7, so the positions alone would give 8 elements instead of 10.
  vec back = spvec_to_vec(svi, sv, vec_length(v));
  EXPECT_TRUE(vec_eq(v, back));
  vec_delete(v), ivec_delete(svi), vec_delete(sv), vec_delete(back);
}

TEST(Sparse, InnerProductOverCommonPositions) {
  struct Case {
    std::vector<int> i1;
    std::vector<double> v1;
    std::vector<int> i2;
    std::vector<double> v2;
    double want;
  };
  // In the first case the common positions are 2 and 5, giving 2 * 10 + 3 * 30 = 110. Position 3
  // occurs in one operand only and adds nothing. The positions in each operand are listed in
  // increasing order.
  const Case cases[] = {
      {{0, 2, 5}, {1, 2, 3}, {2, 3, 5}, {10, 20, 30}, 110},
      {{0, 1}, {1, 1}, {2, 3}, {5, 5}, 0},
      {{}, {}, {1}, {4}, 0},
      {{4}, {3}, {0, 1, 2, 3, 4}, {9, 9, 9, 9, -2}, -6},
      {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {4, 5, 6}, 32},
  };
  for (const Case &c : cases) {
    ivec i1 = di(c.i1), i2 = di(c.i2);
    vec v1 = dv(c.v1), v2 = dv(c.v2);
    EXPECT_EQ(spvec_inner_product(i1, v1, i2, v2), c.want);
    // Swapping the operands must not change the result, whichever list is longer or ends first.
    EXPECT_EQ(spvec_inner_product(i2, v2, i1, v1), c.want);
    // The values in the table are whole numbers, so the integer copies lose nothing and the same
    // expected product holds.
    ivec w1 = ivec_new(vec_length(v1)), w2 = ivec_new(vec_length(v2));
    for (idx_t k = 0; k < vec_length(v1); k++) w1[k] = int(v1[k]);
    for (idx_t k = 0; k < vec_length(v2); k++) w2[k] = int(v2[k]);
    EXPECT_EQ(spivec_inner_product(i1, w1, i2, w2), int(c.want));
    ivec_delete(i1), ivec_delete(i2), vec_delete(v1), vec_delete(v2), ivec_delete(w1), ivec_delete(w2);
  }
}

TEST(Sparse, IntegerInnerProductWraps) {
  ivec i = di({0, 1});
  // Both products overflow on their own: 65536 * 65536 is 2^32 and wraps to 0, and INT_MAX * 2 is
  // 2^32 - 2 and wraps to -2.
  ivec a = di({65536, INT_MAX}), b = di({65536, 2});
  // 2^32 + 2 * (2^31 - 1) wraps to -2.
  EXPECT_EQ(spivec_inner_product(i, a, i, b), -2);
  ivec_delete(i), ivec_delete(a), ivec_delete(b);
}

}  // namespace
