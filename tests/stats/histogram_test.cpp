// Histograms of symbol sequences: plain counts, relative frequencies and
// transition counts, and what happens to symbols outside 0 .. n-1.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <random>
#include <vector>

#include "support/diagnostic_lines.hpp"
#include "support/matrices.hpp"
#include "support/vectors.hpp"
#include "zu/mat_storage.h"
#include "zu/sourcestats.h"

namespace {

using namespace zu_test;


// Symbols outside 0 .. n-1 are skipped, and each call that skipped some
// says so once, counting them.
TEST(Histogram, CountsAndFrequenciesSkipSymbolsOutOfRangeAndSaySo) {
  struct Case {
    int n;
    std::vector<int> symbols;
    std::vector<int> counts;
    int skipped;
  } cases[] = {
      {3, {0, 2, 2, 5}, {1, 0, 2}, 1},
      {3, {}, {0, 0, 0}, 0},
      {0, {0, 1, -1}, {}, 3},
      // Negative symbols, however large, are skipped like those of n or more.
      {4, {-1, 3, INT_MIN, 0, INT_MAX, 4, 3, -4}, {1, 0, 0, 2}, 5},
      {1, {0, 0, 0}, {3}, 0},
      // A negative number of bins counts as none: nothing may be written.
      {-2, {0, 1, -1, -2}, {}, 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "n = " << c.n << ", " << c.symbols.size() << " symbols");
    ivec v = make_i(c.symbols);
    testing::internal::CaptureStderr();
    ivec h = histogram(c.n, v);
    vec f = histogram_normalized(c.n, v);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string told = std::to_string(c.skipped) + " of " + std::to_string(c.symbols.size()) +
                             " symbols are outside the " + std::to_string(std::max(c.n, 0)) +
                             " bins and were skipped";
    EXPECT_EQ(count_warnings(err, "histogram: " + told), c.skipped ? 1 : 0) << err;
    EXPECT_EQ(count_warnings(err, "histogram_normalized: " + told), c.skipped ? 1 : 0) << err;
    EXPECT_EQ(err.empty(), c.skipped == 0) << err;
    EXPECT_EQ(contents(h), c.counts);
    ASSERT_EQ(Vec_length(f), idx_t(c.counts.size()));
    // Every symbol in range adds 1/length(v): the length of the whole
    // sequence, out-of-range symbols included (an empty one adds nothing).
    for (size_t s = 0; s < c.counts.size(); s++) {
      double expected = c.counts[s] == 0 ? 0.0 : double(c.counts[s]) / double(c.symbols.size());
      EXPECT_DOUBLE_EQ(f[s], expected) << "bin " << s;
    }
    ivec_delete(h);
    vec_delete(f);
    ivec_delete(v);
  }
}

TEST(Histogram, FrequenciesAreRepeatedSumsOfOneReciprocal) {
  ivec v = make_i({0, 2, 2, 5});
  vec f = histogram_normalized(3, v);
  EXPECT_EQ(contents(f), (std::vector<double>{0.25, 0.0, 0.5}));
  vec_delete(f);
  ivec_delete(v);

  // Ten additions of 0.1 give 0.9999999999999999, not 10 × 0.1 = 1.
  double ten_tenths = 0.0;
  for (int k = 0; k < 10; k++) ten_tenths += 0.1;
  ASSERT_NE(ten_tenths, 1.0);
  v = make_i(std::vector<int>(10, 0));
  f = histogram_normalized(1, v);
  EXPECT_EQ(f[0], ten_tenths);
  vec_delete(f);
  ivec_delete(v);
}

TEST(HistogramCond, CountsTransitionsFromColumnToRow) {
  ivec v = make_i({0, 1, 1, 0});
  imat m = histogram_cond(2, v);
  EXPECT_EQ(rows(m), (IRows{{0, 1}, {1, 1}}));
  imat_delete(m);
  ivec_delete(v);

  // Every pair with a symbol out of range is skipped: only 1 -> 1 and 0 -> 1
  // remain, and the seven others are counted in one warning.
  v = make_i({0, 5, 1, -1, 1, 1, INT_MIN, INT_MAX, 0, 1});
  testing::internal::CaptureStderr();
  m = histogram_cond(2, v);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(testing::internal::RE::FullMatch(
      err, warning_line("histogram_cond: 7 of 9 transitions have a symbol outside the 2 bins and were skipped")))
      << err;
  EXPECT_EQ(rows(m), (IRows{{0, 0}, {1, 1}}));
  imat_delete(m);
  ivec_delete(v);

  for (int n : {0, -3}) {
    v = make_i({0, 1, 0});
    m = histogram_cond(n, v);
    EXPECT_EQ(imat_height(m), 0);
    EXPECT_EQ(imat_width(m), 0);
    imat_delete(m);
    ivec_delete(v);
  }
}

// The margins of the transition counts are the plain histograms of the
// sequence without its last and without its first symbol.
TEST(HistogramCond, MarginsAreHistogramsOfTheShiftedSequences) {
  std::mt19937 g(11);
  const int n = 5;
  std::uniform_int_distribution<int> d(0, n - 1);
  std::vector<int> s(5000);
  for (int &x : s) x = d(g);
  ivec v = make_i(s);
  imat m = histogram_cond(n, v);
  ivec head = make_i(std::vector<int>(s.begin(), s.end() - 1));
  ivec tail = make_i(std::vector<int>(s.begin() + 1, s.end()));
  ivec before = histogram(n, head), after = histogram(n, tail);
  for (int i = 0; i < n; i++) {
    int row = 0, col = 0;
    for (int j = 0; j < n; j++) {
      row += m[i][j];
      col += m[j][i];
    }
    EXPECT_EQ(row, after[i]) << "row " << i;
    EXPECT_EQ(col, before[i]) << "column " << i;
  }
  for (ivec x : {v, head, tail, before, after}) ivec_delete(x);
  imat_delete(m);
}

// INT_MAX bins take 8 GiB of counts (16 GiB of frequencies, 2^64 bytes of
// transitions): with the address space capped, each histogram answers NULL
// instead of counting into a block it did not get.
void histograms_of_int_max_bins_under_a_cap() {
  ivec v = make_i({0, 3, INT_MAX - 1, 3});
  const struct rlimit limit = {rlim_t(1) << 30, rlim_t(1) << 30};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
  const bool refused = histogram(INT_MAX, v) == nullptr && histogram_normalized(INT_MAX, v) == nullptr &&
                       histogram_cond(INT_MAX, v) == nullptr;
  std::_Exit(refused ? 0 : 2);
}

TEST(HistogramDeathTest, MoreBinsThanMemoryGiveNull) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves the address space a cap would take away";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(histograms_of_int_max_bins_under_a_cap(), testing::ExitedWithCode(0),
              zu_test::warning_line("histogram", "out of memory: a vector of 2147483647 4-byte elements cannot be made"));
#endif
}

}  // namespace
