// The two-dimensional lifting wavelet: the worked 4 x 4 example, bit-exact
// agreement with the step-by-step reference in wavelet_reference.hpp, the
// quadrant layout and the buffer places, subbands, and the object's life.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "support/address_space.hpp"
#include "support/diagnostic_lines.hpp"
#include "transform/wavelet_reference.hpp"
#include "zu/wavelet2D.h"

namespace {

ref::Image random_image(std::size_t W, std::size_t H, unsigned seed) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> u(0.0, 255.0);
  ref::Image m(H, ref::Line(W));
  for (auto &row : m)
    for (double &x : row) x = u(g);
  return m;
}

mat to_mat(const ref::Image &m) {
  const idx_t H = idx_t(m.size()), W = H ? idx_t(m[0].size()) : 0;
  mat r = mat_new(H, W);
  for (idx_t y = 0; y < H; ++y)
    for (idx_t x = 0; x < W; ++x) r[y][x] = m[std::size_t(y)][std::size_t(x)];
  return r;
}

// "" when every bit agrees, else where the first difference is.
std::string compare(mat m, const ref::Image &e) {
  if (std::size_t(mat_height(m)) != e.size() || (!e.empty() && std::size_t(mat_width(m)) != e[0].size()))
    return "size differs";
  for (std::size_t y = 0; y < e.size(); ++y)
    for (std::size_t x = 0; x < e[y].size(); ++x)
      if (std::memcmp(&m[y][x], &e[y][x], sizeof(double)) != 0)
        return "differs at row " + std::to_string(y) + " column " + std::to_string(x);
  return "";
}

zu_wavelet2D_t *new_wavelet2D(const zu_wavelet_lifting_t *l, int levels) {
  return zu_wavelet2D_t_instanciate(static_cast<zu_wavelet2D_t *>(std::malloc(sizeof(zu_wavelet2D_t))), 0, l,
                                    levels);
}
void delete_object(zu_wavelet2D_t *w) { w->super.super.destructor(&w->super.super); }
mat forward(zu_wavelet2D_t *w, mat m) {
  return reinterpret_cast<mat>(w->super.transform(&w->super, reinterpret_cast<Mat>(m)));
}
mat inverse(zu_wavelet2D_t *w, mat m) {
  return reinterpret_cast<mat>(w->super.itransform(&w->super, reinterpret_cast<Mat>(m)));
}

struct SchemePair {
  const zu_wavelet_lifting_t *lib;
  ref::Scheme ref;
};
const SchemePair kSchemes[] = {{zu_wavelet_lifting_53, ref::s53()}, {zu_wavelet_lifting_97, ref::s97()}};

TEST(Wavelet2DDwt, FiveThreeOneLevelFourByFour) {
  ref::Image in = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
  const double expected[4][4] = {
      {1.99999, 6.499967, 0, 1}, {19.999899, 24.499877, 0, 1}, {0, 0, 0, 0}, {4, 4, 0, 0}};
  mat m = to_mat(in);
  mat t = zu_dwt2D(m, zu_wavelet_lifting_53, 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_NEAR(t[y][x], expected[y][x], 1e-6) << y << "," << x;
  // low_low carries the factor 1.41421^2 on the 1-level 5/3 approximation.
  EXPECT_DOUBLE_EQ(t[0][0], 1.41421 * 1.41421);
  mat_delete(m);
  mat_delete(t);
}

// The library lifts bands in place, all columns of a block together and
// pipelined down the rows; the reference lifts one interleaved line at a
// time. Forward and inverse must agree to the bit, including blocks under
// 4 rows or columns at the deeper levels and single-sample lines.
TEST(Wavelet2DDwt, MatchesReferenceBitForBit) {
  const struct {
    std::size_t W, H;
  } sizes[] = {{4, 4},   {9, 7},   {7, 9},   {16, 12}, {33, 17}, {64, 64},  {100, 37}, {37, 100},
               {255, 129}, {1, 1}, {1, 6}, {6, 1},   {2, 3},   {3, 2},   {5, 5}};
  for (const SchemePair &s : kSchemes) {
    for (const auto &sz : sizes) {
      for (int levels = 1; levels <= 4; ++levels) {
        ref::Image img = random_image(sz.W, sz.H, unsigned(sz.W * 31 + sz.H + levels));
        mat m = to_mat(img);
        mat t = zu_dwt2D(m, s.lib, levels);
        EXPECT_EQ(compare(t, ref::dwt2D(img, s.ref, levels)), "")
            << "forward " << sz.W << "x" << sz.H << " levels " << levels << " count " << s.lib->count;
        mat u = zu_idwt2D(m, s.lib, levels);
        EXPECT_EQ(compare(u, ref::idwt2D(img, s.ref, levels)), "")
            << "inverse " << sz.W << "x" << sz.H << " levels " << levels << " count " << s.lib->count;
        mat back = zu_idwt2D(t, s.lib, levels);
        for (std::size_t y = 0; y < sz.H; ++y)
          for (std::size_t x = 0; x < sz.W; ++x) ASSERT_NEAR(back[y][x], img[y][x], 1e-10);
        mat_delete(m);
        mat_delete(t);
        mat_delete(u);
        mat_delete(back);
      }
    }
  }
}

TEST(Wavelet2DDwt, ZeroLevelsCopyAndEmptyInput) {
  ref::Image img = random_image(5, 3, 1);
  mat m = to_mat(img);
  mat t = zu_dwt2D(m, zu_wavelet_lifting_97, 0);
  mat u = zu_idwt2D(m, zu_wavelet_lifting_97, 0);
  EXPECT_EQ(compare(t, img), "");
  EXPECT_EQ(compare(u, img), "");
  mat e = mat_new(0, 0);
  mat te = zu_dwt2D(e, zu_wavelet_lifting_97, 2);
  EXPECT_EQ(mat_height(te), 0);
  for (mat p : {m, t, u, e, te}) mat_delete(p);
}

// Width 9, height 7, one level: low_low 4 x 5, high_low 4 x 4 (columns 5 to
// 8), low_high 3 x 5 (rows 4 to 6), high_high 3 x 4. Under the 5/3 scheme a
// constant image has no detail at all (every predict gives exactly 0 and
// every update adds nothing), so the quadrants show as exact zeros.
TEST(Wavelet2DLayout, QuadrantsOfNineBySeven) {
  mat m = mat_new(7, 9);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) m[y][x] = 10;
  mat t = zu_dwt2D(m, zu_wavelet_lifting_53, 1);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      if (y < 4 && x < 5)
        EXPECT_EQ(t[y][x], 10 * 1.41421 * 1.41421) << y << "," << x;
      else
        EXPECT_EQ(t[y][x], 0.0) << y << "," << x;
    }
  mat *b = zu_wavelet2D_split(t, 1);
  const idx_t rows[] = {4, 4, 3, 3}, cols[] = {5, 4, 5, 4};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(mat_height(b[i]), rows[i]) << i;
    EXPECT_EQ(mat_width(b[i]), cols[i]) << i;
    mat_delete(b[i]);
  }
  std::free(b);
  mat_delete(m);
  mat_delete(t);
}

TEST(Wavelet2DLayout, SplitAndMergeSixteenByTwelve) {
  mat m = to_mat(random_image(16, 12, 5));
  mat t = zu_dwt2D(m, zu_wavelet_lifting_97, 2);
  mat *b = zu_wavelet2D_split(t, 2);
  const idx_t rows[] = {3, 3, 3, 3, 6, 6, 6}, cols[] = {4, 4, 4, 4, 8, 8, 8};
  // Top-left corner of every entry in the transformed matrix.
  const idx_t r0[] = {0, 0, 3, 3, 0, 6, 6}, c0[] = {0, 4, 0, 4, 8, 0, 8};
  for (int i = 0; i < 7; ++i) {
    ASSERT_EQ(mat_height(b[i]), rows[i]) << i;
    ASSERT_EQ(mat_width(b[i]), cols[i]) << i;
    for (idx_t y = 0; y < rows[i]; ++y)
      for (idx_t x = 0; x < cols[i]; ++x) ASSERT_EQ(b[i][y][x], t[r0[i] + y][c0[i] + x]) << i;
  }
  mat back = zu_wavelet2D_merge(b, 2);
  EXPECT_TRUE(mat_eq(back, t));
  for (int i = 0; i < 7; ++i) mat_delete(b[i]);
  std::free(b);
  for (mat p : {m, t, back}) mat_delete(p);
}

// Every small picture comes back whole from its sub-bands, also where a
// block is one row or one column wide and split gives empty bands as 0 x 0
// (the merge of a 1 x 5 picture took its width from them and wrote past its
// rows). No levels at all give entry 0 alone.
TEST(Wavelet2DLayout, SmallPicturesMergeBackFromTheirSplit) {
  unsigned seed = 1;
  for (idx_t H = 1; H <= 6; ++H)
    for (idx_t W = 1; W <= 6; ++W)
      for (int levels = 0; levels <= 3; ++levels) {
        const std::string where = std::to_string(W) + " x " + std::to_string(H) + ", levels " + std::to_string(levels);
        mat m = to_mat(random_image(std::size_t(W), std::size_t(H), seed++));
        ::testing::internal::CaptureStderr();  // split warns of each empty band
        mat *b = zu_wavelet2D_split(m, levels);
        ::testing::internal::GetCapturedStderr();
        ASSERT_NE(b, nullptr) << where;
        mat back = zu_wavelet2D_merge(b, levels);
        ASSERT_NE(back, nullptr) << where;
        EXPECT_TRUE(mat_eq(back, m)) << where;
        for (int i = 0; i <= 3 * levels; ++i) mat_delete(b[i]);
        std::free(b);
        mat_delete(back);
        mat_delete(m);
      }
}

// Bands that no split gives would make the merge write outside its result:
// they are refused with a warning that names them.
TEST(Wavelet2DLayout, MergeRefusesBandsOfOtherSizes) {
  mat m = to_mat(random_image(9, 7, 3));  // levels: 9 x 7, then 5 x 4, low_low 3 x 2
  struct Case {
    const char *what;
    int entry;       // the entry replaced
    idx_t h, w;      // by a matrix of this size, or
    int from;        // another entry (when >= 0)
    const char *warning;
  };
  const Case cases[] = {
      {"a finer high_low at the coarser level", 1, 0, 0, 4, "sub-bands 1 to 3 do not have the sizes a split gives"},
      {"a high_high one column wider", 6, 3, 5, -1, "sub-bands 4 to 6 do not have the sizes a split gives"},
      {"a low_high one row taller", 5, 4, 5, -1, "sub-bands 4 to 6 do not have the sizes a split gives"},
      {"a low_low one row taller", 0, 3, 3, -1, "sub-bands 1 to 3 do not have the sizes a split gives"},
      {"no high_low", 4, 0, 0, -2, "a sub-band is missing"},
  };
  for (const Case &c : cases) {
    mat *b = zu_wavelet2D_split(m, 2);
    ASSERT_NE(b, nullptr);
    mat kept = b[c.entry];
    b[c.entry] = c.from >= 0 ? b[c.from] : c.from == -1 ? mat_new_zeros(c.h, c.w) : nullptr;
    ::testing::internal::CaptureStderr();
    mat r = zu_wavelet2D_merge(b, 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, nullptr) << c.what;
    EXPECT_EQ(zu_test::count_warnings(err, std::string("zu_wavelet2D_merge: ") + c.warning), 1) << c.what << ": " << err;
    if (c.from == -1) mat_delete(b[c.entry]);
    b[c.entry] = kept;
    for (int i = 0; i < 7; ++i) mat_delete(b[i]);
    std::free(b);
  }
  mat_delete(m);
}

TEST(Wavelet2DObject, CreationMagicsSlotsAndNoSize) {
  zu_wavelet2D_t *w = new_wavelet2D(zu_wavelet_lifting_97, 5);
  EXPECT_EQ(w->super.super.type, 0xe5c8ef1au);
  EXPECT_EQ(w->super.super.magic, 0x81e73650u);
  EXPECT_EQ(w->super.magic, 0x46e2af32u);
  EXPECT_EQ(w->magic, 0xe5c8ef1au);
  EXPECT_EQ(reinterpret_cast<void *>(w->super_destructor), reinterpret_cast<void *>(&zu_object_t_destructor));
  EXPECT_EQ(w->lifting, zu_wavelet_lifting_97);
  EXPECT_EQ(w->levels, 5);
  EXPECT_EQ(w->level, 0);
  EXPECT_EQ(w->width, 0);
  EXPECT_EQ(w->height, 0);
  idx_t W = 640, H = 480;
  w->super.get_output_size(&w->super, &W, &H);
  EXPECT_EQ(W, 640);
  EXPECT_EQ(H, 480);
  delete_object(w);
}

TEST(Wavelet2DObject, GuardedCasts) {
  zu_wavelet2D_t *w = new_wavelet2D(zu_wavelet_lifting_97, 5);
  EXPECT_EQ(zu_guarded_cast(zu_wavelet2D_t, w), w);
  EXPECT_EQ(static_cast<void *>(zu_guarded_cast(zu_transform2D_t, w)), static_cast<void *>(w));
  EXPECT_EQ(static_cast<void *>(zu_guarded_cast(zu_object_t, w)), static_cast<void *>(w));
  // A 1D wavelet carries the 1D interface's magic where a 2D one has its own.
  zu_wavelet_t *w1 = zu_wavelet_t_instanciate(static_cast<zu_wavelet_t *>(std::malloc(sizeof(zu_wavelet_t))), 0,
                                              zu_wavelet_lifting_97, 1);
  EXPECT_EQ(static_cast<void *>(zu_guarded_cast(zu_transform_t, w1)), static_cast<void *>(w1));
  EXPECT_DEATH(zu_guarded_cast(zu_transform2D_t, w1), "\\*\\*\\* fatal error \\*\\*\\*:.*: object 0x[0-9a-f]+ is not of type zu_transform2D_t");
  w1->super.super.destructor(&w1->super.super);
  delete_object(w);
}

// A prepared object allocates one buffer of 2 * Wp * Hp doubles and keeps
// it; after a forward transform every quadrant sits at its documented place
// in it, and a second transform gives the same result. The larger picture
// has levels that lift their rows in many rounds, the places of whose
// quadrants overlap the level's own input.
class Wavelet2DPrepared : public ::testing::TestWithParam<std::tuple<idx_t, idx_t, int>> {};

TEST_P(Wavelet2DPrepared, BufferPlacesAndRepeats) {
  const auto [W, H, J] = GetParam();
  const idx_t Wp = ((W + (1 << J) - 1) >> J) << J, Hp = ((H + (1 << J) - 1) >> J) << J, PS = Wp * Hp;
  ref::Image img = random_image(W, H, 7);
  mat m = to_mat(img);
  zu_wavelet2D_t *w = new_wavelet2D(zu_wavelet_lifting_97, J);
  w->super.set_size(&w->super, W, H);
  ASSERT_NE(w->buffer, nullptr);
  EXPECT_EQ(vec_length(w->buffer), 2 * PS);
  vec buffer = w->buffer;

  mat t = forward(w, m);
  EXPECT_EQ(w->level, J);
  EXPECT_EQ(w->buffer, buffer);
  EXPECT_EQ(compare(t, ref::dwt2D(img, ref::s97(), J)), "");
  for (int l = 0; l < J; ++l) {
    const idx_t s = PS >> l, bw = (W + (1 << l) - 1) >> l, bh = (H + (1 << l) - 1) >> l;
    const idx_t wc = (bw + 1) / 2, wf = bw / 2, hc = (bh + 1) / 2, hf = bh / 2;
    const struct {
      idx_t off, r0, c0, rows, cols;
    } q[] = {{s / 2 + s / 4, hc, 0, hf, wc}, {s / 2 + 2 * (s / 4), 0, wc, hc, wf}, {s / 2 + 3 * (s / 4), hc, wc, hf, wf}};
    for (const auto &e : q)
      for (idx_t y = 0; y < e.rows; ++y)
        for (idx_t x = 0; x < e.cols; ++x)
          ASSERT_EQ(buffer[e.off + y * e.cols + x], t[e.r0 + y][e.c0 + x]) << "level " << l << " offset " << e.off;
  }
  const idx_t lw = (W + (1 << J) - 1) >> J, lh = (H + (1 << J) - 1) >> J;
  for (idx_t y = 0; y < lh; ++y)
    for (idx_t x = 0; x < lw; ++x) ASSERT_EQ(buffer[(PS >> J) + y * lw + x], t[y][x]);

  mat t2 = forward(w, m);
  EXPECT_TRUE(mat_eq(t2, t));
  mat back = inverse(w, t);
  EXPECT_EQ(w->level, 0);
  EXPECT_EQ(w->width, W);
  // The reconstruction is also left in the second page of the buffer.
  for (idx_t y = 0; y < H; ++y)
    for (idx_t x = 0; x < W; ++x) {
      ASSERT_EQ(buffer[PS + y * W + x], back[y][x]);
      ASSERT_NEAR(back[y][x], img[std::size_t(y)][std::size_t(x)], 1e-10);
    }

  // Copy: size and buffer move over; an unprepared source changes nothing.
  zu_wavelet2D_t *c = new_wavelet2D(zu_wavelet_lifting_97, J);
  zu_wavelet2D_t *empty = new_wavelet2D(zu_wavelet_lifting_97, J);
  EXPECT_EQ(c->copy(c, empty), 0);
  EXPECT_EQ(c->width, 0);
  EXPECT_EQ(c->buffer, nullptr);
  EXPECT_EQ(c->copy(c, w), 0);
  EXPECT_EQ(c->width, W);
  EXPECT_EQ(c->height, H);
  ASSERT_EQ(vec_length(c->buffer), 2 * PS);
  EXPECT_EQ(std::memcmp(c->buffer, w->buffer, sizeof(double) * 2 * PS), 0);
  EXPECT_NE(c->buffer, w->buffer);

  w->super.set_size(&w->super, 0, 0);
  idx_t gw = 1, gh = 1;
  w->super.get_size(&w->super, &gw, &gh);
  EXPECT_EQ(gw, 0);
  EXPECT_EQ(gh, 0);
  for (mat p : {m, t, t2, back}) mat_delete(p);
  delete_object(w);
  delete_object(c);
  delete_object(empty);
}
INSTANTIATE_TEST_SUITE_P(Sizes, Wavelet2DPrepared,
                         ::testing::Values(std::make_tuple(idx_t(19), idx_t(13), 2),
                                           std::make_tuple(idx_t(150), idx_t(141), 3)));

TEST(Wavelet2DObject, OneShotReleasesItsSize) {
  zu_wavelet2D_t *w = new_wavelet2D(zu_wavelet_lifting_53, 2);
  mat m = to_mat(random_image(8, 8, 2));
  mat t = forward(w, m);
  EXPECT_EQ(w->width, 0);
  EXPECT_EQ(w->height, 0);
  EXPECT_EQ(w->level, 2);
  mat back = inverse(w, t);
  EXPECT_EQ(w->width, 0);
  EXPECT_EQ(w->level, 0);
  for (mat p : {m, t, back}) mat_delete(p);
  delete_object(w);
}

// A matrix of another size than the prepared one is not read (it would not
// fit the buffer): the result is zero, the buffer keeps its pyramid, and a
// warning says why (there was none, unlike the into forms and the 1D
// wavelet).
TEST(Wavelet2DObject, MismatchedSizeGivesZeroAndKeepsBuffer) {
  zu_wavelet2D_t *w = new_wavelet2D(zu_wavelet_lifting_97, 1);
  w->super.set_size(&w->super, 4, 4);
  mat m = to_mat(random_image(4, 4, 3));
  mat t = forward(w, m);
  std::vector<double> before(w->buffer, w->buffer + vec_length(w->buffer));
  mat big = to_mat(random_image(40, 30, 3));
  ::testing::internal::CaptureStderr();
  mat z = forward(w, big);
  mat zi = inverse(w, big);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(zu_test::count_warnings(err, "__zu_wavelet2D_transform: a 40 x 30 matrix for a wavelet prepared for 4 x 4"), 1)
      << err;
  EXPECT_EQ(zu_test::count_warnings(err, "__zu_wavelet2D_itransform: a 40 x 30 matrix for a wavelet prepared for 4 x 4"), 1)
      << err;
  ASSERT_EQ(mat_height(z), 30);
  ASSERT_EQ(mat_width(z), 40);
  for (idx_t y = 0; y < 30; ++y)
    for (idx_t x = 0; x < 40; ++x) ASSERT_EQ(z[y][x], 0.0);
  EXPECT_EQ(mat_width(zi), 40);
  EXPECT_EQ(std::memcmp(before.data(), w->buffer, before.size() * sizeof(double)), 0);
  EXPECT_EQ(w->width, 4);
  for (mat p : {m, t, big, z, zi}) mat_delete(p);
  delete_object(w);
}

// Too many levels for the image: once the block is a single sample the
// remaining levels do nothing, and the buffer is sized for the useful ones.
TEST(Wavelet2DObject, ExcessLevelsAreNoOps) {
  ref::Image img = random_image(6, 5, 4);
  mat m = to_mat(img);
  mat t3 = zu_dwt2D(m, zu_wavelet_lifting_97, 3);  // 6x5 -> 3x3 -> 2x2 -> 1x1
  mat t9 = zu_dwt2D(m, zu_wavelet_lifting_97, 9);
  EXPECT_TRUE(mat_eq(t3, t9));
  zu_wavelet2D_t *w = new_wavelet2D(zu_wavelet_lifting_97, 40);
  w->super.set_size(&w->super, 6, 5);
  EXPECT_EQ(vec_length(w->buffer), 2 * 8 * 8);
  mat back = inverse(w, t9);
  EXPECT_EQ(compare(back, ref::idwt2D(ref::dwt2D(img, ref::s97(), 3), ref::s97(), 3)), "");
  for (mat p : {m, t3, t9, back}) mat_delete(p);
  delete_object(w);
}

// The work buffer holds two pages of the padded picture: for 40000 x 40000
// that is 3.2 billion doubles, which wrapped in int to a negative length.
// The transform must refuse before it reads a row, so one shared row stands
// for all of them.
TEST(Wavelet2DSizes, PictureWhoseBufferNoVectorHoldsIsRefused) {
  const idx_t side = 40000;
  vec row = vec_new_zeros(side);
  Vec rows = __Vec_new(sizeof(vec), side);
  for (idx_t i = 0; i < side; i++) static_cast<vec *>(rows)[i] = row;
  mat m = static_cast<mat>(rows);
  for (bool forward : {true, false}) {
    ::testing::internal::CaptureStderr();
    mat t = forward ? zu_dwt2D(m, zu_wavelet_lifting_97, 2) : zu_idwt2D(m, zu_wavelet_lifting_53, 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(t, nullptr) << forward;
    EXPECT_NE(err.find("##  zu_wavelet2D_t: a 40000 x 40000 picture needs a buffer larger than one vector\n"),
              std::string::npos)
        << err;
  }
  Vec_delete(rows);
  vec_delete(row);
}

// The largest size there is: its buffer was counted as 2 * 2^62 doubles,
// which wrapped to an empty vector that the transforms would have filled.
TEST(Wavelet2DSizes, TheLargestSizeIsRefusedWhenItIsSet) {
  for (int levels : {0, 1, 5}) {
    zu_wavelet2D_t *w = zu_wavelet2D_new(zu_wavelet_lifting_97, levels);
    ::testing::internal::CaptureStderr();
    w->super.set_size(&w->super, INT_MAX, INT_MAX);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(w->buffer, nullptr) << levels;
    EXPECT_EQ(zu_test::count_warnings(
                  err, "zu_wavelet2D_t: a 2147483647 x 2147483647 picture needs a buffer larger than one vector"),
              1)
        << levels << ": " << err;
    zu_wavelet2D_delete(w);
  }
}

// A picture one row high and tens of millions of pixels wide has a buffer
// one vector holds, but the rows a pass lifts at a time (about 40 of its
// width) hold more: their count was cut to 32 bits, refused as a negative
// length from about 53.7 M pixels and, from 107,374,183, wrapped to a small
// block the kernels wrote far past. The size is refused before anything is
// made. The row is never touched, and the address space is capped so that
// no buffer of gigabytes can be had.
void wide_picture_under_a_cap(idx_t W) {
  mat m = mat_new(1, W);
  if (!m) std::_Exit(3);
  zu_test::cap_address_space(zu_test::address_space_in_use() + (rlim_t(256) << 20));
  const bool refused = zu_dwt2D(m, zu_wavelet_lifting_97, 1) == nullptr && zu_idwt2D(m, zu_wavelet_lifting_53, 3) == nullptr;
  std::_Exit(refused ? 0 : 2);
}

TEST(Wavelet2DSizesDeathTest, AWidePictureIsRefusedForItsWorkingRows) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves the address space a cap would take away";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const idx_t W : {60000000, 107374183}) {
    const std::string picture = "zu_wavelet2D_t: a " + std::to_string(W) + " x 1 picture";
    EXPECT_EXIT(wide_picture_under_a_cap(W), ::testing::ExitedWithCode(0),
                zu_test::warning_line(picture + " needs working rows larger than one vector") + ".*" +
                    zu_test::warning_line(picture + " needs working rows larger than one vector"))
        << W;
  }
#endif
}

}  // namespace
