// Sizes no vector can have and allocations the system refuses: creation
// answers NULL with a warning instead of a header that lies about its block,
// and nothing writes into a block it did not get.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "support/address_space.hpp"
#include "support/diagnostic_lines.hpp"
#include "zu/zu.h"

namespace {

struct RefusedShape {
  const char *what;
  std::function<void *()> make;
  std::string warning;
};

// Before, bvec_new(INT_MIN) gave a vector of length -2147483648 in a block
// of a few bytes, and vec_new_alloc(10, 5) one of length 10 with room for 5.
TEST(HostileSizes, ShapesNoVectorCanHaveAreRefusedWithAWarning) {
  const RefusedShape cases[] = {
      {"bvec_new(INT_MIN)", [] { return (void *)bvec_new(INT_MIN); },
       "a vector cannot have length -2147483648 and capacity -2147483648"},
      {"vec_new(-1)", [] { return (void *)vec_new(-1); }, "a vector cannot have length -1 and capacity -1"},
      {"ivec_new_zeros(-3)", [] { return (void *)ivec_new_zeros(-3); },
       "a vector cannot have length -3 and capacity -3"},
      {"cvec_new_ones(INT_MIN)", [] { return (void *)cvec_new_ones(INT_MIN); },
       "a vector cannot have length -2147483648 and capacity -2147483648"},
      {"vec_new_set(2, -7)", [] { return (void *)vec_new_set(2, -7); },
       "a vector cannot have length -7 and capacity -7"},
      {"vec_new_alloc(10, 5)", [] { return (void *)vec_new_alloc(10, 5); },
       "a vector cannot have length 10 and capacity 5"},
      {"__Vec_new_alloc(8, 0, -1)", [] { return __Vec_new_alloc(8, 0, -1); },
       "a vector cannot have length 0 and capacity -1"},
  };
  for (const RefusedShape &c : cases) {
    ::testing::internal::CaptureStderr();
    void *v = c.make();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(v, nullptr) << c.what;
    EXPECT_EQ(zu_test::count_warnings(err, c.warning), 1) << c.what << ": " << err;
    Vec_delete(v);
  }
}

TEST(HostileSizes, SubvectorWhoseIndicesCrossIsRefused) {
  ivec v = ivec_new_zeros(6);
  ::testing::internal::CaptureStderr();
  ivec crossed = ivec_get_subvector(v, 5, 2);
  ivec wide = ivec_get_subvector(v, INT_MAX - 1, INT_MIN + 2);  // the difference wraps in 32 bits
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(crossed, nullptr);
  EXPECT_EQ(wide, nullptr);
  EXPECT_EQ(zu_test::count_warnings(err, "get_subvector: the indices 5 and 2 select no sub-vector"), 1) << err;
  // One below the start is the empty sub-vector, not a refusal.
  ivec empty = ivec_get_subvector(v, 3, 2);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(ivec_length(empty), 0);
  ivec_delete(empty);
  ivec_delete(v);
}

// ---- the address space capped in a child process ----

using zu_test::address_space_in_use;
using zu_test::cap_address_space;

// Every fill constructor and copy asked for more than the cap allows: each
// must answer NULL (a crash on the null block fails the test) and warn.
void fill_and_copy_beyond_a_one_gib_cap() {
  bvec big = bvec_new_set(7, 600 << 20);  // fits under the cap
  if (!big || big[(600 << 20) - 1] != 7) std::_Exit(4);
  cap_address_space(rlim_t(1) << 30);
  const bool refused = vec_new_zeros(1 << 28) == nullptr && ivec_new_ones(1 << 28) == nullptr &&
                       bvec_new_set(1, INT_MAX) == nullptr && cvec_new_zeros(1 << 27) == nullptr &&
                       bvec_clone(big) == nullptr && Vec_clone(big) == nullptr && bvec_to_cvec(big) == nullptr &&
                       bvec_get_subvector(big, 0, end) == nullptr;
  std::_Exit(refused ? 0 : 2);
}

TEST(HostileSizesDeathTest, FillConstructorsAndCopiesBeyondMemoryReturnNull) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves the address space a cap would take away";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(fill_and_copy_beyond_a_one_gib_cap(), ::testing::ExitedWithCode(0),
              zu_test::warning_line("out of memory: a vector of 268435456 8-byte elements cannot be made"));
#endif
}

// Operations of every family asked for a new result of 512 MiB or more
// with 256 MiB of address space left: each must answer NULL (NaN for the
// median, which needs a sorted copy) instead of writing into a block it did
// not get. The inputs are large but never touched, so they cost no memory.
// The exit status names the first operation that did not refuse.
void new_results_beyond_the_cap() {
  const idx_t n = 1 << 27;  // 1 GiB of doubles
  vec v = vec_new(n);
  mat m = mat_new(2, n / 2);
  if (!v || !m) std::_Exit(3);
  const rlim_t cap = address_space_in_use() + (rlim_t(256) << 20);
  cap_address_space(cap);
  const std::function<bool()> refused[] = {
      [&] { return vec_new_reverse(v) == nullptr; },
      [&] { return vec_new_concat(v, v) == nullptr; },
      [&] { return vec_new_add(v, v) == nullptr; },
      [&] { return vec_new_range(n) == nullptr; },
      [&] { return cvec_new_unit_roots(n / 2) == nullptr; },
      [&] { return vec_new_rand(n) == nullptr; },
      [&] { return vec_sort_index(v) == nullptr; },
      [&] { return vec_new_unique(v) == nullptr; },
      [&] { return std::isnan(vec_median(v)); },
      [&] { return mat_clone(m) == nullptr; },
      [&] { return mat_new_add(m, m) == nullptr; },
      [&] { return mat_new_transpose(m) == nullptr; },
      [&] { return mat_to_vec(m) == nullptr; },
      [&] { return mat_cols_sum(m) == nullptr; },
      [&] { return zu_dwt(v, zu_wavelet_lifting_53, 1) == nullptr; },
      [&] { return zu_dwt2D(m, zu_wavelet_lifting_97, 1) == nullptr; },
  };
  int k = 10;
  for (const auto &r : refused) {
    if (!r()) std::_Exit(k);
    k++;
  }
  std::_Exit(0);
}

TEST(HostileSizesDeathTest, EveryFamilyAnswersNullWhenItsResultCannotBeMade) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves the address space a cap would take away";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(new_results_beyond_the_cap(), ::testing::ExitedWithCode(0),
              zu_test::warning_line("out of memory: a vector of 134217728 8-byte elements cannot be made"));
#endif
}

}  // namespace
