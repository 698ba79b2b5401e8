// BPSK over Gaussian noise: the noise level of an Eb/N0, the label metrics
// against values worked by hand, a noisy frame decoded through them, and
// arguments that cannot make metrics.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "support/diagnostic_lines.hpp"
#include "zu/zu.h"

namespace {

using zu_test::warning_line;

TEST(Channel, SigmaOfEbN0AndRate) {
  EXPECT_DOUBLE_EQ(zu_awgn_sigma(0.0, 0.5), 1.0);
  EXPECT_DOUBLE_EQ(zu_awgn_sigma(0.0, 1.0), std::sqrt(0.5));
  // 10 dB is a factor 10 in power, so sigma shrinks by sqrt(10).
  EXPECT_DOUBLE_EQ(zu_awgn_sigma(10.0, 0.5), 1.0 / std::sqrt(10.0));
  for (double rate : {0.0, -0.5, 1.5, double(NAN)}) EXPECT_TRUE(std::isnan(zu_awgn_sigma(3.0, rate))) << rate;
}

// Two values per step, sigma 1: each metric is minus half the squared
// distance to the label's amplitudes, the label's high bit sent first.
TEST(Channel, LabelMetricsAreHalfTheSquaredDistances) {
  vec r = vec_new(4);
  r[0] = 0.5, r[1] = -1.0;  // step 0
  r[2] = -1.0, r[3] = 1.0;  // step 1: label 2 exactly
  mat m = mat_new(4, 2);
  zu_bpsk_awgn_label_metrics(r, 2, 1.0, m);
  // label: amplitudes (+1 for a 0 bit), distances at step 0 by hand
  const double step0[4] = {-(0.25 + 4.0) / 2, -(0.25 + 0.0) / 2, -(2.25 + 4.0) / 2, -(2.25 + 0.0) / 2};
  const double step1[4] = {-4.0 / 2, -8.0 / 2, 0.0, -4.0 / 2};
  for (int l = 0; l < 4; l++) {
    EXPECT_DOUBLE_EQ(m[l][0], step0[l]) << l;
    EXPECT_DOUBLE_EQ(m[l][1], step1[l]) << l;
  }
  // sigma scales every metric by 1 / sigma^2
  zu_bpsk_awgn_label_metrics(r, 2, 0.5, m);
  EXPECT_DOUBLE_EQ(m[0][0], 4 * step0[0]);
  vec_delete(r);
  mat_delete(m);
}

// A frame of the 64-state code through noise at 4 dB decodes to what was
// sent: the metrics' label order is the encoder's.
TEST(Channel, NoisyFrameDecodesThroughTheMetrics) {
  imat g = imat_new(1, 2);
  g[0][0] = 0133, g[0][1] = 0171;
  auto *code = zu_convolutional_code_t_instanciate(
      static_cast<zu_convolutional_code_t *>(std::malloc(sizeof(zu_convolutional_code_t))), 0, g, 0);
  imat_delete(g);
  ASSERT_NE(code, nullptr);
  zu_seed(7);
  const idx_t steps = 400;
  bvec bits = bvec_new_zeros(steps);
  for (idx_t i = 0; i < steps - 6; i++) bits[i] = byte(mt19937_rand_int32() >> 31);
  bvec coded = code->encode(code, bits);
  const double sigma = zu_awgn_sigma(4.0, 0.5);
  vec received = vec_new(bvec_length(coded));
  int flipped = 0;
  for (idx_t i = 0; i < bvec_length(coded); i++) {
    received[i] = (coded[i] ? -1.0 : 1.0) + sigma * zu_randn();
    flipped += (received[i] < 0) != (coded[i] != 0);
  }
  EXPECT_GT(flipped, 0);  // the decoder has something to correct
  mat metrics = mat_new(4, steps);
  zu_bpsk_awgn_label_metrics(received, 2, sigma, metrics);
  bvec decoded = zu_viterbi_decode(code, metrics);
  ASSERT_EQ(bvec_length(decoded), steps);
  for (idx_t i = 0; i < steps; i++) EXPECT_EQ(decoded[i], bits[i]) << i;
  for (bvec v : {bits, coded, decoded}) bvec_delete(v);
  vec_delete(received);
  mat_delete(metrics);
  code->super.destructor(&code->super);
}

TEST(Channel, ArgumentsThatMakeNoMetricsAreRefused) {
  const struct {
    int values, n, rows, steps;
    double sigma;
    std::string message;
  } cases[] = {
      {4, 0, 1, 2, 1.0, "0 bits per label is not in 1 .. 30"},
      {4, 31, 4, 2, 1.0, "31 bits per label is not in 1 .. 30"},
      {4, 2, 4, 2, 0.0, "the noise level 0 is not positive"},
      {4, 2, 4, 2, NAN, "the noise level nan is not positive"},
      {4, 2, 3, 2, 1.0, "3 rows of metrics for 2-bit labels, not 4"},
      {5, 2, 4, 2, 1.0, "5 values received for 2 steps of 2 bits"},
  };
  for (const auto &c : cases) {
    vec r = vec_new_zeros(c.values);
    mat m = mat_new_zeros(c.rows, c.steps);
    testing::internal::CaptureStderr();
    zu_bpsk_awgn_label_metrics(r, c.n, c.sigma, m);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::MatchesRegex(warning_line("zu_bpsk_awgn_label_metrics: " + c.message)));
    for (idx_t i = 0; i < c.rows; i++)
      for (idx_t t = 0; t < c.steps; t++) EXPECT_EQ(m[i][t], 0.0);
    vec_delete(r);
    mat_delete(m);
  }
}

}  // namespace
