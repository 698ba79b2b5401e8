// Regular, random and permuted vectors: values, wrap-around of the integer
// families, draw order and the number of draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "zu/random.h"
#include "zu/vec_gen.h"

namespace {

// Tests the vector generators of the double, int, byte and complex families: ranges, progressions,
// unit roots, random fills and permutations. Deterministic generators are compared with literal
// values or with the same arithmetic redone in the test. Random ones are checked by reseeding and
// replaying the stream, so the order of calls after zu_seed matters: an extra draw in between
// would shift every later comparison. The helper here copies the first n elements of a real, int
// or byte vector to doubles, letting one kind of expected list serve all three.
template <class V> std::vector<double> reals(V v, idx_t n) {
  std::vector<double> out;
  for (idx_t i = 0; i < n; i++) out.push_back(double(v[i]));
  return out;
}

TEST(VecGen, RangeAndOneToNInEveryFamily) {
  // 300 exceeds 256, so the byte vectors must wrap inside the test: bv[299] is 43 and bv1[255] is
  // 0.
  const idx_t n = 300;
  vec v = vec_new_range(n);
  ivec iv = ivec_new_range(n);
  bvec bv = bvec_new_range(n);
  cvec cv = cvec_new_range(n);
  vec v1 = vec_new_1N(n);
  ivec iv1 = ivec_new_1N(n);
  bvec bv1 = bvec_new_1N(n);
  cvec cv1 = cvec_new_1N(n);
  for (idx_t i = 0; i < n; i++) {
    EXPECT_EQ(v[i], double(i));
    EXPECT_EQ(iv[i], i);
    EXPECT_EQ(bv[i], i % 256);  // bytes restart at 0 after 255
    EXPECT_EQ(cv[i].r, double(i));
    EXPECT_EQ(cv[i].i, 0.0);
    EXPECT_EQ(v1[i], double(i + 1));
    EXPECT_EQ(iv1[i], i + 1);
    EXPECT_EQ(bv1[i], (i + 1) % 256);
    EXPECT_EQ(cv1[i].r, double(i + 1));
    EXPECT_EQ(cv1[i].i, 0.0);
  }
  EXPECT_EQ(vec_length(v), n);
  EXPECT_EQ(cvec_length(cv1), n);
  vec_delete(v), ivec_delete(iv), bvec_delete(bv), cvec_delete(cv);
  vec_delete(v1), ivec_delete(iv1), bvec_delete(bv1), cvec_delete(cv1);
}

TEST(VecGen, InPlaceFormsKeepTheLength) {
  // The second argument is larger than the length, so a fill that went by it instead of the length
  // 3 would be noticed in the length checks.
  vec v = vec_new_alloc(3, 10);
  vec_1N(v);
  EXPECT_EQ(vec_length(v), 3);
  EXPECT_EQ(reals(v, 3), (std::vector<double>{1, 2, 3}));
  vec_arithm(v, 5, -2);
  EXPECT_EQ(reals(v, 3), (std::vector<double>{5, 3, 1}));
  // Each element is the previous one times the ratio: 2, 2 * -3 = -6, -6 * -3 = 18.
  vec_geom(v, 2, -3);
  EXPECT_EQ(reals(v, 3), (std::vector<double>{2, -6, 18}));
  vec_range(v);
  EXPECT_EQ(reals(v, 3), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(vec_length(v), 3);
  vec_delete(v);

  ivec iv = ivec_new(4);
  ivec_arithm(iv, 7, 3);
  EXPECT_EQ(reals(iv, 4), (std::vector<double>{7, 10, 13, 16}));
  ivec_geom(iv, -1, 3);
  EXPECT_EQ(reals(iv, 4), (std::vector<double>{-1, -3, -9, -27}));
  ivec_range(iv);
  ivec_1N(iv);
  EXPECT_EQ(reals(iv, 4), (std::vector<double>{1, 2, 3, 4}));
  ivec_delete(iv);

  bvec bv = bvec_new(3);
  bvec_range(bv);
  bvec_1N(bv);
  EXPECT_EQ(reals(bv, 3), (std::vector<double>{1, 2, 3}));
  bvec_arithm(bv, 255, 1);
  EXPECT_EQ(reals(bv, 3), (std::vector<double>{255, 0, 1}));
  // 16 * 16 = 256 is 0 in a byte, and once an element is 0 every later product stays 0.
  bvec_geom(bv, 16, 16);
  EXPECT_EQ(reals(bv, 3), (std::vector<double>{16, 0, 0}));
  bvec_delete(bv);

  cvec cv = cvec_new(2);
  cvec_range(cv);
  EXPECT_EQ(cv[1].r, 1.0);
  cvec_1N(cv);
  EXPECT_EQ(cv[1].r, 2.0);
  // The second element is (1 + 2i) + (-1 + i) = 3i.
  cvec_arithm(cv, cplx_new(1, 2), cplx_new(-1, 1));
  EXPECT_EQ(cv[1].r, 0.0);
  EXPECT_EQ(cv[1].i, 3.0);
  // The second element is 2i * i = -2, which needs the full complex product; multiplying part by
  // part would give 0 + 2i.
  cvec_geom(cv, cplx_new(0, 2), cplx_new(0, 1));
  EXPECT_EQ(cv[1].r, -2.0);
  EXPECT_EQ(cv[1].i, 0.0);
  cvec_delete(cv);
}

TEST(VecGen, ArithmeticProgressionIsARunningSum) {
  vec v = vec_new_arithm(0, 0.1, 10);
  EXPECT_EQ(v[3], 0.30000000000000004);  // 0.1 + 0.1 + 0.1, not 3 * 0.1
  EXPECT_NE(v[3], 0.3);
  double s = 0;
  // Repeats the additions in the same order, so exact equality is expected. Computing first + i *
  // step would round differently and fail, as v[3] already shows.
  for (int i = 0; i < 10; i++, s += 0.1) EXPECT_EQ(v[i], s) << i;
  vec_delete(v);
}

TEST(VecGen, IntegerProgressionsWrap) {
  ivec g = ivec_new_geom(1, 2, 33);
  EXPECT_EQ(g[30], 1 << 30);
  // Doubling 2^30 gives 2^31, which wraps to INT_MIN in 32 bits; doubling again leaves only zero
  // bits.
  EXPECT_EQ(g[31], INT_MIN);
  EXPECT_EQ(g[32], 0);
  ivec a = ivec_new_arithm(INT_MAX - 1, 1, 3);
  EXPECT_EQ(a[1], INT_MAX);
  EXPECT_EQ(a[2], INT_MIN);

  // Bytes: the int scalars count by their low 8 bits (300 is 44, -1 is 255).
  bvec ba = bvec_new_arithm(300, -1, 3);
  EXPECT_EQ(reals(ba, 3), (std::vector<double>{44, 43, 42}));
  bvec bg = bvec_new_geom(3, 3, 7);
  // The wrap happens at 3 * 243 = 729, stored as 217; the next product, reduced again, is 139, the
  // same as 2187 % 256.
  EXPECT_EQ(reals(bg, 7), (std::vector<double>{3, 9, 27, 81, 243, 729 % 256, 2187 % 256}));
  bvec bw = bvec_new_arithm(250, 3, 4);
  // 253 + 3 = 256 is stored as 0, and the progression goes on from there to 3.
  EXPECT_EQ(reals(bw, 4), (std::vector<double>{250, 253, 0, 3}));
  ivec_delete(g), ivec_delete(a), bvec_delete(ba), bvec_delete(bg), bvec_delete(bw);
}

TEST(VecGen, ComplexProgressions) {
  cvec a = cvec_new_arithm(cplx_new(1, -1), cplx_new(0.5, 2), 3);
  EXPECT_EQ(a[2].r, 2.0);
  EXPECT_EQ(a[2].i, 3.0);
  // Powers of i: the complex product, exact here.
  cvec g = cvec_new_geom(cplx_new(2, 0), cplx_new(0, 1), 5);
  const double re[] = {2, 0, -2, 0, 2}, im[] = {0, 2, 0, -2, 0};
  for (int k = 0; k < 5; k++) {
    EXPECT_EQ(g[k].r, re[k]) << k;
    EXPECT_EQ(g[k].i, im[k]) << k;
  }
  cvec_delete(a), cvec_delete(g);
}

TEST(VecGen, UnitRoots) {
  cvec r = cvec_new_unit_roots(4);
  const double re[] = {1, 0, -1, 0}, im[] = {0, 1, 0, -1};
  for (int k = 0; k < 4; k++) {
    // A tolerance is needed because the double pi is not exact, so the cosine at a quarter turn is
    // tiny rather than 0.
    EXPECT_NEAR(r[k].r, re[k], 1e-15) << k;
    EXPECT_NEAR(r[k].i, im[k], 1e-15) << k;
  }
  cvec_delete(r);
  // Element k of N roots uses (2k) * pi / N with the double pi.
  r = cvec_new_unit_roots(7);
  for (int k = 0; k < 7; k++) {
    // The comparison below is exact, so the order of operations counts: 2k times pi is rounded
    // first and divided by N afterwards.
    double a = 2.0 * k * 3.141592653589793 / 7;
    EXPECT_EQ(r[k].r, std::cos(a)) << k;
    EXPECT_EQ(r[k].i, std::sin(a)) << k;
  }
  EXPECT_EQ(r[1].r, std::cos(6.283185307179586 / 7));
  cvec_delete(r);
  r = cvec_new_unit_roots(0);
  EXPECT_EQ(cvec_length(r), 0);
  cvec_delete(r);
}

TEST(VecGen, RandomVectorsDrawInElementOrder) {
  // Pairs each allocating form and in-place form with the scalar draw that must reproduce its
  // elements, so both distributions run through the same checks.
  struct Case {
    const char *name;
    vec (*make)(idx_t);
    void (*fill)(vec);
    double (*draw)(void);
  };
  const Case cases[] = {{"rand", vec_new_rand, vec_rand, zu_rand},
                        {"randn", vec_new_randn, vec_randn, zu_randn}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const idx_t n = 2000;  // spans generator regenerations
    zu_seed(77);
    vec v = c.make(n);
    // Taken straight after the vector was filled, this is the next value of the stream. The replay
    // below reaches the same place after n draws and compares it.
    double after = c.draw();
    zu_seed(77);
    // ASSERT stops at the first mismatch; once the streams are out of step, nearly all of the
    // remaining elements would fail too.
    for (idx_t i = 0; i < n; i++) ASSERT_EQ(v[i], c.draw()) << i;
    EXPECT_EQ(after, c.draw());  // nothing drawn beyond the elements

    vec w = vec_new_alloc(5, 8);
    zu_seed(78);
    c.fill(w);
    zu_seed(78);
    for (idx_t i = 0; i < 5; i++) EXPECT_EQ(w[i], c.draw()) << i;
    EXPECT_EQ(vec_length(w), 5);

    zu_seed(79);
    vec e = c.make(0);
    EXPECT_EQ(vec_length(e), 0);
    double first = c.draw();
    zu_seed(79);
    EXPECT_EQ(first, c.draw());  // an empty vector draws nothing
    vec_delete(v), vec_delete(w), vec_delete(e);
  }
}

TEST(VecGen, PermutationIsTheForwardShuffleOfTheStream) {
  // The draws of the shuffle from an independent copy of the stream.
  const idx_t len = 1000;
  // The same seed is given to the standard generator and to zu_seed, so the expected order is
  // built without using the library's own draws.
  std::mt19937 ref(4242);
  std::vector<int> want(len);
  for (int i = 0; i < len; i++) want[i] = i;
  for (int i = 0; i < len; i++) {
    // The quotient lies in [0, 1), so p runs from i to len - 1 and never leaves the vector. With i
    // = 0, a word of 2^31 gives 0.5 * 1000 = 500. In the last step p can only be i, yet a word is
    // still drawn, which the count check after the shuffle relies on.
    int p = i + int(ref() / 4294967296.0 * (len - i));
    std::swap(want[i], want[p]);
  }
  zu_seed(4242);
  ivec p = ivec_new_perm(len);
  ASSERT_EQ(ivec_length(p), len);
  EXPECT_EQ(std::vector<int>(p, p + len), want);
  EXPECT_EQ(mt19937_rand_int32(), ref());  // exactly len words drawn
  ivec_delete(p);
}

TEST(VecGen, PermutationEdgeLengths) {
  zu_seed(5);
  ivec p = ivec_new_perm(0);
  EXPECT_EQ(ivec_length(p), 0);
  unsigned first = mt19937_rand_int32();
  zu_seed(5);
  EXPECT_EQ(first, mt19937_rand_int32());  // nothing drawn
  ivec_delete(p);

  zu_seed(5);
  p = ivec_new_perm(1);
  ASSERT_EQ(ivec_length(p), 1);
  EXPECT_EQ(p[0], 0);
  unsigned second = mt19937_rand_int32();
  zu_seed(5);
  // Discards the single word the length-1 permutation used, so the next word must equal the one
  // read after it.
  mt19937_rand_int32();
  EXPECT_EQ(second, mt19937_rand_int32());  // one draw
  ivec_delete(p);
}

TEST(VecGen, PermutationsOfThreeAreEquallyLikely) {
  // A biased shuffle (swapping with any element, or never with itself) makes
  // some of the six orders much rarer; 5 standard deviations of a binomial.
  const int trials = 60000;
  std::map<std::vector<int>, int> count;
  zu_seed(2);
  for (int t = 0; t < trials; t++) {
    ivec p = ivec_new_perm(3);
    count[std::vector<int>(p, p + 3)]++;
    ivec_delete(p);
  }
  // All six orders must occur; a shuffle that never left an element in place could not produce the
  // identity.
  ASSERT_EQ(count.size(), 6u);
  // Here e is 10000 and sd about 91, so a count may be off by about 456. Swapping with any element
  // at each step would give 4/27 or 5/27 per order, about 8889 or 11111, well outside that. The
  // fixed seed makes the outcome repeatable.
  const double e = trials / 6.0, sd = std::sqrt(trials * (1 / 6.0) * (5 / 6.0));
  for (auto &[perm, c] : count) EXPECT_NEAR(c, e, 5 * sd);
}

}  // namespace
