// Vector storage: header placement, growth rule, null vectors, copies,
// sub-vectors and element conversions.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/storage.hpp"
#include "support/address_space.hpp"
#include "support/diagnostic_lines.hpp"
#include "zu/vec_storage.h"

namespace {

// Checks the vector functions through the handle, which points at the first element, with the
// header directly before it. Growing a vector may move it, so the tests carry on with the variable
// that vec_push updates or the pointer that _vec_set_length returns, and delete that one instead
// of the old address. The typed null vectors are shared starting points, so two tests also check
// that growing from one leaves it empty. The last test lowers the address-space limit of its
// process and therefore does its work in a child.
template <class P> std::uintptr_t address(P p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(VecStorage, HeaderSitsBeforeAlignedElementsForEveryElementSize) {
  for (size_t es : {1u, 4u, 8u, 16u, 24u}) {
    for (idx_t n : {0, 1, 7, 1000}) {
      // The capacity is three more than the length, so a header that mixed up the two fields would
      // show, even for n = 0.
      Vec v = __Vec_new_alloc(es, n, n + 3);
      EXPECT_EQ(address(v) % 16, 0u);
      auto *h = reinterpret_cast<Vec_header_t *>(v) - 1;
      EXPECT_EQ(h->length, n);
      EXPECT_EQ(h->length_max, n + 3);
      EXPECT_EQ(h->element_size, es);
      // The header keeps the start of the block, which lies before the header itself. That
      // address, not the element pointer, is the one that belongs to the allocator.
      EXPECT_NE(h->ptr, v);
      EXPECT_LT(address(h->ptr), address(h));
      Vec_delete(v);
    }
  }
}

TEST(VecStorage, LargeVectorsKeepTheLayout) {
  // 3 << 20 doubles take 24 MiB. Reading the last one shows that the zero fill reaches the end.
  vec v = vec_new_zeros(3 << 20);
  EXPECT_EQ(address(v) % 16, 0u);
  EXPECT_EQ(vec_length(v), 3 << 20);
  EXPECT_EQ(v[(3 << 20) - 1], 0.0);
  vec_delete(v);
}

TEST(VecStorage, NullVectorsAreEmptyAndStayUntouched) {
  EXPECT_EQ(vec_length(vec_null), 0);
  EXPECT_EQ(ivec_length_max(ivec_null), 0);
  EXPECT_EQ(Vec_element_size(bvec_null), 1u);
  EXPECT_EQ(Vec_element_size(cvec_null), 16u);
  EXPECT_EQ(address(vec_null) % 16, 0u);
  vec_delete(vec_null);  // releases nothing
  vec_void(vec_null);
  // Length 0 fits in the null vector's capacity of 0, so no block is made and the same pointer
  // comes back.
  EXPECT_EQ(_vec_set_length(vec_null, 0), vec_null);

  // An empty vector made by vec_new is a separate object that its owner must delete, unlike the
  // shared null vector.
  vec v = vec_new(0);
  EXPECT_NE(v, vec_null);
  EXPECT_EQ(vec_length(v), 0);
  EXPECT_EQ(vec_length_max(v), 0);
  vec_delete(v);
}

TEST(VecStorage, PushFollowsTheFourThirdsGrowthRule) {
  // Capacity after each push. A full vector of capacity c goes to 4c/3 rounded down, plus 1: 3
  // gives 5, 5 gives 7, 7 gives 10. Pushes in between leave the capacity alone.
  const idx_t expected[] = {1, 2, 3, 5, 5, 7, 7, 10, 10, 10};
  vec v = vec_null;
  for (int i = 0; i < 10; i++) {
    vec_push(v, i);
    EXPECT_EQ(vec_length_max(v), expected[i]) << "after push " << i + 1;
  }
  // The first push had to move v to a block of its own. Writing in place would have changed the
  // null vector for all its users.
  EXPECT_EQ(vec_length(vec_null), 0);
  for (int i = 0; i < 10; i++) EXPECT_EQ(v[i], i);
  vec_delete(v);
}

TEST(VecStorage, InsertAndDeleteShiftTheRest) {
  ivec v = ivec_null;
  for (int x : {1, 2, 4}) ivec_push(v, x);
  // The index is the position the new element takes: 1 2 4 becomes 1 2 3 4, and the insertion at 0
  // then gives 0 1 2 3 4.
  ivec_ins(v, 2, 3);
  ivec_ins(v, 0, 0);
  ASSERT_EQ(ivec_length(v), 5);
  for (int i = 0; i < 5; i++) EXPECT_EQ(v[i], i);
  ivec_del(v, 1);
  EXPECT_EQ(ivec_length(v), 4);
  EXPECT_EQ(v[1], 2);
  // The head is the last element, the one that pop removes.
  EXPECT_EQ(ivec_head(v), 4);
  ivec_pop(v);
  EXPECT_EQ(ivec_head(v), 3);
  EXPECT_EQ(ivec_length(v), 3);
  ivec_delete(v);
}

TEST(VecStorage, SetLengthMovesOnlyBeyondCapacity) {
  vec v = vec_new_alloc(2, 4);
  v[0] = 1;
  v[1] = 2;
  EXPECT_EQ(_vec_set_length(v, 4), v);
  // Length 9 exceeds the capacity of 4, so the elements move to a block of exactly 9, without the
  // spare room a push adds. The old vector is given up here, and only w is deleted below.
  vec w = _vec_set_length(v, 9);
  EXPECT_NE(w, v);
  EXPECT_EQ(vec_length(w), 9);
  EXPECT_EQ(vec_length_max(w), 9);
  EXPECT_EQ(w[0], 1);
  EXPECT_EQ(w[1], 2);
  vec_delete(w);

  vec n = _vec_set_length(vec_null, 3);
  EXPECT_EQ(vec_length(n), 3);
  EXPECT_EQ(vec_length(vec_null), 0);
  vec_delete(n);
}

TEST(VecStorage, SetLengthMaxFollowsTheLengthNotTheCapacity) {
  vec v = vec_new_alloc(2, 10);
  v[0] = 5;
  v[1] = 6;
  // A request equal to the length changes nothing, and the capacity stays 10. The request for 5
  // below is above the length and does cut the capacity down.
  EXPECT_EQ(_vec_set_length_max(v, 2), v);
  EXPECT_EQ(vec_length_max(v), 10);
  v = _vec_set_length_max(v, 5);
  EXPECT_EQ(vec_length_max(v), 5);
  EXPECT_EQ(vec_length(v), 2);
  EXPECT_EQ(v[1], 6);
  vec_delete(v);
}

TEST(VecStorage, CopyTakesTheDestinationLength) {
  vec a = vec_new_zeros(3), b = vec_new(5);
  for (int i = 0; i < 5; i++) b[i] = i + 1;
  // The destination sets the count: three of b's five elements are copied and a is not resized.
  vec_copy(a, b);
  EXPECT_EQ(vec_length(a), 3);
  EXPECT_EQ(a[2], 3);
  vec c = vec_clone(b);
  EXPECT_EQ(vec_length_max(c), 5);
  EXPECT_TRUE(vec_eq(b, c));
  // Cloning the null vector gives a distinct empty vector, so the result can be deleted like any
  // other clone.
  vec d = vec_clone(vec_null);
  EXPECT_NE(d, vec_null);
  EXPECT_EQ(vec_length(d), 0);
  double buf[5];
  vec_copy_mem(buf, b);
  EXPECT_EQ(buf[4], 5);
  for (vec x : {a, b, c, d}) vec_delete(x);
}

TEST(VecStorage, SubvectorsAcceptEnd) {
  vec v = vec_new(6);
  for (int i = 0; i < 6; i++) v[i] = i;
  // Both bounds are inclusive and end stands for the last index, so 2 to end of six elements gives
  // four.
  vec s = vec_get_subvector(v, 2, end);
  EXPECT_EQ(vec_length(s), 4);
  EXPECT_EQ(s[0], 2);
  vec t = vec_get_subvector(v, end, end);
  ASSERT_EQ(vec_length(t), 1);
  EXPECT_EQ(t[0], 5);
  vec_set_between(v, 4, end, -1);
  EXPECT_EQ(v[3], 3);
  EXPECT_EQ(v[4], -1);
  EXPECT_EQ(v[5], -1);
  // Here end is the position where t starts. As t has one element, it just fits in the last slot.
  vec_set_subvector(v, t, end);
  EXPECT_EQ(v[5], 5);
  EXPECT_EQ(*__vec(v, end), 5);
  EXPECT_EQ(__vec(v, 2), v + 2);
  for (vec x : {v, s, t}) vec_delete(x);
}

TEST(VecStorage, EqualityComparesLengthThenValues) {
  vec a = vec_new_ones(3), b = vec_new_ones(2), e1 = vec_new(0);
  EXPECT_FALSE(vec_eq(a, b));
  EXPECT_TRUE(vec_eq(e1, vec_null));
  b = _vec_push(b, 1);
  EXPECT_TRUE(vec_eq(a, b));
  // A NaN differs from itself, so vectors holding the same NaN are unequal. A comparison of raw
  // bytes would call them equal.
  a[1] = std::nan("");
  b[1] = a[1];
  EXPECT_FALSE(vec_eq(a, b));
  cvec c = cvec_new_ones(2), d = cvec_new_set(cplx_1, 2);
  EXPECT_TRUE(cvec_eq(c, d));
  // The comparison has no tolerance and includes the imaginary part: 1e-300 is enough to make the
  // two differ.
  d[1].i = 1e-300;
  EXPECT_FALSE(cvec_eq(c, d));
  for (vec x : {a, b, e1}) vec_delete(x);
  cvec_delete(c);
  cvec_delete(d);
}

TEST(VecStorage, ByteScalarsKeepTheirLowBits) {
  // 300 is 256 + 44, so 44 remains. The -1 pushed below becomes 255 in the same way.
  bvec v = bvec_new_set(300, 2);
  EXPECT_EQ(v[0], 44);
  bvec_push(v, -1);
  EXPECT_EQ(bvec_head(v), 255);
  bvec_delete(v);
}

// A double and its expected results. The int is x truncated toward zero and wrapped modulo 2^32
// into the signed range, with 0 for NaN and the infinities. The byte is the low 8 bits of that
// int: -2.7 gives -2, then 254. A plain C++ cast is undefined for values out of range, so the
// table pins these down.
struct DoubleConversion {
  double x;
  int as_int;
  int as_byte;
};

TEST(VecStorage, DoubleConversionsAreDefinedForEveryDouble) {
  const double inf = std::numeric_limits<double>::infinity();
  const DoubleConversion table[] = {
      {-1.5, -1, 255},        {300.7, 300, 44},    {255.9, 255, 255},
      {-2.7, -2, 254},        {2.7, 2, 2},         {2147483647.9, 2147483647, 255},
      {-2147483648.5, INT32_MIN, 0},
      {2147483648.0, INT32_MIN, 0},          // 2^31 wraps modulo 2^32
      {4294967297.0, 1, 1},                  // 2^32 + 1
      {-4294967297.0, -1, 255},
      {1e300, 0, 0},                         // a multiple of 2^32
      {std::nan(""), 0, 0},  {inf, 0, 0},  {-inf, 0, 0},
  };
  vec v = vec_new(std::size(table));
  for (size_t i = 0; i < std::size(table); i++) v[i] = table[i].x;
  ivec iv = vec_to_ivec(v);
  bvec bv = vec_to_bvec(v);
  for (size_t i = 0; i < std::size(table); i++) {
    EXPECT_EQ(iv[i], table[i].as_int) << table[i].x;
    EXPECT_EQ(bv[i], table[i].as_byte) << table[i].x;
  }
  vec_delete(v);
  ivec_delete(iv);
  bvec_delete(bv);
}

TEST(VecStorage, ConversionsBetweenAllTypes) {
  ivec i = ivec_new(3);
  i[0] = -1;
  i[1] = 256;
  i[2] = 300;
  bvec b = ivec_to_bvec(i);
  EXPECT_EQ(b[0], 255);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 44);
  // Bytes widen as unsigned values, so the original -1 comes back as 255.
  ivec back = bvec_to_ivec(b);
  EXPECT_EQ(back[0], 255);
  cvec c = bvec_to_cvec(b);
  EXPECT_EQ(c[0].r, 255);
  EXPECT_EQ(c[0].i, 0);
  // Conversion to a real type drops the imaginary part. The double vector keeps -7.9, while the
  // int vector truncates toward zero to -7, not down to -8.
  c[1] = cplx{-7.9, 3};
  vec d = vec_new(3);
  vec_copy_from_cvec(d, c);
  EXPECT_EQ(d[1], -7.9);
  ivec_copy_from_cvec(i, c);
  EXPECT_EQ(i[1], -7);
  vec e = ivec_to_vec(i);
  EXPECT_EQ(e[1], -7.0);
  ivec_delete(i);
  ivec_delete(back);
  bvec_delete(b);
  cvec_delete(c);
  vec_delete(d);
  vec_delete(e);
}

// Reallocation to a smaller capacity than the old length keeps the first
// elements that fit, and writes nothing past the new block (the sanitizer
// build catches a write past it).
TEST(VecStorage, ReallocationCopiesAtMostTheNewCapacity) {
  ivec v = ivec_new(100);
  for (int i = 0; i < 100; i++) v[i] = i;
  // Length and capacity are both 3. The reallocation takes over v, so only w is deleted.
  ivec w = static_cast<ivec>(__Vec_new_realloc(v, sizeof(int), 3, 3));
  ASSERT_EQ(ivec_length(w), 3);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[2], 2);
  ivec_delete(w);
}

// Runs in the death test's child, because the lowered limit would otherwise stay in force for
// later tests. The growth on its own needs twice the cap, so it has to fail however little else is
// mapped.
void grow_under_a_one_gib_cap() {
  const rlim_t cap = rlim_t(1) << 30;
  const struct rlimit limit = {cap, cap};
  setrlimit(RLIMIT_AS, &limit);
  vec v = vec_new(4);
  v = _vec_set_length(v, 1 << 28);  // 2 GiB of doubles
  v[0] = 1;
  // Reached only if the growth returned. Status 0 then fails the test, which expects the library
  // to exit with 1.
  std::exit(0);
}

// Growing a vector beyond what the address space allows ends the process
// with the library's error line, not with a crash on a null block.
TEST(VecStorageDeathTest, GrowthBeyondMemoryEndsWithAnError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves the address space a cap would take away";
#else
  // The threadsafe style starts the test program afresh for the child instead of carrying on from
  // a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(grow_under_a_one_gib_cap(),
      ::testing::ExitedWithCode(1),
      zu_test::error_line("out of memory: a vector of 8-byte elements cannot grow to 268435456 elements"));
#endif
}

// A full bvec of 2^29 bytes (512 MiB, never touched) grows to 4n/3 + 1 =
// 715827883: the rule counted 4n in 32 bits, which wrapped to a negative
// capacity, so the vector could not grow by one. The new block is refused
// under the cap, and the error names the capacity asked for.
void push_onto_a_half_gib_bvec() {
  bvec v = bvec_new(1 << 29);
  if (!v) std::_Exit(3);
  zu_test::cap_address_space(zu_test::address_space_in_use() + (rlim_t(64) << 20));
  bvec_push(v, 1);
  std::_Exit(0);
}

// A vector of the largest length cannot grow at all; only the header's
// counts are read before the refusal, so a small vector that claims that
// length stands for one.
void push_onto_a_vector_of_the_largest_length() {
  bvec v = bvec_new(16);
  Vec_header_t *h = reinterpret_cast<Vec_header_t *>(v) - 1;
  h->length = h->length_max = INT_MAX;
  bvec_ins(v, 3, 1);
  std::_Exit(0);
}

TEST(VecStorageDeathTest, GrowthIsCountedBeyond32BitsAndEndsAtTheLargestLength) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer reserves the address space a cap would take away
  EXPECT_EXIT(push_onto_a_half_gib_bvec(), ::testing::ExitedWithCode(1),
              zu_test::error_line("out of memory: a vector of 1-byte elements cannot grow to 715827883 elements"));
#endif
  EXPECT_EXIT(push_onto_a_vector_of_the_largest_length(), ::testing::ExitedWithCode(1),
              zu_test::error_line("a vector of 1-byte elements cannot grow past 2147483647 elements"));
}

// Capacities past the reach of a test's memory: 4n/3 + 1 (by hand: floor of
// 4n/3, plus one) until it passes the largest length, then that length.
TEST(VecStorage, GrownCapacityFollowsTheRuleUpToTheLargestLength) {
  const struct {
    idx_t n, grown;
  } cases[] = {{0, 1},
               {1, 2},
               {3, 5},
               {19, 26},
               {1 << 29, 715827883},
               {1610612734, 2147483646},
               {1610612735, INT_MAX},  // the rule itself reaches the largest length
               {1610612736, INT_MAX},  // the rule gives 2^31 + 1
               {INT_MAX - 1, INT_MAX}};
  for (const auto &c : cases) EXPECT_EQ(zu::grown_capacity(c.n), c.grown) << c.n;
}

}  // namespace
