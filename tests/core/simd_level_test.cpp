// The cap ZU_SIMD puts on the vector level: the four names cap at their
// level, unset or empty caps nothing, and any other value caps nothing and
// says so, once. The variable is read once per process, so every case runs
// in a fresh one (a death test's child, re-executed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/cpu.hpp"
#include "support/diagnostic_lines.hpp"
#include "zu/simd.h"

namespace {

// Sets ZU_SIMD (unsets it for null), then asks for the level twice: status
// 0 when both answers are `expected`.
void level_under(const char *value, int expected) {
  if (value)
    setenv("ZU_SIMD", value, 1);
  else
    unsetenv("ZU_SIMD");
  const bool same = zu_simd_level() == expected && zu_simd_level() == expected;
  std::_Exit(same ? 0 : 2);
}

TEST(SimdLevelDeathTest, ZuSimdCapsByItsNamesAndReportsAnyOtherValueOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int widest = int(zu::cpu::supported());
  const struct {
    const char *value;
    int level;
    bool reported;
  } cases[] = {
      {"scalar", ZU_SIMD_SCALAR, false},
      {"sse2", std::min(widest, ZU_SIMD_SSE2), false},
      {"avx2", std::min(widest, ZU_SIMD_AVX2), false},
      {"avx512", widest, false},
      {nullptr, widest, false},
      {"", widest, false},
      {"AVX2", widest, true},
      {"avx2 ", widest, true},
      {"avx-512", widest, true},
      {"0", widest, true},
  };
  for (const auto &c : cases) {
    const std::string shown = c.value ? "\"" + std::string(c.value) + "\"" : "unset";
    const std::string err =
        c.reported ? "^" +
                         zu_test::warning_line("ZU_SIMD=\"" + std::string(c.value) +
                                               "\" names no level (scalar, sse2, avx2 or avx512): nothing is capped") +
                         "$"
                   : "^$";
    EXPECT_EXIT(level_under(c.value, c.level), ::testing::ExitedWithCode(0), ::testing::ContainsRegex(err)) << shown;
  }
}

}  // namespace
