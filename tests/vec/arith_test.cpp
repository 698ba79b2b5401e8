// Vector arithmetic: element formulas, int wrap-around, the complex scaled
// division, summation order of inner products and convolution, and function
// application.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "support/vectors.hpp"
#include "zu/vec_arith.h"

namespace {

using namespace zu_test;

// Values that exercise rounding, signed zeros, infinities and NaN.
const std::vector<double> kSample = {1.0, -2.5, 0.1, -0.0, 0.0, 7.0, 1e308, -1e-310,
                                     INFINITY, -3.75, NAN, 1.0 / 3, 5.0};

// Every element-wise double operation must give, bit for bit, the scalar IEEE
// formula for every element, at every length (the kernels move elements in
// pairs and finish with a scalar tail) and whether or not the operands alias.
struct ScalarCase {
  const char *name;
  void (*op)(vec, double);
  double (*expect)(double x, double a);
};
const ScalarCase kScalarCases[] = {
    {"incr", vec_incr, [](double x, double a) { return x + a; }},
    {"decr", vec_decr, [](double x, double a) { return x - a; }},
    {"mul_by", vec_mul_by, [](double x, double a) { return x * a; }},
    {"div_by", vec_div_by, [](double x, double a) { return x * (1.0 / a); }},
    {"pow", vec_pow, [](double x, double a) { return std::pow(x, a); }},
};

TEST(VecArith, ScalarOperationsMatchTheElementFormulaAtEveryLength) {
  for (const auto &c : kScalarCases) {
    for (double a : {3.0, -0.7, 0.0}) {
      for (size_t n = 0; n <= kSample.size(); n++) {
        std::vector<double> x(kSample.begin(), kSample.begin() + n);
        vec v = make(x);
        c.op(v, a);
        ASSERT_EQ(vec_length(v), idx_t(n));
        for (size_t i = 0; i < n; i++)
          ASSERT_EQ(bits(v[i]), bits(c.expect(x[i], a))) << c.name << " a=" << a << " i=" << i;
        vec_delete(v);
      }
    }
  }
}

TEST(VecArith, DivByMultipliesByTheReciprocalWhileDivDivides) {
  // x·(1/3) and x/3 differ in the last bit for several small integers
  // (5, 7, 10, ...); both operations must keep their own rounding.
  std::vector<double> x;
  for (int i = 1; i < 30; i++) x.push_back(i);
  vec by = make(x), div = make(x), three = vec_new_set(3.0, idx_t(x.size()));
  vec_div_by(by, 3.0);
  vec_div(div, three);
  int differing = 0;
  for (size_t i = 0; i < x.size(); i++) {
    EXPECT_EQ(bits(by[i]), bits(x[i] * (1.0 / 3.0)));
    EXPECT_EQ(bits(div[i]), bits(x[i] / 3.0));
    differing += by[i] != div[i];
  }
  EXPECT_GT(differing, 0);  // the sample does tell the two apart
  vec_delete(by);
  vec_delete(div);
  vec_delete(three);
}

struct PairCase {
  const char *name;
  void (*op)(vec, vec);
  vec (*new_op)(vec, vec);
  double (*expect)(double, double);
};
const PairCase kPairCases[] = {
    {"add", vec_add, vec_new_add, [](double x, double y) { return x + y; }},
    {"sub", vec_sub, vec_new_sub, [](double x, double y) { return x - y; }},
    {"mul", vec_mul, vec_new_mul, [](double x, double y) { return x * y; }},
    {"div", vec_div, vec_new_div, [](double x, double y) { return x / y; }},
};

TEST(VecArith, VectorOperationsInPlaceNewAndAliased) {
  std::vector<double> y = {2.0, 0.5, -0.0, 3.0, -1e308, 1e-300, NAN, 4.0, -2.0, 0.25, 9.0, -6.0, 1.5};
  for (const auto &c : kPairCases) {
    for (size_t n = 0; n <= kSample.size(); n++) {
      std::vector<double> x(kSample.begin(), kSample.begin() + n);
      vec v1 = make(x), v2 = make(y);  // v2 longer than v1: only length(v1) counts
      vec fresh = c.new_op(v1, v2);
      ASSERT_EQ(vec_length(fresh), idx_t(n));
      for (size_t i = 0; i < n; i++) {
        ASSERT_EQ(bits(v1[i]), bits(x[i])) << "new_" << c.name << " changed its argument";
        ASSERT_EQ(bits(fresh[i]), bits(c.expect(x[i], y[i]))) << c.name << " i=" << i;
      }
      c.op(v1, v2);
      for (size_t i = 0; i < n; i++) ASSERT_EQ(bits(v1[i]), bits(c.expect(x[i], y[i])));
      for (size_t i = 0; i < y.size(); i++) ASSERT_EQ(bits(v2[i]), bits(y[i]));
      vec self = make(x);
      c.op(self, self);
      for (size_t i = 0; i < n; i++) ASSERT_EQ(bits(self[i]), bits(c.expect(x[i], x[i])));
      vec_delete(v1);
      vec_delete(v2);
      vec_delete(fresh);
      vec_delete(self);
    }
  }
}

TEST(VecArith, LargeNewFormsMatchTheElementFormula) {
  // Results of several MiB are written by another path (streaming stores);
  // an odd length also exercises its scalar tail.
  const idx_t n = 600003;
  vec a = vec_new(n), b = vec_new(n);
  for (idx_t i = 0; i < n; i++) {
    a[i] = 0.1 * i - 7;
    b[i] = (i % 5 == 0) ? -0.0 : 1.0 / (i + 1);
  }
  for (const auto &c : kPairCases) {
    vec r = c.new_op(a, b);
    ASSERT_EQ(vec_length(r), n);
    for (idx_t i = 0; i < n; i++) ASSERT_EQ(bits(r[i]), bits(c.expect(a[i], b[i]))) << c.name << " " << i;
    vec_delete(r);
  }
  vec_delete(a);
  vec_delete(b);
}

TEST(VecArith, OneArgumentFunctions) {
  vec v = make({4, -4, 0, NAN});
  vec_sqrt(v);
  EXPECT_EQ(v[0], 2.0);
  EXPECT_EQ(v[1], -4.0);  // below zero: left alone
  EXPECT_EQ(bits(v[2]), bits(0.0));
  EXPECT_TRUE(std::isnan(v[3]));
  vec_delete(v);

  v = make({0.0, -0.0, 2.5, -1.0});
  vec_neg(v);
  EXPECT_TRUE(std::signbit(v[0]) && v[0] == 0);  // 0 becomes −0
  EXPECT_EQ(bits(v[1]), bits(0.0));
  EXPECT_EQ(v[2], -2.5);
  EXPECT_EQ(v[3], 1.0);
  vec_delete(v);

  v = make({-0.0, -3.0, 2.0, -INFINITY, -NAN, -5.0});
  vec_abs(v);
  EXPECT_TRUE(std::signbit(v[0]));  // −0 is not below 0: stays −0
  EXPECT_EQ(v[1], 3.0);
  EXPECT_EQ(v[2], 2.0);
  EXPECT_EQ(v[3], INFINITY);
  EXPECT_TRUE(std::isnan(v[4]) && std::signbit(v[4]));  // nor is a NaN
  EXPECT_EQ(v[5], 5.0);
  vec_delete(v);

  v = make({-3.0, 1.5, 0.1});
  vec_sqr(v);
  EXPECT_EQ(v[0], 9.0);
  EXPECT_EQ(v[1], 2.25);
  EXPECT_EQ(bits(v[2]), bits(0.1 * 0.1));
  vec_delete(v);

  const std::vector<double> x = {0.5, 1.0, 10.0, 1e-300, -1.0, 0.0};
  struct {
    void (*op)(vec);
    double (*f)(double);
  } lib[] = {{vec_log, [](double t) { return std::log(t); }},
             {vec_log10, [](double t) { return std::log10(t); }},
             {vec_exp, [](double t) { return std::exp(t); }}};
  for (auto &c : lib) {
    v = make(x);
    c.op(v);
    for (size_t i = 0; i < x.size(); i++) {
      double e = c.f(x[i]);
      EXPECT_TRUE(bits(v[i]) == bits(e) || (std::isnan(v[i]) && std::isnan(e))) << i;
    }
    vec_delete(v);
  }
}

TEST(VecArith, NewAbsAndPowLeaveTheirArgument) {
  vec v = make({-1, 2, -0.0});
  vec a = vec_new_abs(v);
  ASSERT_EQ(vec_length(a), 3);
  EXPECT_EQ(a[0], 1.0);
  EXPECT_EQ(a[1], 2.0);
  EXPECT_TRUE(std::signbit(a[2]));
  EXPECT_EQ(v[0], -1.0);
  vec p = vec_new_pow(v, 2.0);
  EXPECT_EQ(p[0], 1.0);
  EXPECT_EQ(p[1], 4.0);
  EXPECT_EQ(v[1], 2.0);
  vec_delete(v);
  vec_delete(a);
  vec_delete(p);

  ivec iv = make_i({-5, INT_MIN, 7});
  ivec ia = ivec_new_abs(iv);
  EXPECT_EQ(ia[0], 5);
  EXPECT_EQ(ia[1], INT_MIN);  // wraps onto itself
  EXPECT_EQ(ia[2], 7);
  EXPECT_EQ(iv[0], -5);
  ivec_delete(iv);
  ivec_delete(ia);
}

// ---- ints: two's complement wrap-around, truncating division ----
TEST(VecArith, IntOperationsWrapAround) {
  ivec v = make_i({INT_MAX, INT_MIN, 7, -7, 65536});
  ivec_incr(v, 1);
  EXPECT_EQ(v[0], INT_MIN);
  EXPECT_EQ(v[1], INT_MIN + 1);
  ivec_decr(v, 2);
  EXPECT_EQ(v[0], INT_MAX - 1);
  EXPECT_EQ(v[1], INT_MAX);
  ivec_mul_by(v, 2);
  EXPECT_EQ(v[0], -4);  // 2·(2^31 − 2) mod 2^32
  EXPECT_EQ(v[1], -2);
  EXPECT_EQ(v[2], 12);
  EXPECT_EQ(v[4], 131070);
  ivec_delete(v);

  v = make_i({65536, INT_MIN, -3});
  ivec_sqr(v);
  EXPECT_EQ(v[0], 0);  // 2^32 wraps to 0
  EXPECT_EQ(v[1], 0);
  EXPECT_EQ(v[2], 9);
  ivec_delete(v);

  v = make_i({INT_MIN, 5, 0});
  ivec_neg(v);
  EXPECT_EQ(v[0], INT_MIN);
  EXPECT_EQ(v[1], -5);
  EXPECT_EQ(v[2], 0);
  ivec_abs(v);
  EXPECT_EQ(v[0], INT_MIN);
  EXPECT_EQ(v[1], 5);
  ivec_delete(v);
}

TEST(VecArith, IntDivisionTruncatesTowardZero) {
  ivec v = make_i({7, -7, INT_MIN});
  ivec_div_by(v, 2);
  EXPECT_EQ(v[0], 3);
  EXPECT_EQ(v[1], -3);
  EXPECT_EQ(v[2], INT_MIN / 2);
  ivec_delete(v);

  v = make_i({INT_MIN, 9});
  ivec_div_by(v, -1);
  EXPECT_EQ(v[0], INT_MIN);  // the one overflowing quotient wraps
  EXPECT_EQ(v[1], -9);
  ivec_delete(v);

  ivec a = make_i({7, -7, 9, INT_MIN, INT_MAX}), b = make_i({2, 2, -4, -1, INT_MIN});
  ivec q = ivec_new_div(a, b);
  EXPECT_EQ(q[0], 3);
  EXPECT_EQ(q[1], -3);
  EXPECT_EQ(q[2], -2);
  EXPECT_EQ(q[3], INT_MIN);
  EXPECT_EQ(q[4], 0);
  EXPECT_EQ(a[0], 7);

  struct {
    ivec (*new_op)(ivec, ivec);
    void (*op)(ivec, ivec);
    int expect[5];
  } cases[] = {
      {ivec_new_add, ivec_add, {9, -5, 5, INT_MAX, -1}},
      {ivec_new_sub, ivec_sub, {5, -9, 13, INT_MIN + 1, -1}},
      {ivec_new_mul, ivec_mul, {14, -14, -36, INT_MIN, INT_MIN}},
  };
  for (auto &c : cases) {
    ivec r = c.new_op(a, b);
    ivec in_place = ivec_clone(a);
    c.op(in_place, b);
    for (int i = 0; i < 5; i++) {
      EXPECT_EQ(r[i], c.expect[i]) << i;
      EXPECT_EQ(in_place[i], c.expect[i]) << i;
    }
    ivec_delete(r);
    ivec_delete(in_place);
  }
  ivec_div(a, b);
  EXPECT_TRUE(ivec_eq(a, q));
  ivec_delete(a);
  ivec_delete(b);
  ivec_delete(q);
}

// ---- complex ----
TEST(VecArith, ComplexScalarOperations) {
  cvec v = make_c({{1, 2}, {-3, 0.5}});
  cvec_incr_real(v, 1);
  EXPECT_EQ(v[0].r, 2);
  EXPECT_EQ(v[0].i, 2);
  cvec_decr_real(v, 0.5);
  EXPECT_EQ(v[1].r, -2.5);
  EXPECT_EQ(v[1].i, 0.5);
  cvec_mul_by_real(v, 2);
  EXPECT_EQ(v[0].r, 3);
  EXPECT_EQ(v[0].i, 4);
  cvec_div_by_real(v, 10);  // both parts times the double nearest 1/10
  EXPECT_EQ(bits(v[0].r), bits(3 * (1.0 / 10)));
  EXPECT_EQ(bits(v[1].i), bits(1.0 * (1.0 / 10)));
  cvec_delete(v);

  v = make_c({{1, 2}, {0, -1}});
  cvec_incr(v, cplx{1, 1});
  EXPECT_EQ(v[0].r, 2);
  EXPECT_EQ(v[0].i, 3);
  cvec_decr(v, cplx{2, 0});
  EXPECT_EQ(v[1].r, -1);
  EXPECT_EQ(v[1].i, 0);
  cvec_mul_by(v, cplx{0, 1});  // times i: (a, b) -> (−b, a)
  EXPECT_EQ(v[0].r, -3);
  EXPECT_EQ(v[0].i, 0);
  cvec_conj(v);
  EXPECT_EQ(v[1].i, 1);  // (0 − 1i) conjugated
  cvec_neg(v);
  EXPECT_EQ(v[0].r, 3);
  EXPECT_EQ(v[1].i, -1);
  cvec_delete(v);
}

TEST(VecArith, ComplexDivisionUsesTheScaledMethod) {
  cvec a = make_c({{1, 0}, {1e300, 1e300}, {3, 4}});
  cvec b = make_c({{0, 2}, {1e300, 1e300}, {1, 2}});
  cvec_div(a, b);
  EXPECT_EQ(a[0].r, 0);
  EXPECT_EQ(a[0].i, -0.5);
  EXPECT_EQ(a[1].r, 1);
  EXPECT_EQ(a[1].i, 0);
  EXPECT_EQ(a[2].r, 2.2);  // (3+4i)/(1+2i) = 2.2 − 0.4i, exact on this path
  EXPECT_EQ(bits(a[2].i), bits(-0.4));
  cvec_delete(a);
  cvec_delete(b);

  // 1/(1e300 + 1e300i) would overflow through c² + e²; the scaled
  // reciprocal is (0.5e-300, −0.5e-300).
  cvec v = make_c({{1e300, 1e300}, {2e300, 0}});
  cvec_div_by(v, cplx{1e300, 1e300});
  EXPECT_DOUBLE_EQ(v[0].r, 1);
  EXPECT_EQ(v[0].i, 0);
  EXPECT_DOUBLE_EQ(v[1].r, 1);
  EXPECT_DOUBLE_EQ(v[1].i, -1);
  cvec_delete(v);
}

TEST(VecArith, ComplexDivByFormsTheReciprocalInClosedForm) {
  // Divisor −0 + 2i (|c| < |e|): t = −0, h = 2, r = (t/h, −1/h) = (−0, −0.5).
  // Then (1 − 0i)·r has real part 1·(−0) − (−0)·(−0.5) = −0 − 0 = −0. A
  // reciprocal formed as the general quotient of 1 + 0i would have a +0 real
  // part and give +0 here.
  cvec v = make_c({{1, -0.0}});
  cvec_div_by(v, cplx{-0.0, 2});
  EXPECT_TRUE(std::signbit(v[0].r) && v[0].r == 0);
  EXPECT_EQ(v[0].i, -0.5);
  cvec_delete(v);

  // Divisor 4 + 0i (second branch): t = 0, h = 4, r = (0.25, −0/4 = −0).
  // (2 + 0i)·r: imaginary part 2·(−0) + 0.25·0 = −0 + 0 = +0; real 0.5.
  v = make_c({{2, 0}, {0, 8}});
  cvec_div_by(v, cplx{4, 0});
  EXPECT_EQ(v[0].r, 0.5);
  EXPECT_EQ(bits(v[0].i), bits(0.0));
  EXPECT_EQ(v[1].i, 2);
  cvec_delete(v);

  // Against an independent evaluation of the reciprocal formula.
  const cplx divisors[] = {{3, 7}, {-7, 3}, {1e-200, 5e-201}, {0.1, -0.3}};
  for (cplx d : divisors) {
    double t, h;
    cplx r;
    if (std::fabs(d.r) < std::fabs(d.i)) {
      t = d.r / d.i, h = d.i + d.r * t, r = {t / h, -1 / h};
    } else {
      t = d.i / d.r, h = d.r + d.i * t, r = {1 / h, -t / h};
    }
    cplx x = {1.25, -3.5};
    cvec w = make_c({x});
    cvec_div_by(w, d);
    EXPECT_EQ(bits(w[0].r), bits(x.r * r.r - x.i * r.i));
    EXPECT_EQ(bits(w[0].i), bits(x.r * r.i + r.r * x.i));
    cvec_delete(w);
  }
}

TEST(VecArith, ComplexVectorProductsAndModuli) {
  cvec a = make_c({{1, 2}, {3, 4}}), b = make_c({{3, 4}, {1, 2}});
  cvec p = cvec_clone(a);
  cvec_mul(p, b);
  EXPECT_EQ(p[0].r, -5);
  EXPECT_EQ(p[0].i, 10);
  cvec c = cvec_clone(a);
  cvec_conj_mul(c, b);  // (1+2i)(3−4i) = 11 + 2i
  EXPECT_EQ(c[0].r, 11);
  EXPECT_EQ(c[0].i, 2);
  cvec s = cvec_clone(a);
  cvec_add(s, b);
  EXPECT_EQ(s[1].r, 4);
  EXPECT_EQ(s[1].i, 6);
  cvec_sub(s, b);
  EXPECT_EQ(s[1].r, 3);
  EXPECT_EQ(s[1].i, 4);

  cvec m = make_c({{3, 4}, {1e300, 1e300}, {0, 0}, {-0.0, -2}});
  vec mod = cvec_new_abs(m);
  ASSERT_EQ(vec_length(mod), 4);
  EXPECT_EQ(mod[0], 5);
  EXPECT_DOUBLE_EQ(mod[1], 1.4142135623730951e300);  // finite: no overflow
  EXPECT_EQ(mod[2], 0);
  EXPECT_EQ(mod[3], 2);
  cvec_abssqr(m);
  EXPECT_EQ(m[0].r, 25);
  EXPECT_EQ(m[0].i, 0);
  EXPECT_EQ(m[3].r, 4);
  for (cvec x : {a, b, p, c, s, m}) cvec_delete(x);
  vec_delete(mod);
}

// ---- sums in index order ----
TEST(VecArith, InnerProductAddsInIncreasingIndex) {
  // In index order: ((1e16 + 1) − 1e16) + 1 = (1e16 − 1e16) + 1 = 1 (1e16 + 1
  // rounds back to 1e16). Pairwise sums would give 0, reversed order 0.
  vec x = make({1e16, 1, -1e16, 1}), ones = vec_new_ones(4);
  EXPECT_EQ(vec_inner_product(x, ones), 1.0);
  // Reversed: ((1 − 1e16) + 1) + 1e16: 1 − 1e16 rounds to −1e16, giving 0.
  vec r = make({1, -1e16, 1, 1e16});
  EXPECT_EQ(vec_inner_product(r, ones), 0.0);
  vec_delete(x);
  vec_delete(r);
  vec_delete(ones);

  // The running sum starts from +0, so a lone −0 product gives +0.
  vec z = make({-0.0}), one = make({1});
  EXPECT_FALSE(std::signbit(vec_inner_product(z, one)));
  EXPECT_EQ(vec_inner_product(vec_null, vec_null), 0.0);
  vec_delete(z);
  vec_delete(one);

  vec a = make({0.5, 2, 3}), longer = make({3, -1, 0.25, 99});
  ivec ia = make_i({3, -1, 4, 99});
  EXPECT_EQ(vec_inner_product(a, longer), 0.25);  // only length(v1) terms
  EXPECT_EQ(vecivec_inner_product(a, ia), 11.5);
  vec_delete(a);
  vec_delete(longer);
  ivec_delete(ia);
}

TEST(VecArith, RobustInnerProductCompensates) {
  // 1 + ten products of 1e-16: the plain running sum never leaves 1; the
  // compensated one reaches 0x1.0000000000005p+0, the double nearest to
  // 1 + 1e-15 (worked through the recurrence by hand and by a script).
  std::vector<double> x(11, 1e-16);
  x[0] = 1;
  vec v = make(x), ones = vec_new_ones(11);
  EXPECT_EQ(vec_inner_product(v, ones), 1.0);
  EXPECT_EQ(vec_inner_product_robust(v, ones), 0x1.0000000000005p+0);
  EXPECT_EQ(vec_inner_product_robust(vec_null, ones), 0.0);  // empty: 0
  vec one = make({-0.0});
  EXPECT_TRUE(std::signbit(vec_inner_product_robust(one, ones)));  // starts at v1[0]·v2[0]
  vec_delete(v);
  vec_delete(ones);
  vec_delete(one);
}

TEST(VecArith, IntInnerProductsWrap) {
  ivec a = make_i({65536, 65536}), b = make_i({65536, 1});
  EXPECT_EQ(ivec_inner_product(a, b), 65536);  // 2^32 + 2^16 mod 2^32
  ivec big = make_i({INT_MAX, INT_MAX}), ones = ivec_new_ones(2);
  EXPECT_EQ(ivec_inner_product(big, ones), -2);
  bvec bv = bvec_new(2);
  bv[0] = 255;
  bv[1] = 2;
  ivec w = make_i({-1, 3});
  EXPECT_EQ(bvecivec_inner_product(bv, w), -249);
  ivec m = make_i({INT_MAX, 1});
  // 255·(2^31 − 1) + 2 = 255·2^31 − 253 ≡ 2^31 − 253 (mod 2^32).
  EXPECT_EQ(bvecivec_inner_product(bv, m), 2147483395);
  for (ivec x : {a, b, big, ones, w, m}) ivec_delete(x);
  bvec_delete(bv);
}

// ---- convolution ----
TEST(VecArith, ConvolutionIsTheFullLinearOne) {
  struct {
    std::vector<double> a, b, expect;
  } cases[] = {
      {{1, 2}, {1, 1, 1}, {1, 3, 3, 2}},
      {{}, {1, 1, 1}, {0, 0}},
      {{1, 1, 1}, {}, {0, 0}},
      {{}, {}, {}},  // two empty operands: an empty result
      {{2}, {3}, {6}},
      {{1, -1, 2}, {0.5, 4}, {0.5, 3.5, -3, 8}},
      // Element 2 adds 1·1, then 1e16·1, then −1e16·1 (i increasing): 0.
      // Added in the other order it would be 1.
      {{1, 1e16, -1e16}, {1, 1, 1}, {1, 1e16 + 1, 0, 0, -1e16}},
  };
  for (auto &c : cases) {
    vec a = make(c.a), b = make(c.b);
    vec r = vec_conv(a, b);
    ASSERT_EQ(vec_length(r), idx_t(c.expect.size()));
    for (size_t k = 0; k < c.expect.size(); k++) EXPECT_EQ(r[k], c.expect[k]) << k;
    vec_delete(a);
    vec_delete(b);
    vec_delete(r);
  }
}

TEST(VecArith, IntConvolutionWraps) {
  ivec a = make_i({1, 2}), b = make_i({1, 1, 1});
  ivec r = ivec_conv(a, b);
  ASSERT_EQ(ivec_length(r), 4);
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[1], 3);
  EXPECT_EQ(r[2], 3);
  EXPECT_EQ(r[3], 2);
  ivec big = make_i({INT_MAX, INT_MAX}), two = make_i({2});
  ivec w = ivec_conv(big, two);
  EXPECT_EQ(w[0], -2);
  ivec e = ivec_conv(ivec_null, ivec_null);
  EXPECT_EQ(ivec_length(e), 0);
  EXPECT_NE(e, ivec_null);
  for (ivec x : {a, b, r, big, two, w, e}) ivec_delete(x);
}

// ---- applying functions ----
struct CallLog {
  std::vector<double> seen;
};
double record_and_double(double x, zu_args_t args) {
  static_cast<CallLog *>(args)->seen.push_back(x);
  return 2 * x;
}
int record_and_negate(int x, zu_args_t args) {
  static_cast<CallLog *>(args)->seen.push_back(x);
  return -x;
}

TEST(VecArith, ApplyFunctionCallsOncePerElementInOrder) {
  CallLog log;
  vec v = make({3, 1, 2});
  vec w = vec_new_apply_function(v, record_and_double, &log);
  EXPECT_EQ(log.seen, (std::vector<double>{3, 1, 2}));
  EXPECT_EQ(v[0], 3);
  EXPECT_EQ(w[0], 6);
  EXPECT_EQ(w[2], 4);
  vec_apply_function(v, record_and_double, &log);
  EXPECT_EQ(log.seen.size(), 6u);
  EXPECT_EQ(v[1], 2);

  log.seen.clear();
  vec_apply_function(vec_null, record_and_double, &log);
  vec e = vec_new_apply_function(vec_null, record_and_double, &log);
  EXPECT_TRUE(log.seen.empty());
  EXPECT_EQ(vec_length(e), 0);

  ivec iv = make_i({5, -6});
  ivec iw = ivec_new_apply_function(iv, record_and_negate, &log);
  EXPECT_EQ(iw[0], -5);
  EXPECT_EQ(iv[0], 5);
  EXPECT_EQ(ivec_apply_function(iv, record_and_negate, &log), iv);
  EXPECT_EQ(iv[1], 6);
  EXPECT_EQ(log.seen, (std::vector<double>{5, -6, 5, -6}));
  for (vec x : {v, w, e}) vec_delete(x);
  ivec_delete(iv);
  ivec_delete(iw);
}

int twice(int x) { return 2 * x; }

TEST(VecArith, PlainFunctionsGoThroughTheAdapter) {
  zu_plain_args_t a = {static_cast<double (*)(double)>(std::log)};
  vec v = make({1, std::exp(2.0), 0.5});
  vec_apply_function(v, zu_apply_plain, &a);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(bits(v[1]), bits(std::log(std::exp(2.0))));
  EXPECT_EQ(bits(v[2]), bits(std::log(0.5)));
  vec_delete(v);

  zu_iplain_args_t b = {twice};
  ivec iv = make_i({4, -1});
  ivec_apply_function(iv, zu_iapply_plain, &b);
  EXPECT_EQ(iv[0], 8);
  EXPECT_EQ(iv[1], -2);
  ivec_delete(iv);
}

}  // namespace
