// Matrix storage: layout of the row array, creation, slot growth, row
// insertion and deletion, resizing, filling, copies and comparisons, for the
// four element families.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <set>
#include <string>
#include <vector>

#include "zu/mat_storage.h"

// The allocation-failure tests ask for impossible blocks; under
// AddressSanitizer that must return null as the C allocator does, instead of
// ending the run.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

template <class P> std::uintptr_t address(P p) { return reinterpret_cast<std::uintptr_t>(p); }
const Vec_header_t &hdr(const void *v) { return static_cast<const Vec_header_t *>(v)[-1]; }

// ---- the four families behind one interface, so one test covers them all ----
template <class E> E unit() {
  if constexpr (std::is_same_v<E, cplx>) return cplx{1.0, 0.0};
  else return E(1);
}

template <class E> struct Family;
#define ZU_FAMILY(E, T, V, S, MAKE)                                           \
  template <> struct Family<E> {                                             \
    using M = T;                                                             \
    using Vt = V;                                                            \
    static E make(int k) { return MAKE; }                                    \
    static bool same(E a, E b) { return std::memcmp(&a, &b, sizeof(E)) == 0; } \
    static S scalar(int k) { return S(make(k)); }                            \
    static constexpr auto new_alloc = T##_new_alloc;                         \
    static constexpr auto new_ = T##_new;                                    \
    static constexpr auto new_void = T##_new_void;                           \
    static constexpr auto new_set = T##_new_set;                             \
    static constexpr auto new_zeros = T##_new_zeros;                         \
    static constexpr auto new_ones = T##_new_ones;                           \
    static constexpr auto new_eye = T##_new_eye;                             \
    static constexpr auto del = T##_delete;                                  \
    static constexpr auto height = T##_height;                               \
    static constexpr auto height_max = T##_height_max;                       \
    static constexpr auto width = T##_width;                                 \
    static constexpr auto width_max = T##_width_max;                         \
    static constexpr auto is_void = T##_is_void;                             \
    static constexpr auto set_height = _##T##_set_height;                    \
    static constexpr auto init = _##T##_init;                                \
    static constexpr auto push_row = __##T##_push_row;                       \
    static constexpr auto ins_row = __##T##_ins_row;                         \
    static constexpr auto pop_row = __##T##_pop_row;                         \
    static constexpr auto del_row = __##T##_del_row;                         \
    static constexpr auto set = T##_set;                                     \
    static constexpr auto copy = T##_copy;                                   \
    static constexpr auto clone = T##_clone;                                 \
    static constexpr auto eq = T##_eq;                                       \
    static constexpr auto new_row = V##_new;                                 \
  };
ZU_FAMILY(double, mat, vec, double, double(k) + 0.25)
ZU_FAMILY(int, imat, ivec, int, -3 * k)
ZU_FAMILY(byte, bmat, bvec, int, byte(k * 7))
ZU_FAMILY(cplx, cmat, cvec, cplx, (cplx{double(k), -0.5 * k}))
#undef ZU_FAMILY

template <class E> class MatFamily : public ::testing::Test {
 protected:
  using F = Family<E>;
  using M = typename F::M;
  using Vt = typename F::Vt;
  // Fills rows 0..height-1 with distinct values k = 100 i + j.
  static void number(M m) {
    for (idx_t i = 0; i < F::height(m); i++)
      for (idx_t j = 0; j < F::width(m); j++) m[i][j] = F::make(100 * i + j);
  }
  static Vt row_of(idx_t n, int base) {
    Vt v = F::new_row(n);
    for (idx_t j = 0; j < n; j++) v[j] = F::make(base + j);
    return v;
  }
};
using ElementTypes = ::testing::Types<double, int, byte, cplx>;
TYPED_TEST_SUITE(MatFamily, ElementTypes);

TYPED_TEST(MatFamily, CreationGivesTheRequestedDimensionsAndOneRowPerSlot) {
  using F = Family<TypeParam>;
  struct Case {
    idx_t h, w, hmax, wmax;        // arguments of new_alloc
    idx_t height, width, slots, width_max;  // what the matrix reports
  } cases[] = {
      {2, 3, 5, 4, 2, 3, 5, 4},
      {0, 5, 0, 5, 0, 5, 1, 5},   // height 0 still keeps one slot
      {0, 0, 0, 0, 0, 0, 1, 0},
      {3, 2, 3, 2, 3, 2, 3, 2},
      {4, 1, 2, 0, 4, 1, 4, 1},   // capacities below the sizes are raised
      {-2, -3, -1, -1, 0, 0, 1, 0},  // negative sizes count as 0
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.h << "x" << c.w << " slots " << c.hmax << " wmax " << c.wmax);
    auto m = F::new_alloc(c.h, c.w, c.hmax, c.wmax);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(F::height(m), c.height);
    EXPECT_EQ(F::width(m), c.width);
    EXPECT_EQ(F::height_max(m), c.slots);
    EXPECT_EQ(F::width_max(m), c.width_max);
    EXPECT_EQ(F::is_void(m), c.height == 0 || c.width == 0);
    EXPECT_EQ(hdr(m).element_size, sizeof(void *));
    std::set<void *> distinct;
    for (idx_t i = 0; i < c.slots; i++) {
      EXPECT_EQ(address(m[i]) % 16, 0u);
      EXPECT_EQ(hdr(m[i]).length, c.width);
      EXPECT_EQ(hdr(m[i]).length_max, c.width_max);
      EXPECT_EQ(hdr(m[i]).element_size, sizeof(TypeParam));
      distinct.insert(m[i]);
    }
    EXPECT_EQ(distinct.size(), std::size_t(c.slots));
    F::del(m);  // ASan reports any row left behind or released twice
  }
  auto v = F::new_void();
  EXPECT_EQ(F::height(v), 0);
  EXPECT_EQ(F::width(v), 0);
  EXPECT_EQ(F::height_max(v), 1);
  EXPECT_TRUE(F::is_void(v));
  F::del(v);
  auto m = F::new_(2, 3);
  EXPECT_EQ(F::height_max(m), 2);
  EXPECT_FALSE(F::is_void(m));
  F::del(m);
}

TYPED_TEST(MatFamily, AppendingRowsGrowsTheSlotsByFourThirds) {
  using F = Family<TypeParam>;
  // Slot count after each append, starting from one slot: 1, 2, 3, 5, 7, 10,
  // 14, 19, 26 as the height passes 1, 2, 3, 5, 7, 10, 14, 19.
  const idx_t slots[] = {1, 2, 3, 5, 5, 7, 7, 10, 10, 10, 14, 14, 14, 14, 19, 19, 19, 19, 19, 26};
  auto m = F::new_void();
  std::vector<typename F::Vt> pushed;
  for (int k = 0; k < 20; k++) {
    auto v = this->row_of(3, 10 * k);
    pushed.push_back(v);
    m = F::push_row(m, v);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(F::height(m), k + 1);
    EXPECT_EQ(F::height_max(m), slots[k]) << "after append " << k + 1;
    EXPECT_EQ(F::width(m), 3);
  }
  // The vectors themselves became the rows, in order, contents untouched.
  for (int k = 0; k < 20; k++) {
    EXPECT_EQ(m[k], pushed[std::size_t(k)]);
    EXPECT_TRUE(F::same(m[k][2], F::make(10 * k + 2)));
  }
  F::del(m);
}

TYPED_TEST(MatFamily, InsertingMovesHandlesAndRow0DecidesTheWidth) {
  using F = Family<TypeParam>;
  auto m = F::new_(0, 5);
  auto a = this->row_of(2, 0), b = this->row_of(4, 10), c = this->row_of(4, 20);
  m = F::ins_row(m, 0, a);
  EXPECT_EQ(F::width(m), 2);  // the first row decides, not the 5 of creation
  m = F::ins_row(m, 0, b);
  EXPECT_EQ(F::width(m), 4);
  m = F::ins_row(m, 1, c);
  ASSERT_EQ(F::height(m), 3);
  EXPECT_EQ(m[0], b);
  EXPECT_EQ(m[1], c);
  EXPECT_EQ(m[2], a);
  F::del(m);
}

TYPED_TEST(MatFamily, DeletedAndPoppedRowsBecomeSpares) {
  using F = Family<TypeParam>;
  auto m = F::new_(3, 2);
  this->number(m);
  auto r0 = m[0], r1 = m[1], r2 = m[2];
  EXPECT_EQ(F::del_row(m, 0), m);
  EXPECT_EQ(F::height(m), 2);
  EXPECT_EQ(F::height_max(m), 3);
  EXPECT_EQ(m[0], r1);
  EXPECT_EQ(m[1], r2);
  EXPECT_EQ(m[2], r0);  // first spare, contents kept
  EXPECT_TRUE(F::same(r0[1], F::make(1)));

  F::pop_row(m);
  EXPECT_EQ(F::height(m), 1);
  EXPECT_EQ(m[1], r2);
  EXPECT_EQ(m[0], r1);
  F::pop_row(m);
  EXPECT_EQ(F::height(m), 0);
  F::pop_row(m);  // nothing to pop: stays empty
  F::del_row(m, 0);
  EXPECT_EQ(F::height(m), 0);
  EXPECT_EQ(F::height_max(m), 3);
  EXPECT_EQ(F::width(m), 2);

  // Growing the height again exposes the spare rows with what they held.
  m = F::set_height(m, 3);
  EXPECT_EQ(m[0], r1);
  EXPECT_EQ(m[2], r0);
  // An append into a full matrix releases the spare it displaces (ASan
  // would report the leak otherwise) and takes the new vector.
  F::pop_row(m);
  auto v = this->row_of(2, 500);
  m = F::push_row(m, v);
  EXPECT_EQ(m[2], v);
  EXPECT_EQ(F::height_max(m), 3);
  F::del(m);  // every row released exactly once
}

TYPED_TEST(MatFamily, SetHeightKeepsExactlyTheRequestedSlots) {
  using F = Family<TypeParam>;
  auto m = F::new_alloc(2, 3, 6, 3);
  for (idx_t i = 0; i < 6; i++)
    for (idx_t j = 0; j < 3; j++) m[i][j] = F::make(10 * i + j);
  auto spare2 = m[2], spare3 = m[3], row0 = m[0];
  auto grown = F::set_height(m, 4);
  ASSERT_NE(grown, nullptr);
  m = grown;
  EXPECT_EQ(F::height(m), 4);
  EXPECT_EQ(F::height_max(m), 4);  // spares in slots 4 and 5 released
  EXPECT_EQ(m[0], row0);
  EXPECT_EQ(m[2], spare2);
  EXPECT_EQ(m[3], spare3);
  EXPECT_TRUE(F::same(m[3][1], F::make(31)));

  auto same = F::set_height(m, 1);
  EXPECT_EQ(same, m);  // shrinking only lowers the height
  EXPECT_EQ(F::height(m), 1);
  EXPECT_EQ(F::height_max(m), 4);

  // Growing beyond the slots adds rows as long as row 0, without spare room.
  m = F::set_height(m, 7);
  EXPECT_EQ(F::height_max(m), 7);
  for (idx_t i = 4; i < 7; i++) {
    EXPECT_EQ(hdr(m[i]).length, 3);
    EXPECT_EQ(hdr(m[i]).length_max, 3);
  }
  EXPECT_TRUE(F::same(m[3][2], F::make(32)));
  m = F::set_height(m, -4);
  EXPECT_EQ(F::height(m), 0);
  F::del(m);
}

TYPED_TEST(MatFamily, InitCopiesARowMajorBufferWidthFirst) {
  using F = Family<TypeParam>;
  std::vector<TypeParam> buf;
  for (int k = 0; k < 12; k++) buf.push_back(F::make(k));
  auto m = F::new_(1, 4);
  m = F::init(m, buf.data(), 4, 3);  // 3 rows of 4
  ASSERT_EQ(F::height(m), 3);
  for (idx_t i = 0; i < 3; i++)
    for (idx_t j = 0; j < 4; j++) EXPECT_TRUE(F::same(m[i][j], F::make(4 * i + j))) << i << "," << j;
  F::del(m);

  // Rows shorter than the buffer's width take only what fits; the rest of
  // each buffer row is skipped, nothing is written past the row.
  auto s = F::new_alloc(2, 2, 2, 2);
  s = F::init(s, buf.data(), 3, 2);
  EXPECT_EQ(F::width(s), 2);
  EXPECT_TRUE(F::same(s[0][1], F::make(1)));
  EXPECT_TRUE(F::same(s[1][0], F::make(3)));
  EXPECT_TRUE(F::same(s[1][1], F::make(4)));
  F::del(s);
}

TYPED_TEST(MatFamily, SetFillsTheVisibleExtentOnly) {
  using F = Family<TypeParam>;
  auto m = F::new_alloc(2, 3, 3, 3);
  m[2][0] = F::make(9);  // spare row
  EXPECT_EQ(F::set(m, F::scalar(5)), m);
  for (idx_t i = 0; i < 2; i++)
    for (idx_t j = 0; j < 3; j++) EXPECT_TRUE(F::same(m[i][j], F::make(5)));
  EXPECT_TRUE(F::same(m[2][0], F::make(9)));
  F::del(m);

  auto z = F::new_zeros(2, 2), o = F::new_ones(2, 2), e = F::new_eye(2);
  for (idx_t i = 0; i < 2; i++)
    for (idx_t j = 0; j < 2; j++) {
      EXPECT_TRUE(F::same(z[i][j], TypeParam{}));
      EXPECT_TRUE(F::same(o[i][j], unit<TypeParam>()));
      EXPECT_TRUE(F::same(e[i][j], i == j ? unit<TypeParam>() : TypeParam{}));
    }
  F::del(z);
  F::del(o);
  F::del(e);
}

TYPED_TEST(MatFamily, CopyCloneAndEquality) {
  using F = Family<TypeParam>;
  auto a = F::new_alloc(2, 3, 5, 3);
  this->number(a);
  auto c = F::clone(a);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(F::height(c), 2);
  EXPECT_EQ(F::width(c), 3);
  EXPECT_EQ(F::height_max(c), 2);  // no spare slots
  EXPECT_NE(c[0], a[0]);
  EXPECT_TRUE(F::eq(a, c));
  c[1][2] = F::make(77);
  EXPECT_FALSE(F::eq(a, c));

  // copy writes height(orig) x width(orig) and keeps the rest of dest.
  auto big = F::new_set(F::scalar(9), 3, 4);
  F::copy(big, a);
  EXPECT_TRUE(F::same(big[1][2], F::make(102)));
  EXPECT_TRUE(F::same(big[1][3], F::make(9)));
  EXPECT_TRUE(F::same(big[2][0], F::make(9)));
  EXPECT_EQ(F::height(big), 3);

  // Different heights differ; a shorter row differs even as a prefix.
  EXPECT_FALSE(F::eq(a, big));
  auto d = F::clone(a);
  static_cast<Vec_header_t *>(static_cast<void *>(d[1]))[-1].length = 2;
  EXPECT_FALSE(F::eq(a, d));
  EXPECT_FALSE(F::eq(d, a));
  F::del(d);
  F::del(big);
  F::del(c);

  auto e0 = F::new_(0, 3), e1 = F::new_(0, 7);
  EXPECT_TRUE(F::eq(e0, e1));  // height 0: equal whatever the widths
  auto ce = F::clone(e0);
  EXPECT_EQ(F::height_max(ce), 1);
  EXPECT_EQ(F::width(ce), 3);
  F::del(ce);
  F::del(e0);
  F::del(e1);
  F::del(a);
}

}  // namespace

namespace {

TEST(MatStorage, ByteSetKeepsTheLow8Bits) {
  bmat m = bmat_new_set(300, 2, 2);
  EXPECT_EQ(m[1][1], 44);
  bmat_set(m, -1);
  EXPECT_EQ(m[0][1], 255);
  bmat_delete(m);
}

TEST(MatStorage, GenericFormsWorkForAnyElementSize) {
  struct Triple {
    char b[3];
  };
  Mat m = __Mat_new(sizeof(Triple), 2, 4);
  EXPECT_EQ(hdr(m[0]).element_size, sizeof(Triple));
  EXPECT_EQ(hdr(m).length_max, 2);
  for (int i = 0; i < 2; i++) std::memset(m[i], 'a' + i, 4 * sizeof(Triple));
  Mat c = Mat_clone(m);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(hdr(c[1]).element_size, sizeof(Triple));
  EXPECT_TRUE(Mat_eq(m, c));
  // Copy goes by the destination rows' lengths.
  Mat d = __Mat_new_alloc(sizeof(Triple), 2, 1, 2, 4);
  EXPECT_EQ(__Mat_copy(d, m), d);
  EXPECT_EQ(static_cast<char *>(d[1])[2], 'b');
  EXPECT_FALSE(Mat_eq(m, d));  // row lengths differ

  Triple col[2] = {{{'x', 'y', 'z'}}, {{'u', 'v', 'w'}}};
  Vec v = __Vec_new(sizeof(Triple), 2);
  std::memcpy(v, col, sizeof col);
  Mat_set_col(c, end, v);  // column 3
  EXPECT_EQ(static_cast<char *>(c[0])[9], 'x');
  EXPECT_EQ(static_cast<char *>(c[1])[11], 'w');
  EXPECT_EQ(static_cast<char *>(c[1])[8], 'b');
  EXPECT_FALSE(Mat_eq(m, c));
  Vec_delete(v);
  __Mat_delete(d);
  __Mat_delete(c);
  __Mat_delete(m);
  __Mat_delete(nullptr);  // nothing to release
}

TEST(MatStorage, ByteEqualityAndValueEqualityDisagreeOnSignedZeroAndNaN) {
  mat a = mat_new_zeros(1, 2), b = mat_new_zeros(1, 2);
  b[0][1] = -0.0;
  EXPECT_FALSE(Mat_eq(reinterpret_cast<Mat>(a), reinterpret_cast<Mat>(b)));
  EXPECT_TRUE(mat_eq(a, b));
  a[0][1] = b[0][1] = std::nan("");
  EXPECT_TRUE(Mat_eq(reinterpret_cast<Mat>(a), reinterpret_cast<Mat>(b)));
  EXPECT_FALSE(mat_eq(a, b));
  mat_delete(a);
  mat_delete(b);
}

TEST(MatStorage, RunningOutOfMemoryReturnsNullAndKeepsTheMatrix) {
  // Rows of 2^20 elements of 2^40 bytes cannot be allocated anywhere.
  const size_t huge = size_t(1) << 40;
  EXPECT_EQ(__Mat_new(huge, 2, 1 << 20), nullptr);

  // A matrix whose rows are empty can exist; once row 0 claims 2^20 such
  // elements, every new slot would need an impossible row.
  Mat m = __Mat_new(huge, 1, 0);
  ASSERT_NE(m, nullptr);
  void *row0 = m[0];
  static_cast<Vec_header_t *>(m[0])[-1].length = 1 << 20;
  EXPECT_EQ(_mat_set_height(reinterpret_cast<mat>(m), 3), nullptr);
  EXPECT_EQ(hdr(m).length, 1);
  EXPECT_EQ(hdr(m).length_max, 1);
  EXPECT_EQ(m[0], row0);
  vec v = vec_new(2);
  EXPECT_EQ(__mat_push_row(reinterpret_cast<mat>(m), v), nullptr);
  EXPECT_EQ(hdr(m).length, 1);
  vec_delete(v);  // still the caller's
  static_cast<Vec_header_t *>(m[0])[-1].length = 0;
  __Mat_delete(m);
}

// The rows of a matrix share one block (from 32 KiB of rows), which is cheap
// to touch for the first time (huge pages from 2 MiB) and kept for reuse;
// each row must still behave as a vector of its own.
void rows_stay_independent_vectors(idx_t h, idx_t w) {
  mat m = mat_new_alloc(h, w, h + 2, w);
  ASSERT_NE(m, nullptr);
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> spans;
  for (idx_t i = 0; i < h + 2; i++) {
    EXPECT_EQ(address(m[i]) % 16, 0u);
    EXPECT_EQ(hdr(m[i]).length, w);  // spare rows too
    EXPECT_EQ(hdr(m[i]).length_max, w);
    EXPECT_EQ(hdr(m[i]).element_size, sizeof(double));
    EXPECT_NE(hdr(m[i]).ptr, nullptr);
    EXPECT_LT(address(hdr(m[i]).ptr), address(m[i]));
    spans.emplace_back(address(&hdr(m[i])), address(m[i] + w));
  }
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); i++) EXPECT_LE(spans[i - 1].second, spans[i].first);
  for (idx_t i = 0; i < h; i++)
    for (idx_t j = 0; j < w; j++) m[i][j] = double(i) * w + j;

  // A row grown as a vector moves to a block of its own; the others keep
  // their contents.
  m[7] = _vec_set_length(m[7], 3 * w);
  m[7][3 * w - 1] = -1;
  // A deleted row becomes a spare; inserting at the top replaces the last
  // spare, which is released on its own.
  m = __mat_del_row(m, 3);
  vec fresh = vec_new_set(-2, w);
  m = __mat_ins_row(m, 0, fresh);
  ASSERT_EQ(mat_height(m), h);
  EXPECT_EQ(m[0][w - 1], -2);
  EXPECT_EQ(m[7][3 * w - 1], -1);
  for (idx_t i = 1; i < h; i++) {
    idx_t src = i <= 3 ? i - 1 : i;  // row 3 was deleted, one row inserted above
    ASSERT_EQ(m[i][0], double(src) * w) << i;
    ASSERT_EQ(m[i][w - 1], double(src) * w + w - 1) << i;
  }
  // Releasing the matrix releases every row exactly once (the sanitizer run
  // reports a leak or a double release).
  mat_delete(m);
}

TEST(MatStorage, RowsOfASharedBlockStayIndependentVectors) {
  rows_stay_independent_vectors(1200, 1000);  // about 9.6 MB of rows
  rows_stay_independent_vectors(40, 200);     // about 66 KB
}

}  // namespace

namespace {

// 3 x 4 matrix with m[i][j] = 10 i + j.
mat numbered(idx_t h = 3, idx_t w = 4) {
  mat m = mat_new(h, w);
  for (idx_t i = 0; i < h; i++)
    for (idx_t j = 0; j < w; j++) m[i][j] = 10 * i + j;
  return m;
}

TEST(MatStorage, SetBetweenCoversTheInclusiveBlock) {
  struct Case {
    idx_t r1, c1, r2, c2;
    int changed[3][4];
  } cases[] = {
      {1, 1, 0, end, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},  // rows reversed: nothing
      {0, 1, end, end, {{0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}}},
      {1, 2, 2, 2, {{0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}}},
      {0, 3, 0, 1, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},    // columns reversed
  };
  for (const Case &c : cases) {
    mat m = numbered();
    EXPECT_EQ(mat_set_between(m, c.r1, c.c1, c.r2, c.c2, -1.0), m);
    for (idx_t i = 0; i < 3; i++)
      for (idx_t j = 0; j < 4; j++)
        EXPECT_EQ(m[i][j], c.changed[i][j] ? -1.0 : 10.0 * i + j)
            << c.r1 << "," << c.c1 << "-" << c.r2 << "," << c.c2 << " at " << i << "," << j;
    mat_delete(m);
  }
  bmat b = bmat_new_zeros(2, 2);
  bmat_set_between(b, 0, 0, end, 0, 257);
  EXPECT_EQ(b[1][0], 1);
  EXPECT_EQ(b[1][1], 0);
  bmat_delete(b);
}

TEST(MatStorage, DiagonalsFollowTheShorterSide) {
  mat m = numbered(2, 3);
  mat_eye(m);
  const double eye[2][3] = {{1, 0, 0}, {0, 1, 0}};
  for (idx_t i = 0; i < 2; i++)
    for (idx_t j = 0; j < 3; j++) EXPECT_EQ(m[i][j], eye[i][j]);
  mat_delete(m);

  mat t = numbered(3, 2);
  vec d = mat_get_diag(t);
  ASSERT_EQ(vec_length(d), 2);
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(d[1], 11);
  d[0] = 5, d[1] = 6;
  mat_set_diag(t, d);  // the rest untouched
  EXPECT_EQ(t[0][0], 5);
  EXPECT_EQ(t[1][1], 6);
  EXPECT_EQ(t[2][1], 21);
  EXPECT_EQ(t[0][1], 1);
  mat_diag(t, d);  // the rest cleared
  EXPECT_EQ(t[2][1], 0);
  EXPECT_EQ(t[1][1], 6);
  vec_delete(d);
  mat_delete(t);

  cvec cv = cvec_new(2);
  cv[0] = cplx{1, 2};
  cv[1] = cplx{3, -4};
  cmat cd = cmat_new_diag(cv);
  EXPECT_EQ(cmat_height(cd), 2);
  EXPECT_EQ(cd[1][1].i, -4);
  EXPECT_EQ(cd[0][1].r, 0);
  EXPECT_EQ(cd[0][1].i, 0);
  cmat ce = cmat_new_eye(2);
  EXPECT_EQ(ce[1][1].r, 1);
  EXPECT_EQ(ce[1][1].i, 0);
  cmat_delete(ce);
  cmat_delete(cd);
  cvec_delete(cv);
}

TEST(MatStorage, RowsAndColumns) {
  mat m = numbered();
  vec r = mat_get_row(m, end);
  ASSERT_EQ(vec_length(r), 4);
  EXPECT_EQ(r[3], 23);
  vec shortv = vec_new_zeros(2);
  mat_copy_row(shortv, m, 1);  // as many elements as the vector holds
  EXPECT_EQ(shortv[1], 11);
  vec c = mat_get_col(m, end);
  ASSERT_EQ(vec_length(c), 3);
  EXPECT_EQ(c[0], 3);
  EXPECT_EQ(c[2], 23);
  mat_copy_col(c, m, 1);
  EXPECT_EQ(c[2], 21);
  c[0] = -1, c[1] = -2, c[2] = -3;
  mat_set_col(m, 0, c);
  EXPECT_EQ(m[2][0], -3);
  EXPECT_EQ(m[2][1], 21);

  vec row0 = m[0];
  mat_swap_rows(m, 0, 2);
  EXPECT_EQ(m[2], row0);  // handles exchanged, not elements
  EXPECT_EQ(m[0][3], 23);
  mat_swap_cols(m, 1, 3);
  EXPECT_EQ(m[0][1], 23);
  EXPECT_EQ(m[0][3], 21);
  EXPECT_EQ(m[2][1], 3);
  vec_delete(r);
  vec_delete(shortv);
  vec_delete(c);
  mat_delete(m);

  imat im = imat_new_zeros(2, 2);
  ivec ic = ivec_new_set(7, 2);
  imat_set_col(im, end, ic);
  EXPECT_EQ(im[1][1], 7);
  EXPECT_EQ(im[1][0], 0);
  ivec_delete(ic);
  imat_delete(im);
}

TEST(MatStorage, SubmatrixCopiesTheInclusiveBlock) {
  mat m = numbered();
  mat all = mat_get_submatrix(m, 0, 0, end, end);
  EXPECT_TRUE(mat_eq(all, m));
  EXPECT_NE(all[0], m[0]);
  mat s = mat_get_submatrix(m, 1, 1, 2, 2);
  ASSERT_EQ(mat_height(s), 2);
  ASSERT_EQ(mat_width(s), 2);
  EXPECT_EQ(s[0][0], 11);
  EXPECT_EQ(s[1][1], 22);
  mat corner = mat_get_submatrix(m, end, end, end, end);
  EXPECT_EQ(mat_height(corner), 1);
  EXPECT_EQ(corner[0][0], 23);

  // Writing a block back, at end-relative and absolute positions.
  s[0][0] = -1;
  s[1][1] = -2;
  EXPECT_EQ(mat_set_submatrix(m, s, 0, 2), m);
  EXPECT_EQ(m[0][2], -1);
  EXPECT_EQ(m[1][3], -2);
  EXPECT_EQ(m[1][1], 11);
  mat_set_submatrix(m, corner, end, end);
  EXPECT_EQ(m[2][3], 23);
  mat_delete(all);
  mat_delete(s);
  mat_delete(corner);
  mat_delete(m);

  bmat b = bmat_new_ones(3, 3);
  b[2][0] = 9;
  bmat bs = bmat_get_submatrix(b, 1, 0, 2, 1);
  EXPECT_EQ(bs[1][0], 9);
  bmat_delete(bs);
  bmat_delete(b);
}

// Reversed ranges warn with each family's own text and give a 0 x 0 matrix.
TEST(MatStorage, ReversedSubmatrixRangesWarnAndReturnAnEmptyMatrix) {
  struct Case {
    const char *family;
    idx_t r1, c1, r2, c2;
    std::string message;
  } cases[] = {
      {"mat", 2, 0, 1, 3,
       "Upper row number 2 is greater than bottom row 1. Returning an empty matrix."},
      {"mat", 0, 3, 1, 1, "Left column 3 greater than right column 1. Returning an empty matrix."},
      {"mat", 0, end, 1, 0, "Left column 3 greater than right column 0. Returning an empty matrix."},
      {"imat", 2, 0, 1, 3, "Upper row number 2 is greater than bottom row 1 . Return void matrix"},
      {"imat", 0, 2, 1, 0, "Left column 2 greater than right row 0 . Return void matrix"},
      {"bmat", end, 0, 0, 0, "Upper row number 2 is greater than bottom row 0 . Return void matrix"},
      {"bmat", 0, 3, 0, 2, "Left column 3 greater than right row 2 . Return void matrix"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    idx_t h = -1, w = -1, slots = -1;
    ::testing::internal::CaptureStderr();
    if (std::string(c.family) == "mat") {
      mat m = mat_new_zeros(3, 4), s = mat_get_submatrix(m, c.r1, c.c1, c.r2, c.c2);
      h = mat_height(s), w = mat_width(s), slots = mat_height_max(s);
      mat_delete(s);
      mat_delete(m);
    } else if (std::string(c.family) == "imat") {
      imat m = imat_new_zeros(3, 4), s = imat_get_submatrix(m, c.r1, c.c1, c.r2, c.c2);
      h = imat_height(s), w = imat_width(s), slots = imat_height_max(s);
      imat_delete(s);
      imat_delete(m);
    } else {
      bmat m = bmat_new_zeros(3, 4), s = bmat_get_submatrix(m, c.r1, c.c1, c.r2, c.c2);
      h = bmat_height(s), w = bmat_width(s), slots = bmat_height_max(s);
      bmat_delete(s);
      bmat_delete(m);
    }
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, ::testing::StartsWith("## ZU Warning : "));
    EXPECT_THAT(err, ::testing::EndsWith("##  " + c.message + "\n"));
    EXPECT_EQ(h, 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(slots, 1);
  }
}

TEST(MatStorage, Transposition) {
  mat sq = mat_new(3, 3);
  for (idx_t k = 0; k < 9; k++) sq[k / 3][k % 3] = k + 1;
  EXPECT_EQ(_mat_transpose(sq), sq);
  const double expected[3][3] = {{1, 4, 7}, {2, 5, 8}, {3, 6, 9}};
  for (idx_t i = 0; i < 3; i++)
    for (idx_t j = 0; j < 3; j++) EXPECT_EQ(sq[i][j], expected[i][j]);
  mat_delete(sq);

  // More rows than columns: the leading square block turns, the rest stays.
  imat tall = imat_new(3, 2);
  for (idx_t k = 0; k < 6; k++) tall[k / 2][k % 2] = k;
  _imat_transpose(tall);
  EXPECT_EQ(tall[0][1], 2);
  EXPECT_EQ(tall[1][0], 1);
  EXPECT_EQ(tall[2][0], 4);
  EXPECT_EQ(tall[2][1], 5);
  imat_delete(tall);

  // Fewer rows than columns: only the leading 2 x 2 block, no row is
  // touched past its end (ASan would report it).
  bmat wide = bmat_new(2, 3);
  for (idx_t k = 0; k < 6; k++) wide[k / 3][k % 3] = byte(k);
  _bmat_transpose(wide);
  EXPECT_EQ(wide[0][1], 3);
  EXPECT_EQ(wide[1][0], 1);
  EXPECT_EQ(wide[0][2], 2);
  EXPECT_EQ(wide[1][2], 5);
  bmat_delete(wide);

  mat m = numbered(2, 3);
  mat t = mat_new_transpose(m);
  ASSERT_EQ(mat_height(t), 3);
  ASSERT_EQ(mat_width(t), 2);
  for (idx_t i = 0; i < 2; i++)
    for (idx_t j = 0; j < 3; j++) EXPECT_EQ(t[j][i], m[i][j]);
  mat_delete(t);
  mat_delete(m);
}

TEST(MatStorage, ConversionsToAndFromVectors) {
  mat m = numbered(2, 3);
  vec v = mat_to_vec(m);
  ASSERT_EQ(vec_length(v), 6);
  const double row_major[6] = {0, 1, 2, 10, 11, 12};
  for (idx_t k = 0; k < 6; k++) EXPECT_EQ(v[k], row_major[k]);
  mat_delete(m);
  vec_delete(v);

  struct Case {
    idx_t length, width, height;
  } cases[] = {{7, 3, 2}, {6, 3, 2}, {2, 3, 0}, {5, 1, 5}, {5, 0, 0}, {5, -2, 0}};
  for (const Case &c : cases) {
    ivec iv = ivec_new(c.length);
    for (idx_t k = 0; k < c.length; k++) iv[k] = 100 + k;
    imat im = ivec_to_imat(iv, c.width);
    EXPECT_EQ(imat_height(im), c.height) << c.length << "/" << c.width;
    EXPECT_EQ(imat_width(im), c.width > 0 ? c.width : 0);
    for (idx_t i = 0; i < c.height; i++)
      for (idx_t j = 0; j < c.width; j++) EXPECT_EQ(im[i][j], 100 + i * c.width + j);
    imat_delete(im);
    ivec_delete(iv);
  }

  cmat cm = cmat_new(1, 2);
  cm[0][0] = cplx{1, 2};
  cm[0][1] = cplx{3, 4};
  cvec cv = cmat_to_cvec(cm);
  EXPECT_EQ(cv[1].i, 4);
  cmat back = cvec_to_cmat(cv, 2);
  EXPECT_TRUE(cmat_eq(back, cm));
  cmat_delete(back);
  cvec_delete(cv);
  cmat_delete(cm);
}

TEST(MatStorage, ElementTypeConversions) {
  mat m = mat_new(1, 4);
  m[0][0] = 2.7, m[0][1] = -2.7, m[0][2] = 0.5, m[0][3] = -1e10;
  imat im = mat_to_imat(m);
  EXPECT_EQ(im[0][0], 2);
  EXPECT_EQ(im[0][1], -2);
  EXPECT_EQ(im[0][2], 0);
  // Outside the int range: reduced modulo 2^32 as for vectors.
  EXPECT_EQ(im[0][3], int(std::int64_t(-10000000000) + 3 * (std::int64_t(1) << 32)));
  mat back = imat_to_mat(im);
  EXPECT_EQ(back[0][1], -2.0);

  bmat b = bmat_new(2, 1);
  b[0][0] = 255;
  b[1][0] = 7;
  mat bm = bmat_to_mat(b);
  imat bi = bmat_to_imat(b);
  EXPECT_EQ(mat_height(bm), 2);
  EXPECT_EQ(bm[0][0], 255.0);
  EXPECT_EQ(bi[0][0], 255);  // zero extension
  EXPECT_EQ(bi[1][0], 7);
  mat_delete(m);
  imat_delete(im);
  mat_delete(back);
  bmat_delete(b);
  mat_delete(bm);
  imat_delete(bi);
}

}  // namespace
