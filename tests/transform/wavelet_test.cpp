// The one-dimensional lifting wavelet: golden values worked by hand, bit-exact
// agreement with the step-by-step reference in wavelet_reference.hpp on many
// lengths and levels, the layout and its subbands, and the object's life.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "io/scratch_files.hpp"
#include "support/diagnostic_lines.hpp"
#include "transform/wavelet_reference.hpp"
#include "zu/wavelet.h"

namespace {

ref::Line random_line(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> u(-255.0, 255.0);
  ref::Line v(n);
  for (double &x : v) x = u(g);
  return v;
}

vec to_vec(const ref::Line &l) {
  vec v = vec_new(idx_t(l.size()));
  for (std::size_t i = 0; i < l.size(); ++i) v[i] = l[i];
  return v;
}

// Index of the first element whose bits differ, or -1.
long first_difference(vec v, const ref::Line &l) {
  if (std::size_t(vec_length(v)) != l.size()) return -2;
  for (std::size_t i = 0; i < l.size(); ++i)
    if (std::memcmp(&v[i], &l[i], sizeof(double)) != 0) return long(i);
  return -1;
}

zu_wavelet_t *new_wavelet(const zu_wavelet_lifting_t *l, int levels) {
  return zu_wavelet_t_instanciate(static_cast<zu_wavelet_t *>(std::malloc(sizeof(zu_wavelet_t))), 0, l,
                                  levels);
}

void delete_wavelet(zu_wavelet_t *w) { w->super.super.destructor(&w->super.super); }

TEST(WaveletLifting, BuiltInSchemesHoldTheirLiterals) {
  ASSERT_EQ(zu_wavelet_lifting_53->count, 2);
  EXPECT_EQ(zu_wavelet_lifting_53->scale, 1.41421);
  EXPECT_EQ(zu_wavelet_lifting_53->step[0], -0.5);
  EXPECT_EQ(zu_wavelet_lifting_53->step[1], 0.25);
  ASSERT_EQ(zu_wavelet_lifting_97->count, 4);
  EXPECT_EQ(zu_wavelet_lifting_97->scale, 1.149604398);
  const double s97[] = {-1.586134342, -0.052980118, 0.882911075, 0.443506852};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(zu_wavelet_lifting_97->step[i], s97[i]) << i;
}

// Worked by hand from the predict/update rules with the 5/3 scheme.
TEST(WaveletDwt, FiveThreeOneLevelGoldenValues) {
  struct Case {
    std::vector<double> in, out;
  } cases[] = {
      // predict: v1 = 2 - 0.5*(1+3) = 0, v3 = 4 - 2*0.5*3 = 1;
      // update: v0 = 1 + 2*0.25*0 = 1, v2 = 3 + 0.25*(0+1) = 3.25.
      {{1, 2, 3, 4}, {1.41421, 3.25 * 1.41421, 0, 1 / 1.41421}},
      // Odd length: both details vanish, the updates leave 1, 3, 5.
      {{1, 2, 3, 4, 5}, {1.41421, 3 * 1.41421, 5 * 1.41421, 0, 0}},
      // Length 2: d = x1 + 2*(-0.5)*x0 = 3, a = x0 + 2*0.25*d = 3.5.
      {{2, 5}, {3.5 * 1.41421, 3 / 1.41421}},
  };
  for (const Case &c : cases) {
    vec v = to_vec(c.in);
    vec t = zu_dwt(v, zu_wavelet_lifting_53, 1);
    ASSERT_EQ(vec_length(t), idx_t(c.out.size()));
    for (std::size_t i = 0; i < c.out.size(); ++i) EXPECT_DOUBLE_EQ(t[i], c.out[i]) << c.in.size() << " @" << i;
    vec back = zu_idwt(t, zu_wavelet_lifting_53, 1);
    for (std::size_t i = 0; i < c.in.size(); ++i) EXPECT_NEAR(back[i], c.in[i], 1e-12);
    vec_delete(v);
    vec_delete(t);
    vec_delete(back);
  }
}

// The library lifts in bands, pipelined and vectorised; the reference lifts
// the interleaved signal step by step. Every bit must agree, forward and
// inverse, on odd and even lengths, short signals and ones long enough to
// span several internal chunks.
TEST(WaveletDwt, MatchesReferenceBitForBit) {
  const std::size_t lengths[] = {2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 31, 64, 100, 1000, 2047, 2048, 2049, 4099, 10007};
  const struct {
    const zu_wavelet_lifting_t *lib;
    ref::Scheme ref;
  } schemes[] = {{zu_wavelet_lifting_53, ref::s53()}, {zu_wavelet_lifting_97, ref::s97()}};
  for (const auto &s : schemes) {
    for (std::size_t L : lengths) {
      for (int levels = 1; levels <= 5; ++levels) {
        if (ref::ceil_shift(L, levels - 1) < 2) break;
        ref::Line x = random_line(L, unsigned(L * 7 + levels));
        vec v = to_vec(x);
        vec t = zu_dwt(v, s.lib, levels);
        EXPECT_EQ(first_difference(t, ref::dwt(x, s.ref, levels)), -1)
            << "forward L=" << L << " levels=" << levels << " count=" << s.lib->count;
        // Inverse of arbitrary coefficients, not only of a forward result.
        vec u = zu_idwt(v, s.lib, levels);
        EXPECT_EQ(first_difference(u, ref::idwt(x, s.ref, levels)), -1)
            << "inverse L=" << L << " levels=" << levels << " count=" << s.lib->count;
        vec back = zu_idwt(t, s.lib, levels);
        for (std::size_t i = 0; i < L; ++i) ASSERT_NEAR(back[i], x[i], 1e-11) << L << " " << levels;
        vec_delete(v);
        vec_delete(t);
        vec_delete(u);
        vec_delete(back);
      }
    }
  }
}

// Any record of the same form works, including longer and empty schemes.
TEST(WaveletDwt, CustomSchemesMatchReference) {
  const double six[] = {-0.7, 0.2, 0.4, -0.15, -0.3, 0.1};
  const zu_wavelet_lifting_t lib[] = {{6, 1.3, six}, {0, 2.0, six}};
  const ref::Scheme refs[] = {{{six, six + 6}, 1.3}, {{}, 2.0}};
  for (int k = 0; k < 2; ++k) {
    for (std::size_t L : {2u, 3u, 11u, 3001u}) {
      ref::Line x = random_line(L, unsigned(L));
      vec v = to_vec(x);
      vec t = zu_dwt(v, &lib[k], 2);
      EXPECT_EQ(first_difference(t, ref::dwt(x, refs[k], 2)), -1) << k << " " << L;
      vec back = zu_idwt(t, &lib[k], 2);
      EXPECT_EQ(first_difference(back, ref::idwt(ref::dwt(x, refs[k], 2), refs[k], 2)), -1) << k << " " << L;
      vec_delete(v);
      vec_delete(t);
      vec_delete(back);
    }
  }
}

TEST(WaveletDwt, ZeroLevelsCopy) {
  ref::Line x = random_line(13, 3);
  vec v = to_vec(x);
  vec t = zu_dwt(v, zu_wavelet_lifting_97, 0);
  vec u = zu_idwt(v, zu_wavelet_lifting_97, 0);
  EXPECT_EQ(first_difference(t, x), -1);
  EXPECT_EQ(first_difference(u, x), -1);
  EXPECT_NE(t, v);
  vec_delete(v);
  vec_delete(t);
  vec_delete(u);
}

// A level with a single sample passes it through: L = 1 with one level is a
// copy, and L = 5 with four levels equals L = 5 with three (n(3) = 1), the
// fourth level leaving the last approximation alone. Run under
// AddressSanitizer this also shows nothing outside the signal is touched.
TEST(WaveletDwt, SingleSampleLevelsPassThrough) {
  const struct {
    std::size_t L;
    int levels, same_as;
  } cases[] = {{1, 1, 0}, {1, 3, 0}, {5, 4, 3}, {5, 9, 3}, {3, 40, 2}, {2, 2, 1}, {9, 5, 4}};
  for (const auto &c : cases) {
    ref::Line x = random_line(c.L, unsigned(c.L + 100));
    vec v = to_vec(x);
    vec t = zu_dwt(v, zu_wavelet_lifting_97, c.levels);
    vec t2 = zu_dwt(v, zu_wavelet_lifting_97, c.same_as);
    EXPECT_EQ(first_difference(t, ref::Line(t2, t2 + c.L)), -1) << c.L << " " << c.levels;
    vec back = zu_idwt(t, zu_wavelet_lifting_97, c.levels);
    for (std::size_t i = 0; i < c.L; ++i) EXPECT_NEAR(back[i], x[i], 1e-12);
    vec_delete(v);
    vec_delete(t);
    vec_delete(t2);
    vec_delete(back);
  }
  vec e = vec_new(0);
  vec te = zu_dwt(e, zu_wavelet_lifting_53, 2);
  EXPECT_EQ(vec_length(te), 0);
  vec_delete(e);
  vec_delete(te);
}

TEST(WaveletSplit, LayoutOfNineSamplesThreeLevels) {
  ref::Line x = random_line(9, 9);
  vec v = to_vec(x);
  vec t = zu_dwt(v, zu_wavelet_lifting_97, 3);
  vec *bands = zu_wavelet_split(t, 3);
  const idx_t lengths[] = {2, 1, 2, 4};
  const idx_t starts[] = {0, 2, 3, 5};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(vec_length(bands[i]), lengths[i]) << i;
    for (idx_t k = 0; k < lengths[i]; ++k) EXPECT_EQ(bands[i][k], t[starts[i] + k]);
  }
  // Only the level-1 details depend on nothing but the first level: they are
  // the high half of a one-level transform.
  vec t1 = zu_dwt(v, zu_wavelet_lifting_97, 1);
  for (idx_t k = 0; k < 4; ++k) EXPECT_EQ(bands[3][k], t1[5 + k]);
  vec m = zu_wavelet_merge(bands, 3);
  EXPECT_TRUE(vec_eq(m, t));
  for (int i = 0; i < 4; ++i) vec_delete(bands[i]);
  std::free(bands);
  vec_delete(m);
  vec_delete(t1);
  vec_delete(t);
  vec_delete(v);
}

TEST(WaveletSplit, SplitMergeRoundTripAndZeroLevels) {
  for (idx_t L : {1, 2, 7, 16, 33}) {
    for (int nb : {0, 1, 3}) {
      vec v = to_vec(random_line(std::size_t(L), unsigned(L)));
      vec *bands = zu_wavelet_split(v, nb);
      idx_t total = 0;
      for (int i = 0; i <= nb; ++i) total += vec_length(bands[i]);
      EXPECT_EQ(total, L);
      if (nb > 0) {
        EXPECT_EQ(vec_length(bands[nb]), L / 2);
      }
      vec m = zu_wavelet_merge(bands, nb);
      EXPECT_TRUE(vec_eq(m, v)) << L << " " << nb;
      for (int i = 0; i <= nb; ++i) vec_delete(bands[i]);
      std::free(bands);
      vec_delete(m);
      vec_delete(v);
    }
  }
}

TEST(WaveletObject, CreationSetsMagicsSlotsAndNoSize) {
  zu_wavelet_t *w = new_wavelet(zu_wavelet_lifting_53, 2);
  EXPECT_EQ(w->super.super.type, 0x8ba63118u);
  EXPECT_EQ(w->super.super.magic, 0x81e73650u);
  EXPECT_EQ(w->super.magic, 0xaa709ce4u);
  EXPECT_EQ(w->magic, 0x8ba63118u);
  EXPECT_EQ(reinterpret_cast<void *>(w->super_destructor), reinterpret_cast<void *>(&zu_object_t_destructor));
  EXPECT_EQ(w->lifting, zu_wavelet_lifting_53);
  EXPECT_EQ(w->levels, 2);
  EXPECT_EQ(w->level, 0);
  EXPECT_EQ(w->length, 0);
  idx_t n = 77;
  __zu_transform_get_output_size(&w->super, &n);
  EXPECT_EQ(n, 77);
  __zu_transform_get_size(&w->super, &n);
  EXPECT_EQ(n, 0);
  delete_wavelet(w);
}

// A prepared object keeps its work vectors across calls; an unprepared one
// prepares the input's length for the call and releases it again.
TEST(WaveletObject, PreparedAndOneShotSizes) {
  ref::Line x = random_line(8, 8);
  vec v = to_vec(x);
  zu_wavelet_t *w = new_wavelet(zu_wavelet_lifting_97, 2);

  vec t = static_cast<vec>(__zu_transform(&w->super, v));
  EXPECT_EQ(w->length, 0);
  EXPECT_EQ(w->level, 2);
  vec back = static_cast<vec>(__zu_itransform(&w->super, t));
  EXPECT_EQ(w->length, 0);
  EXPECT_EQ(w->level, 0);

  __zu_transform_set_size(&w->super, 8);
  idx_t n = 0;
  __zu_transform_get_size(&w->super, &n);
  EXPECT_EQ(n, 8);
  ASSERT_NE(w->current, nullptr);
  ASSERT_NE(w->next, nullptr);
  EXPECT_EQ(vec_length(w->current), 8);
  vec t2 = static_cast<vec>(__zu_transform(&w->super, v));
  vec t3 = static_cast<vec>(__zu_transform(&w->super, v));
  EXPECT_EQ(w->length, 8);
  EXPECT_TRUE(vec_eq(t2, t));
  EXPECT_TRUE(vec_eq(t3, t));
  vec back2 = static_cast<vec>(__zu_itransform(&w->super, t2));
  EXPECT_TRUE(vec_eq(back2, back));
  EXPECT_EQ(first_difference(t2, ref::dwt(x, ref::s97(), 2)), -1);

  // The prepared length rules: a longer input gives its first 8 samples.
  vec longer = to_vec(random_line(12, 8));
  for (int i = 0; i < 8; ++i) longer[i] = v[i];
  vec t4 = static_cast<vec>(__zu_transform(&w->super, longer));
  EXPECT_TRUE(vec_eq(t4, t));

  __zu_transform_set_size(&w->super, 0);
  EXPECT_EQ(w->length, 0);
  for (vec p : {v, t, back, t2, t3, back2, longer, t4}) vec_delete(p);
  delete_wavelet(w);
}

// A wavelet prepared for 64 samples must not read past a shorter input nor
// take an inverse input of another length: both give zeros of the input's
// length and a warning, and the object stays usable.
TEST(WaveletObject, InputsThePreparedLengthCannotTake) {
  zu_wavelet_t *w = new_wavelet(zu_wavelet_lifting_97, 3);
  __zu_transform_set_size(&w->super, 64);
  struct Case {
    bool forward;
    idx_t length;
    const char *warning;
  } cases[] = {
      {true, 8, "__wavelet_transform: 8 elements for a wavelet prepared for 64"},
      {true, 0, "__wavelet_transform: 0 elements for a wavelet prepared for 64"},
      {false, 8, "__wavelet_itransform: 8 elements for a wavelet prepared for 64"},
      {false, 65, "__wavelet_itransform: 65 elements for a wavelet prepared for 64"},
  };
  for (const Case &c : cases) {
    vec in = to_vec(random_line(std::size_t(c.length), 3));
    vec out = nullptr;
    scratch::Printed p = scratch::capture([&] {
      out = static_cast<vec>(c.forward ? __zu_transform(&w->super, in) : __zu_itransform(&w->super, in));
    });
    EXPECT_THAT(p.err, ::testing::MatchesRegex(zu_test::warning_line(c.warning))) << c.warning;
    ASSERT_EQ(vec_length(out), c.length) << c.warning;
    for (idx_t i = 0; i < c.length; ++i) EXPECT_EQ(out[i], 0.0) << c.warning;
    vec_delete(in);
    vec_delete(out);
  }
  ref::Line x = random_line(64, 4);
  vec v = to_vec(x);
  vec t = static_cast<vec>(__zu_transform(&w->super, v));
  EXPECT_EQ(first_difference(t, ref::dwt(x, ref::s97(), 3)), -1);
  vec_delete(v);
  vec_delete(t);
  delete_wavelet(w);
}

}  // namespace
