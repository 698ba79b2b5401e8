// Hard-decision decoding held to a brute-force minimum-distance decoder
// on short frames, to the error-correcting radius of the code (5, 7), and
// the LLRs of a binary symmetric channel to their closed form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "coding/register_fixture.hpp"
#include "support/diagnostic_lines.hpp"
#include "zu/zu.h"

namespace {

using namespace zu_test;

// Positions (not erased) where two frames differ.
int distance(const Bits &a, const Bits &b, const Bits &erased) {
  int d = 0;
  for (std::size_t i = 0; i < a.size(); i++) d += !erased[i] && a[i] != b[i];
  return d;
}

// Over random received bits, with and without erasures: the codeword of
// zu_viterbi_decode's answer on the Hamming metrics is as near to them as
// the nearest codeword of every input sequence (from state 0, open end).
TEST(HardDecision, ViterbiOnHammingMetricsIsAMinimumDistanceDecoder) {
  const struct {
    const char *name;
    IRows g;
    int steps;
  } cases[] = {
      {"(5, 7)", {{5, 7}}, 12},
      {"(133, 171)", {{0133, 0171}}, 12},
      {"(133, 171, 165)", {{0133, 0171, 0165}}, 10},
      {"2 x 3, memories 2 and 1", {{7, 1, 4}, {2, 3, 3}}, 6},
  };
  std::mt19937 rng(3);
  for (const auto &c : cases) {
    Code code = make_code(c.g);
    ASSERT_TRUE(code);
    const int k = code->k, n = code->n, T = c.steps;
    std::vector<Bits> codewords;
    for (long x = 0; x < (1L << (k * T)); x++) codewords.push_back(library_codeword(c.g, bits_of_number(x, k * T), false));
    for (bool with_erasures : {false, true})
      for (int frame = 0; frame < 4; frame++) {
        SCOPED_TRACE(std::string(c.name) + (with_erasures ? " erasures" : "") + " frame " + std::to_string(frame));
        Bits received(n * T), erased(n * T, 0);
        for (int &b : received) b = int(rng() & 1);
        if (with_erasures)
          for (int &e : erased) e = rng() % 4 == 0;
        int nearest = n * T;
        for (const Bits &w : codewords) nearest = std::min(nearest, distance(w, received, erased));
        bvec r = make_b(received), e = make_b(erased);
        mat metrics = mat_new(code->nb_outputs, T);
        zu_hard_label_metrics(r, with_erasures ? e : nullptr, n, metrics);
        bvec decoded = zu_viterbi_decode(code.get(), metrics);
        EXPECT_EQ(distance(library_codeword(c.g, bits_of(decoded), false), received, erased), nearest);
        mat_delete(metrics);
        for (bvec v : {r, e, decoded}) bvec_delete(v);
      }
  }
}

// (5, 7) has free distance 5, and a frame ended by two zeros is a block
// code of minimum distance 5: every pattern of two errors is corrected by a
// decoder that ends in state 0. Three errors on the first bits of the
// weight-5 codeword of a single 1 (11 10 11) make it the nearer one.
TEST(HardDecision, CorrectsEveryPairOfErrorsOfFreeDistanceFive) {
  Code code = make_code({{5, 7}});
  const int T = 16;  // 14 data bits and a tail of 2
  Bits data = {1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0};
  const Bits sent = library_codeword({{5, 7}}, data, false);
  vec final = vec_new_set(-std::numeric_limits<double>::infinity(), 4);
  final[0] = 0.0;
  mat metrics = mat_new(4, T);
  auto decode = [&](const Bits &received) {
    bvec r = make_b(received);
    zu_hard_label_metrics(r, nullptr, 2, metrics);
    bvec_delete(r);
    ivec labels = logviterbi(metrics, code->next_state, code->branch_weights, code->start_metrics, final);
    Bits bits;
    for (int t = 0, s = 0; t < T; t++) {
      bits.push_back(code->input[labels[t]][s]);
      s = code->next_state[labels[t]][s];
    }
    ivec_delete(labels);
    return bits;
  };
  for (int a = 0; a < 2 * T; a++)
    for (int b = a + 1; b < 2 * T; b++) {
      Bits received = sent;
      received[a] ^= 1;
      received[b] ^= 1;
      ASSERT_EQ(decode(received), data) << "errors at " << a << " and " << b;
    }
  Bits zeros(T, 0), three = library_codeword({{5, 7}}, zeros, false);
  three[0] = three[1] = three[2] = 1;
  Bits one = zeros;
  one[0] = 1;
  EXPECT_EQ(decode(three), one);
  mat_delete(metrics);
  vec_delete(final);
}

TEST(HardDecision, LlrsOfABinarySymmetricChannel) {
  bvec bits = make_b({0, 1, 1, 0, 7}), erased = make_b({0, 0, 1, 0, 0});
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double p;
    double zero;  // the LLR of a received 0
  } cases[] = {{0.1, std::log(9.0)}, {1e-12, std::log((1 - 1e-12) / 1e-12)}, {0.5, 0.0}, {0.0, inf}, {0.9, -std::log(9.0)}};
  for (const auto &c : cases) {
    vec llr = zu_llr_hard_bits(bits, erased, c.p);
    const double want[] = {c.zero, -c.zero, 0.0, c.zero, -c.zero};  // 7 reads as 1; bit 2 is erased
    for (int i = 0; i < 5; i++) {
      if (std::isinf(want[i]))
        EXPECT_EQ(llr[i], want[i]) << c.p << " " << i;
      else
        EXPECT_NEAR(llr[i], want[i], 1e-12 * std::fmax(1.0, std::fabs(want[i]))) << c.p << " " << i;
    }
    vec_delete(llr);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(zu_llr_hard_bits(bits, nullptr, 1.5), nullptr);
  EXPECT_EQ(zu_llr_hard_bits(bits, nullptr, std::nan("")), nullptr);
  bvec no_marks = bvec_new_zeros(0);
  EXPECT_EQ(zu_llr_hard_bits(bits, no_marks, 0.1), nullptr);
  bvec_delete(no_marks);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_warnings(err, "zu_llr_hard_bits: the crossover probability 1.5 is not in [0, 1]"), 1) << err;
  EXPECT_EQ(count_warnings(err, "zu_llr_hard_bits: the crossover probability nan is not in [0, 1]"), 1) << err;
  EXPECT_EQ(count_warnings(err, "zu_llr_hard_bits: 0 erasure marks for 5 bits"), 1) << err;
  bvec_delete(bits);
  bvec_delete(erased);
}

// Hard bits with two errors through the soft-in soft-out decoder: the
// LLRs of p = 0.05 give the data back.
TEST(HardDecision, HardLlrsDecodeThroughTheSoftInSoftOutDecoder) {
  Code code = make_code({{0133, 0171}});
  Bits data(40, 0);
  for (int t = 0; t < 34; t++) data[t] = (t * 7 + 3) % 5 < 2;
  Bits received = library_codeword({{0133, 0171}}, data, false);
  received[10] ^= 1;
  received[50] ^= 1;
  bvec r = make_b(received);
  vec llr = zu_llr_hard_bits(r, nullptr, 0.05);
  zu_siso_llrs_t out;
  ASSERT_EQ(zu_siso_decode(code.get(), llr, nullptr, ZU_SISO_MAX_LOG_MAP, ZU_SISO_TERMINATED, ZU_SISO_INFORMATION, &out), 0);
  bvec decoded = zu_llr_hard_decisions(out.posterior);
  EXPECT_EQ(bits_of(decoded), data);
  zu_siso_llrs_delete(&out);
  vec_delete(llr);
  bvec_delete(r);
  bvec_delete(decoded);
}

TEST(HardDecision, RefusedMetrics) {
  bvec r = make_b({1, 0, 1, 1}), marks = make_b({0, 1, 0});
  mat m = mat_new_zeros(4, 2), three = mat_new_zeros(3, 2), wide = mat_new_zeros(4, 3);
  const struct {
    bvec erased;
    int n;
    mat metrics;
    std::string message;
  } cases[] = {
      {nullptr, 0, m, "0 bits per label is not in 1 .. 30"},
      {nullptr, 2, three, "3 rows of metrics for 2-bit labels, not 4"},
      {nullptr, 2, wide, "4 values received for 3 steps of 2 bits"},
      {marks, 2, m, "3 erasure marks for 4 values"},
  };
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    zu_hard_label_metrics(r, c.erased, c.n, c.metrics);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::MatchesRegex(warning_line("zu_hard_label_metrics", c.message)));
    for (int l = 0; l < 3; l++) EXPECT_EQ(c.metrics[l][0], 0.0);
  }
  mat_delete(m);
  mat_delete(wide);
  mat_delete(three);
  bvec_delete(r);
  bvec_delete(marks);
}

}  // namespace
