// Transforms into caller-owned storage: the same bits as the transform slots
// for every size and level count, in place for 2D, refusals that write
// nothing, and the constructors.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/address_space.hpp"
#include "support/diagnostic_lines.hpp"
#include "zu/separable2D.h"
#include "zu/wavelet2D.h"

namespace {

using zu_test::count_warnings;

// What f writes on the standard error stream.
template <class F> std::string captured_stderr(F f) {
  ::testing::internal::CaptureStderr();
  // googletest allows one stderr capture at a time, so f must not start a capture of its own, by
  // this helper or directly.
  f();
  return ::testing::internal::GetCapturedStderr();
}

// The same n and seed give the same values again. The values may differ between standard
// libraries, so the tests compare against results computed in the same run, not against stored
// numbers.
std::vector<double> noise(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> u(-100.0, 100.0);
  std::vector<double> v(n);
  for (double &x : v) x = u(g);
  return v;
}

// memcmp tells 0.0 from -0.0, which == on doubles would not. The test for n == 0 comes first
// because an empty vector may hand over a null pointer, which memcmp must not get.
bool same_bits(const double *a, const double *b, std::size_t n) { return n == 0 || std::memcmp(a, b, n * sizeof(double)) == 0; }

struct Case {
  idx_t W, H;
  int levels;
};
// Width, height and levels. The list mixes odd and even sizes, a single row (64 x 1), zero and
// negative level counts, and more levels than the size can be halved, such as 9 for 5 x 7. The
// tests ask that both ways of calling agree on these, not what the result should be.
const Case kCases[] = {{1, 1, 3},  {2, 3, 1},  {5, 7, 9},   {16, 16, 4}, {37, 29, 3},
                        {64, 1, 5}, {33, 80, 0}, {9, 4, -2}, {40, 300, 3}};

TEST(WaveletInto, TwoDimensionalFormsGiveTheSlotsBitsAlsoInPlace) {
  for (const auto *lifting : {zu_wavelet_lifting_53, zu_wavelet_lifting_97})
    for (const Case &c : kCases) {
      SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H) + ", " + std::to_string(c.levels) + " levels");
      const std::size_t n = std::size_t(c.W) * std::size_t(c.H);
      const std::vector<double> img = noise(n, unsigned(n));
      mat m = mat_new(c.H, c.W);
      // Copied row by row through the row pointers, so nothing here relies on the rows of a mat
      // lying next to each other.
      for (idx_t y = 0; y < c.H; ++y) std::memcpy(m[y], &img[std::size_t(y * c.W)], std::size_t(c.W) * sizeof(double));
      // Both transforms start from m. The inverse therefore reads the noise as if it were
      // coefficients, and its result is not expected to be the image again.
      mat fwd = zu_dwt2D(m, lifting, c.levels), inv = zu_idwt2D(m, lifting, c.levels);
      std::vector<double> expected_fwd(n), expected_inv(n);
      for (idx_t y = 0; y < c.H; ++y) {
        std::memcpy(&expected_fwd[std::size_t(y * c.W)], fwd[y], std::size_t(c.W) * sizeof(double));
        std::memcpy(&expected_inv[std::size_t(y * c.W)], inv[y], std::size_t(c.W) * sizeof(double));
      }
      // one-shot object, then a prepared one, then in place
      zu_wavelet2D_t *w = zu_wavelet2D_new(lifting, c.levels);
      std::vector<double> out(n, -1.0);
      ASSERT_EQ(zu_wavelet2D_transform_into(w, img.data(), out.data(), c.W, c.H), 0);
      EXPECT_TRUE(same_bits(out.data(), expected_fwd.data(), n));
      EXPECT_EQ(w->width, 0);  // prepared for that call only
      // From here on the object stays prepared for W x H, and the three calls below reuse it with
      // that same size.
      w->super.set_size(&w->super, c.W, c.H);
      // out still holds the forward result, so an inverse that left elements unwritten would show
      // in the comparison.
      ASSERT_EQ(zu_wavelet2D_itransform_into(w, img.data(), out.data(), c.W, c.H), 0);
      EXPECT_TRUE(same_bits(out.data(), expected_inv.data(), n));
      std::vector<double> inplace = img;
      ASSERT_EQ(zu_wavelet2D_transform_into(w, inplace.data(), inplace.data(), c.W, c.H), 0);
      EXPECT_TRUE(same_bits(inplace.data(), expected_fwd.data(), n));
      // The forward call above overwrote the array, so the image is put back before the inverse
      // runs on it.
      inplace = img;
      ASSERT_EQ(zu_wavelet2D_itransform_into(w, inplace.data(), inplace.data(), c.W, c.H), 0);
      EXPECT_TRUE(same_bits(inplace.data(), expected_inv.data(), n));
      zu_wavelet2D_delete(w);
      mat_delete(m);
      mat_delete(fwd);
      mat_delete(inv);
    }
}

// What zu_wavelet2D_itransform_rows hands over: every row once, in order,
// copied out of the work buffer while the call lasts.
struct RowsSeen {
  std::vector<idx_t> order;
  std::vector<double> values;
  // Must be set before the call: take is given no row length, and with 0 it would record the row
  // numbers but no values.
  idx_t width = 0;
  static void take(void *ctx, idx_t y, const double *row) {
    auto *seen = static_cast<RowsSeen *>(ctx);
    seen->order.push_back(y);
    seen->values.insert(seen->values.end(), row, row + seen->width);
  }
};

TEST(WaveletInto, RowByRowInverseHandsOverTheSlotsRowsInOrder) {
  for (const auto *lifting : {zu_wavelet_lifting_53, zu_wavelet_lifting_97})
    for (const Case &c : kCases) {
      SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H) + ", " + std::to_string(c.levels) + " levels");
      const std::size_t n = std::size_t(c.W) * std::size_t(c.H);
      const std::vector<double> img = noise(n, unsigned(n + 1));
      mat m = mat_new(c.H, c.W);
      for (idx_t y = 0; y < c.H; ++y) std::memcpy(m[y], &img[std::size_t(y * c.W)], std::size_t(c.W) * sizeof(double));
      mat inv = zu_idwt2D(m, lifting, c.levels);
      std::vector<double> expected;
      std::vector<idx_t> all_rows;
      for (idx_t y = 0; y < c.H; ++y) {
        // Rows are appended top to bottom, the layout that take builds if the rows arrive in
        // order.
        expected.insert(expected.end(), inv[y], inv[y] + c.W);
        all_rows.push_back(y);
      }
      zu_wavelet2D_t *w = zu_wavelet2D_new(lifting, c.levels);
      // unprepared (that call only), then prepared and called twice: the
      // second call starts from the coefficients again, not from the buffer
      for (int call = 0; call < 3; ++call) {
        if (call == 1) w->super.set_size(&w->super, c.W, c.H);
        RowsSeen seen;
        seen.width = c.W;
        // m is the input of all three calls, so a call that changed it would make a later
        // comparison fail.
        ASSERT_EQ(zu_wavelet2D_itransform_rows(w, m, RowsSeen::take, &seen), 0);
        EXPECT_EQ(seen.order, all_rows) << "call " << call;
        ASSERT_EQ(seen.values.size(), n);
        EXPECT_TRUE(same_bits(seen.values.data(), expected.data(), n)) << "call " << call;
        EXPECT_EQ(w->width, call == 0 ? 0 : c.W);
      }
      zu_wavelet2D_delete(w);
      mat_delete(m);
      mat_delete(inv);
    }
}

TEST(WaveletInto, OneDimensionalFormsGiveTheSlotsBits) {
  for (const auto *lifting : {zu_wavelet_lifting_53, zu_wavelet_lifting_97})
    for (idx_t n : {1, 2, 5, 64, 101})
      for (int levels : {0, 1, 3, 12}) {
        // Lengths cover 1, odd numbers and a power of two. Twelve levels are more than any of them
        // can be halved, since 2^12 = 4096 is well above 101.
        const std::vector<double> x = noise(std::size_t(n), unsigned(n + levels));
        vec v = vec_new(n);
        std::memcpy(v, x.data(), std::size_t(n) * sizeof(double));
        vec fwd = zu_dwt(v, lifting, levels), inv = zu_idwt(v, lifting, levels);
        zu_wavelet_t *w = zu_wavelet_new(lifting, levels);
        std::vector<double> out(static_cast<std::size_t>(n));
        // The forward call runs on an unprepared object and the inverse below on a prepared one.
        // Here the length stands between input and output, unlike the 2D forms, which take the
        // sizes last.
        ASSERT_EQ(zu_wavelet_transform_into(w, x.data(), n, out.data()), 0);
        EXPECT_TRUE(same_bits(out.data(), fwd, std::size_t(n)));
        w->super.set_size(&w->super, n);
        ASSERT_EQ(zu_wavelet_itransform_into(w, x.data(), n, out.data()), 0);
        EXPECT_TRUE(same_bits(out.data(), inv, std::size_t(n)));
        zu_wavelet_delete(w);
        vec_delete(v);
        vec_delete(fwd);
        vec_delete(inv);
      }
}

TEST(WaveletInto, OtherSizesThanThePreparedOneAreRefusedWithoutWriting) {
  zu_wavelet2D_t *w = zu_wavelet2D_new(zu_wavelet_lifting_97, 2);
  w->super.set_size(&w->super, 8, 6);
  // 64 elements are enough for the refused 8 x 8 image too, and the 7.0 marks show whether a
  // refused call wrote anything.
  std::vector<double> in(64, 1.0), out(64, 7.0);
  const std::string err = captured_stderr([&] {
    EXPECT_EQ(zu_wavelet2D_transform_into(w, in.data(), out.data(), 8, 8), -1);
    // A width of -1 also differs from the prepared 8, but the warning expected below is the one
    // about having no size, so that check has to come first.
    EXPECT_EQ(zu_wavelet2D_itransform_into(w, in.data(), out.data(), -1, 6), -1);
  });
  EXPECT_EQ(count_warnings(err, "zu_wavelet2D_transform_into: a 8 x 8 image for a wavelet prepared for 8 x 6"), 1);
  EXPECT_EQ(count_warnings(err, "zu_wavelet2D_itransform_into: a -1 x 6 image has no size"), 1);
  EXPECT_EQ(out, std::vector<double>(64, 7.0));
  EXPECT_EQ(zu_wavelet2D_transform_into(w, in.data(), out.data(), 0, 5), 0);  // empty: nothing to do
  // The row-by-row inverse refuses another size before handing over any row.
  mat other = mat_new_zeros(8, 8), empty = mat_new(0, 8);
  RowsSeen seen;
  seen.width = 8;
  const std::string err_rows =
      captured_stderr([&] { EXPECT_EQ(zu_wavelet2D_itransform_rows(w, other, RowsSeen::take, &seen), -1); });
  EXPECT_EQ(count_warnings(err_rows, "zu_wavelet2D_itransform_rows: a 8 x 8 matrix for a wavelet prepared for 8 x 6"), 1);
  // seen is not reset after the refused call, so the check below covers both calls: neither may
  // hand over a row.
  EXPECT_EQ(zu_wavelet2D_itransform_rows(w, empty, RowsSeen::take, &seen), 0);
  EXPECT_TRUE(seen.order.empty());
  mat_delete(other);
  mat_delete(empty);
  zu_wavelet2D_delete(w);

  zu_wavelet_t *w1 = zu_wavelet_new(zu_wavelet_lifting_53, 1);
  w1->super.set_size(&w1->super, 10);
  const std::string err1 = captured_stderr([&] { EXPECT_EQ(zu_wavelet_transform_into(w1, in.data(), 12, out.data()), -1); });
  EXPECT_EQ(count_warnings(err1, "zu_wavelet_transform_into: 12 elements for a wavelet prepared for 10"), 1);
  EXPECT_EQ(out, std::vector<double>(64, 7.0));
  zu_wavelet_delete(w1);
  zu_wavelet_delete(nullptr);
  zu_wavelet2D_delete(nullptr);
}

// The into forms index the caller's images through two row tables of their
// own; when memory cannot hold them the call answers -1, and now says why.
// A prepared object already holds its buffer, so under a capped address
// space only the tables (32 MiB for 2^21 rows) are refused.
void row_tables_beyond_a_cap() {
  const idx_t H = idx_t(1) << 21;
  zu_wavelet2D_t *w = zu_wavelet2D_new(zu_wavelet_lifting_53, 1);
  // The preparation and both vectors (16 MiB each) must come before the cap, or their own
  // allocations could be the ones refused.
  w->super.set_size(&w->super, 1, H);
  std::vector<double> in(std::size_t(H), 1.0), out(std::size_t(H), 7.0);
  if (!w->buffer) std::_Exit(3);
  // 8 MiB of headroom is less than even one table of 2^21 eight-byte pointers, which takes 16 MiB.
  zu_test::cap_address_space(zu_test::address_space_in_use() + (rlim_t(8) << 20));
  const bool refused = zu_wavelet2D_transform_into(w, in.data(), out.data(), 1, H) == -1 && out[0] == 7.0;
  // Status 0 means refused with the first output element untouched, 2 means not refused, and 3
  // that the setup failed. _Exit ends the child without running destructors.
  std::_Exit(refused ? 0 : 2);
}

TEST(WaveletIntoDeathTest, RowTablesMemoryCannotHoldAreReported) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves the address space a cap would take away";
#else
  // In this style the child runs the test program afresh instead of continuing from a fork of the
  // parent, so its address space does not depend on earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(row_tables_beyond_a_cap(), ::testing::ExitedWithCode(0),
              zu_test::warning_line(
                  "out of memory: zu_wavelet2D_transform_into cannot make the row tables of a 1 x 2097152 image"));
#endif
}

TEST(WaveletInto, ConstructorsGiveObjectsOfTheirClass) {
  zu_wavelet_t *w = zu_wavelet_new(zu_wavelet_lifting_97, 3);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->super.super.type, zu_wavelet_t_magic);
  EXPECT_EQ(w->levels, 3);
  zu_separable2D_t *s = zu_separable2D_new(&w->super);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->super.super.type, zu_separable2D_t_magic);
  mat m = mat_new_zeros(4, 4);
  // An off-diagonal element, so a round trip that swapped rows and columns would leave 0 at [1][2]
  // and fail.
  m[1][2] = 5.0;
  mat t = reinterpret_cast<mat>(s->super.transform(&s->super, reinterpret_cast<Mat>(m)));
  mat r = reinterpret_cast<mat>(s->super.itransform(&s->super, reinterpret_cast<Mat>(t)));
  // The round trip goes through rounded arithmetic, hence a tolerance instead of a comparison of
  // bits.
  EXPECT_NEAR(r[1][2], 5.0, 1e-9);
  mat_delete(m);
  mat_delete(t);
  mat_delete(r);
  zu_separable2D_delete(s);  // the 1D transform stays
  zu_wavelet_delete(w);
}

}  // namespace
