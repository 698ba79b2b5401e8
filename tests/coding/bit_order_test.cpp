// The common bit order held to frames of a shift register written out in
// that convention: the first generator's bit first, the first information
// bit of a step on the first generator row; for (133, 171) and a rate-2/3
// code whose two lines have different memories.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "coding/register_fixture.hpp"
#include "support/diagnostic_lines.hpp"
#include "zu/zu.h"

namespace {

using namespace zu_test;

const struct {
  const char *name;
  IRows g;
} kCodes[] = {
    {"(133, 171)", {{0133, 0171}}},
    {"rate 2/3, memories 4 and 3", {{023, 035, 0}, {0, 05, 013}}},
};

TEST(BitOrder, FramesOfTheCommonConventionEncodeAndDecode) {
  std::mt19937 rng(17);
  for (const auto &c : kCodes) {
    SCOPED_TRACE(c.name);
    Code code = make_code(c.g);
    ASSERT_TRUE(code);
    const int k = code->k, T = 60;
    Bits common_info(k * T);
    for (int &b : common_info) b = int(rng() & 1);
    const Bits common_coded = common_frame(register_outputs(c.g, steps_of(common_info, k), false));

    bvec info = make_b(common_info), ours = zu_information_bits_from_common(code.get(), info);
    bvec coded = code->encode(code.get(), ours), common = zu_coded_bits_to_common(code.get(), coded);
    EXPECT_EQ(bits_of(common), common_coded);
    bvec again = zu_information_bits_to_common(code.get(), ours);
    EXPECT_EQ(bits_of(again), common_info);

    // Received in the common order as LLRs: decoded by the library after
    // conversion, the posteriors' decisions in the common order are the data.
    std::vector<double> llrs;
    for (int b : common_coded) llrs.push_back(b ? -4.0 : 4.0);
    vec received = make(llrs), channel = zu_coded_values_from_common(code.get(), received);
    zu_siso_llrs_t out;
    ASSERT_EQ(zu_siso_decode(code.get(), channel, nullptr, ZU_SISO_MAX_LOG_MAP, ZU_SISO_OPEN, ZU_SISO_INFORMATION, &out),
              0);
    vec posterior = zu_information_values_to_common(code.get(), out.posterior);
    bvec decided = zu_llr_hard_decisions(posterior);
    EXPECT_EQ(bits_of(decided), common_info);
    // and the coded values go back to the common order as they came
    vec round = zu_coded_values_to_common(code.get(), channel);
    EXPECT_EQ(values_of(round), llrs);
    zu_siso_llrs_delete(&out);
    for (bvec v : {info, ours, coded, common, again, decided}) bvec_delete(v);
    for (vec v : {received, channel, posterior, round}) vec_delete(v);
  }
}

TEST(BitOrder, FramesThatEndInsideAStepAreRefused) {
  Code code = make_code(kCodes[1].g);  // k = 2, n = 3
  bvec five = make_b({1, 0, 1, 1, 0});
  vec three = make({1, 2, 3});
  testing::internal::CaptureStderr();
  EXPECT_EQ(zu_coded_bits_to_common(code.get(), five), nullptr);
  EXPECT_EQ(zu_information_values_from_common(code.get(), three), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_warnings(err, "zu_coded_bits_to_common: 5 values do not end with a whole step"), 1) << err;
  EXPECT_EQ(count_warnings(err, "zu_information_values_from_common: 3 values do not end with a whole step"), 1) << err;
  vec_delete(three);
  bvec_delete(five);
}

}  // namespace
