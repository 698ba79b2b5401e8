// The separable 2D transform: passes and sizes seen by the 1D transform, the
// one-level wavelet equivalence, round trips, and the object's life.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "zu/separable2D.h"
#include "zu/wavelet2D.h"

namespace {

// A 1D transform that copies its input (doubling it on the way forward, so
// the passes show in the result) and logs every call it receives.
struct Recorder {
  zu_transform_t super;
  std::vector<idx_t> *sizes;    // every set_size argument
  std::vector<idx_t> *lengths;  // the length of every vector transformed
  idx_t size;
};

Vec recorder_apply(zu_transform_t *t, Vec v, double factor) {
  Recorder *r = reinterpret_cast<Recorder *>(t);
  r->lengths->push_back(Vec_length(v));
  vec out = vec_new(Vec_length(v));
  for (idx_t i = 0; i < vec_length(out); ++i) out[i] = factor * static_cast<vec>(v)[i];
  return out;
}
Vec recorder_forward(zu_transform_t *t, Vec v) { return recorder_apply(t, v, 2.0); }
Vec recorder_inverse(zu_transform_t *t, Vec v) { return recorder_apply(t, v, 0.5); }
void recorder_output_size(zu_transform_t *, idx_t *n) { *n += 1; }
void recorder_set_size(zu_transform_t *t, idx_t n) {
  Recorder *r = reinterpret_cast<Recorder *>(t);
  r->sizes->push_back(n);
  r->size = n;
}
void recorder_get_size(zu_transform_t *t, idx_t *n) { *n = reinterpret_cast<Recorder *>(t)->size; }

class Separable2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rec = static_cast<Recorder *>(std::malloc(sizeof(Recorder)));
    zu_transform_t_instanciate(&rec->super);
    rec->super.transform = recorder_forward;
    rec->super.itransform = recorder_inverse;
    rec->super.get_output_size = recorder_output_size;
    rec->super.set_size = recorder_set_size;
    rec->super.get_size = recorder_get_size;
    rec->sizes = &sizes;
    rec->lengths = &lengths;
    rec->size = 0;
    sep = zu_separable2D_t_instanciate(static_cast<zu_separable2D_t *>(std::malloc(sizeof(zu_separable2D_t))), 0,
                                       &rec->super);
  }
  void TearDown() override {
    if (sep) sep->super.super.destructor(&sep->super.super);
    rec->super.super.destructor(&rec->super.super);
  }
  mat forward(mat m) { return reinterpret_cast<mat>(sep->super.transform(&sep->super, reinterpret_cast<Mat>(m))); }
  mat inverse(mat m) { return reinterpret_cast<mat>(sep->super.itransform(&sep->super, reinterpret_cast<Mat>(m))); }

  std::vector<idx_t> sizes, lengths;
  Recorder *rec = nullptr;
  zu_separable2D_t *sep = nullptr;
};

mat numbered(idx_t h, idx_t w) {
  mat m = mat_new(h, w);
  for (idx_t y = 0; y < h; ++y)
    for (idx_t x = 0; x < w; ++x) m[y][x] = 10 * y + x;
  return m;
}

TEST_F(Separable2DTest, CreationMagicsAndReference) {
  EXPECT_EQ(sep->super.super.type, 0x299270ffu);
  EXPECT_EQ(sep->super.super.magic, 0x81e73650u);
  EXPECT_EQ(sep->super.magic, 0x46e2af32u);
  EXPECT_EQ(sep->magic, 0x299270ffu);
  EXPECT_EQ(sep->transform, &rec->super);
  EXPECT_EQ(reinterpret_cast<void *>(sep->super.super.destructor), reinterpret_cast<void *>(&zu_object_t_destructor));
}

// Rows first with the 1D size set to the width, then columns with the size
// set to the height; every element goes through both passes once.
TEST_F(Separable2DTest, RowsThenColumnsWithTheirSizes) {
  const struct {
    idx_t h, w;
  } shapes[] = {{3, 5}, {1, 4}, {6, 1}};
  for (const auto &s : shapes) {
    sizes.clear();
    lengths.clear();
    mat m = numbered(s.h, s.w);
    mat t = forward(m);
    ASSERT_EQ(mat_height(t), s.h);
    ASSERT_EQ(mat_width(t), s.w);
    for (idx_t y = 0; y < s.h; ++y)
      for (idx_t x = 0; x < s.w; ++x) EXPECT_EQ(t[y][x], 4.0 * m[y][x]);
    EXPECT_EQ(sizes, (std::vector<idx_t>{s.w, s.h}));
    std::vector<idx_t> expected(std::size_t(s.h), s.w);
    expected.insert(expected.end(), std::size_t(s.w), s.h);
    EXPECT_EQ(lengths, expected);
    mat back = inverse(t);
    EXPECT_TRUE(mat_eq(back, m));
    idx_t n = 0;
    rec->super.get_size(&rec->super, &n);
    EXPECT_EQ(n, s.h);
    mat_delete(m);
    mat_delete(t);
    mat_delete(back);
  }
}

TEST_F(Separable2DTest, SizeOperationsForwardToTheOneDimensionalTransform) {
  sep->super.set_size(&sep->super, 16, 32);
  EXPECT_EQ(sizes, (std::vector<idx_t>{16, 32}));
  idx_t w = 0, h = 0;
  sep->super.get_size(&sep->super, &w, &h);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 32);
  w = 7;
  h = 9;
  sep->super.get_output_size(&sep->super, &w, &h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 10);
}

// Deleting the separable object releases only its own storage.
TEST_F(Separable2DTest, DeletionLeavesTheOneDimensionalTransformAlive) {
  sep->super.super.destructor(&sep->super.super);
  sep = nullptr;
  vec v = vec_new_ones(3);
  vec r = static_cast<vec>(__zu_transform(&rec->super, v));
  EXPECT_EQ(r[2], 2.0);
  vec_delete(v);
  vec_delete(r);
}

mat random_mat(idx_t h, idx_t w, unsigned seed) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> u(0.0, 255.0);
  mat m = mat_new(h, w);
  for (idx_t y = 0; y < h; ++y)
    for (idx_t x = 0; x < w; ++x) m[y][x] = u(g);
  return m;
}

struct Wavelets {
  zu_wavelet_t *w1;
  zu_separable2D_t *sep;
  explicit Wavelets(const zu_wavelet_lifting_t *l) {
    w1 = zu_wavelet_t_instanciate(static_cast<zu_wavelet_t *>(std::malloc(sizeof(zu_wavelet_t))), 0, l, 1);
    sep = zu_separable2D_t_instanciate(static_cast<zu_separable2D_t *>(std::malloc(sizeof(zu_separable2D_t))), 0,
                                       &w1->super);
  }
  ~Wavelets() {
    sep->super.super.destructor(&sep->super.super);
    w1->super.super.destructor(&w1->super.super);
  }
  mat apply(mat m, bool fwd) {
    Mat in = reinterpret_cast<Mat>(m);
    return reinterpret_cast<mat>(fwd ? sep->super.transform(&sep->super, in) : sep->super.itransform(&sep->super, in));
  }
};

// One level of the 2D wavelet is the separable transform over one level of
// the 1D wavelet of the same scheme: same quadrants, same places. The two
// normalise the high band differently (1D divides by the scale, 2D
// multiplies by its reciprocal), so they agree to rounding, not to the bit.
TEST(Separable2DWavelet, OneLevelEqualsTheTwoDimensionalWavelet) {
  for (const zu_wavelet_lifting_t *l : {zu_wavelet_lifting_53, zu_wavelet_lifting_97}) {
    for (idx_t h : {8, 9, 31}) {
      for (idx_t w : {8, 13, 40}) {
        Wavelets s(l);
        mat m = random_mat(h, w, unsigned(h * w));
        mat a = s.apply(m, true);
        mat b = zu_dwt2D(m, l, 1);
        mat ai = s.apply(m, false);
        mat bi = zu_idwt2D(m, l, 1);
        for (idx_t y = 0; y < h; ++y)
          for (idx_t x = 0; x < w; ++x) {
            ASSERT_NEAR(a[y][x], b[y][x], 1e-12 * (1 + std::fabs(b[y][x]))) << h << "x" << w << " " << y << "," << x;
            ASSERT_NEAR(ai[y][x], bi[y][x], 1e-12 * (1 + std::fabs(bi[y][x]))) << h << "x" << w;
          }
        for (mat p : {m, a, b, ai, bi}) mat_delete(p);
      }
    }
  }
}

TEST(Separable2DWavelet, EightByEightRoundTripLeavesTheWaveletSizedEight) {
  Wavelets s(zu_wavelet_lifting_97);
  mat m = random_mat(8, 8, 88);
  mat t = s.apply(m, true);
  EXPECT_EQ(s.w1->length, 8);
  mat back = s.apply(t, false);
  EXPECT_EQ(s.w1->length, 8);
  for (idx_t y = 0; y < 8; ++y)
    for (idx_t x = 0; x < 8; ++x) EXPECT_NEAR(back[y][x], m[y][x], 1e-12);
  for (mat p : {m, t, back}) mat_delete(p);
}

}  // namespace
