// A test run once per vector level: each instance caps the library's
// kernels at its level (skipping the levels this processor lacks) and lifts
// the cap afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/cpu.hpp"

namespace zu_test {

class AtLevel : public ::testing::TestWithParam<zu::cpu::Level> {
 protected:
  void SetUp() override {
    if (GetParam() > zu::cpu::supported()) GTEST_SKIP() << "this processor lacks " << zu::cpu::name(GetParam());
    zu::cpu::limit(GetParam());
  }
  void TearDown() override { zu::cpu::limit(zu::cpu::Level::avx512); }
};

inline auto every_level() {
  return ::testing::Values(zu::cpu::Level::scalar, zu::cpu::Level::sse2, zu::cpu::Level::avx2,
                           zu::cpu::Level::avx512);
}
inline std::string level_name(const ::testing::TestParamInfo<zu::cpu::Level> &info) {
  return zu::cpu::name(info.param);
}

}  // namespace zu_test
