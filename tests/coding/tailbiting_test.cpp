// Tail-biting codes: the encoder held to a frame worked by hand and to the
// circular convolution of the generators with the frame; the decoders to a
// brute force over every tail-biting codeword of short frames, and on
// frames of broadcast length to the metric of the codeword that was sent.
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

// (5, 7) with the input 1, 0, 1, 1: the last two inputs leave the register
// (most recent 1, oldest 1), state 3. From there, by hand, with 5's output
// u ^ oldest and 7's u ^ recent ^ oldest, 7's sent first: 10 01 00 01,
// and the encoder is back in state 3.
TEST(Tailbiting, FrameEncodedByHand) {
  Code code = make_code({{5, 7}});
  bvec bits = make_b({1, 0, 1, 1});
  bvec coded = zu_tailbiting_encode(code.get(), bits);
  EXPECT_EQ(bits_of(coded), (Bits{1, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(zu_tailbiting_state(code.get(), bits), 3);
  bvec_delete(coded);
  bvec_delete(bits);
}

// Every output is the circular convolution of its generators with the
// frame: also for frames shorter than a line's memory, and for k = 2.
TEST(Tailbiting, EncoderIsTheCircularConvolution) {
  const IRows codes[] = {{{0133, 0171, 0165}}, {{0133, 0171}}, {{023, 035, 0}, {0, 05, 013}}};
  std::mt19937 rng(23);
  for (const IRows &g : codes) {
    Code code = make_code(g);
    for (int steps : {1, 3, 6, 40}) {
      Bits data(code->k * steps);
      for (int &b : data) b = int(rng() & 1);
      bvec bits = make_b(data), coded = zu_tailbiting_encode(code.get(), bits);
      EXPECT_EQ(bits_of(coded), library_codeword(g, data, true)) << g[0][0] << " " << steps;
      bvec_delete(bits);
      bvec_delete(coded);
    }
  }
}

struct Decoded {
  Bits bits;
  double metric;
};
Decoded tailbiting_decode(zu_convolutional_code_t *code, mat metrics, zu_tailbiting_search_t search, int passes = 4) {
  double metric = 0;
  bvec bits = zu_tailbiting_decode(code, metrics, search, passes, &metric);
  Decoded d{bits_of(bits), metric};
  bvec_delete(bits);
  return d;
}

// The metrics of a frame received through Gaussian noise: soft (BPSK) or,
// from the same values, hard (Hamming: many ties).
mat noisy_metrics(zu_convolutional_code_t *code, const Bits &codeword, double sigma, bool hard, std::mt19937 &rng) {
  std::normal_distribution<double> noise(0.0, sigma);
  vec received = vec_new(idx_t(codeword.size()));
  bvec decided = bvec_new(idx_t(codeword.size()));
  for (std::size_t i = 0; i < codeword.size(); i++) {
    received[i] = (codeword[i] ? -1.0 : 1.0) + noise(rng);
    decided[i] = received[i] < 0;
  }
  mat metrics = mat_new(code->nb_outputs, idx_t(codeword.size()) / code->n);
  if (hard)
    zu_hard_label_metrics(decided, nullptr, code->n, metrics);
  else
    zu_bpsk_awgn_label_metrics(received, code->n, sigma, metrics);
  vec_delete(received);
  bvec_delete(decided);
  return metrics;
}

// Every input of the frame, its tail-biting codeword from the circular
// convolution, its metric the sum of its label metrics: the exact search
// finds the best metric, and the bits it returns have that metric; the
// wrap-around search returns a tail-biting codeword whose metric it
// reports, no better than the best.
TEST(Tailbiting, ExactSearchFindsTheBestOfEveryTailbitingCodeword) {
  const struct {
    const char *name;
    IRows g;
    int steps;
  } cases[] = {
      {"(5, 7)", {{5, 7}}, 10},
      {"(133, 171)", {{0133, 0171}}, 12},
      {"(133, 171, 165)", {{0133, 0171, 0165}}, 12},
      {"2 x 3, memories 2 and 1", {{7, 1, 4}, {2, 3, 3}}, 6},
  };
  std::mt19937 rng(29);
  for (const auto &c : cases) {
    Code code = make_code(c.g);
    const int kT = code->k * c.steps;
    std::vector<std::vector<int>> labels;
    for (long x = 0; x < (1L << kT); x++) labels.push_back(labels_of(library_codeword(c.g, bits_of_number(x, kT), true), code->n));
    for (bool hard : {false, true})
      for (double sigma : {0.6, 1.0})
        for (int frame = 0; frame < 3; frame++) {
          SCOPED_TRACE(std::string(c.name) + (hard ? " hard" : " soft") + " sigma " + std::to_string(sigma) + " frame " +
                       std::to_string(frame));
          Bits data(kT);
          for (int &b : data) b = int(rng() & 1);
          mat metrics = noisy_metrics(code.get(), library_codeword(c.g, data, true), sigma, hard, rng);
          double best = -std::numeric_limits<double>::infinity();
          for (const auto &l : labels) best = std::max(best, path_metric(metrics, l));
          const Decoded exact = tailbiting_decode(code.get(), metrics, ZU_TAILBITING_EXACT);
          EXPECT_DOUBLE_EQ(exact.metric, best);
          EXPECT_DOUBLE_EQ(path_metric(metrics, labels_of(library_codeword(c.g, exact.bits, true), code->n)), best);
          for (int passes : {1, 3}) {
            const Decoded wrap = tailbiting_decode(code.get(), metrics, ZU_TAILBITING_WRAP, passes);
            EXPECT_LE(wrap.metric, best);
            EXPECT_DOUBLE_EQ(path_metric(metrics, labels_of(library_codeword(c.g, wrap.bits, true), code->n)),
                             wrap.metric);
          }
          mat_delete(metrics);
        }
  }
}

// Frames of 40 bits of (133, 171, 165) (a broadcast channel's 24 bits and
// their 16-bit check) and 96 of (133, 171), too long to enumerate: the
// maximum-likelihood path is at least as good as the codeword sent, and the
// wrap-around search's no better than it; at 2 dB the data come back
// from nearly every frame (here 91 to 100 of 100).
TEST(Tailbiting, FramesOfBroadcastLength) {
  const struct {
    IRows g;
    int bits;
  } cases[] = {{{{0133, 0171, 0165}}, 40}, {{{0133, 0171}}, 96}};
  std::mt19937 rng(31);
  for (const auto &c : cases) {
    Code code = make_code(c.g);
    const double sigma = zu_awgn_sigma(2.0, double(code->k) / code->n);
    int exact_right = 0, wrap_right = 0, wrap_best = 0;
    const int frames = 100;
    for (int f = 0; f < frames; f++) {
      Bits data(c.bits);
      for (int &b : data) b = int(rng() & 1);
      const Bits sent = library_codeword(c.g, data, true);
      mat metrics = noisy_metrics(code.get(), sent, sigma, false, rng);
      const Decoded exact = tailbiting_decode(code.get(), metrics, ZU_TAILBITING_EXACT);
      const Decoded wrap = tailbiting_decode(code.get(), metrics, ZU_TAILBITING_WRAP, 4);
      ASSERT_GE(exact.metric, path_metric(metrics, labels_of(sent, code->n))) << f;
      ASSERT_LE(wrap.metric, exact.metric) << f;
      exact_right += exact.bits == data;
      wrap_right += wrap.bits == data;
      wrap_best += wrap.metric == exact.metric;
      mat_delete(metrics);
    }
    EXPECT_GE(exact_right, 85) << c.bits;
    EXPECT_GE(wrap_right, 85) << c.bits;
    EXPECT_GE(wrap_best, 90) << c.bits;
  }
}

TEST(Tailbiting, RefusedCodesAndArguments) {
  Code recursive = make_code({{013, 015}}, 013), code = make_code({{5, 7}});
  bvec bits = make_b({1, 0, 1});
  mat metrics = mat_new_zeros(4, 3), short_metrics = mat_new_zeros(3, 3);
  testing::internal::CaptureStderr();
  EXPECT_EQ(zu_tailbiting_encode(recursive.get(), bits), nullptr);
  EXPECT_EQ(zu_tailbiting_state(recursive.get(), bits), -1);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::HasSubstr("zu_tailbiting_encode: the code has feedback 11: tail-biting encoding is offered for "
                                 "feedforward codes only"));
  const struct {
    mat metrics;
    int search, passes;
    std::string message;
  } cases[] = {
      {short_metrics, ZU_TAILBITING_EXACT, 0, "the metric matrix has 3 rows for 4 labels"},
      {metrics, 5, 0, "5 is not a search (ZU_TAILBITING_EXACT or ZU_TAILBITING_WRAP)"},
      {metrics, ZU_TAILBITING_WRAP, 0, "0 wrap-around passes, where at least 1 is needed"},
  };
  for (const auto &c : cases) {
    double metric = 0;
    testing::internal::CaptureStderr();
    bvec decoded = zu_tailbiting_decode(code.get(), c.metrics, zu_tailbiting_search_t(c.search), c.passes, &metric);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::MatchesRegex(warning_line("zu_tailbiting_decode", c.message)));
    EXPECT_EQ(bits_of(decoded), Bits(3, 0));
    EXPECT_EQ(metric, -std::numeric_limits<double>::infinity());
    bvec_delete(decoded);
  }
  // No tail-biting path: every label but 0 impossible, and step 1 forbids 0 too.
  for (int l = 1; l < 4; l++)
    for (int t = 0; t < 3; t++) metrics[l][t] = -std::numeric_limits<double>::infinity();
  metrics[0][1] = -std::numeric_limits<double>::infinity();
  testing::internal::CaptureStderr();
  ivec symbols = zu_tailbiting_decode_symbolic(code.get(), metrics, ZU_TAILBITING_EXACT, 0, nullptr);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::MatchesRegex(warning_line("zu_tailbiting_decode_symbolic",
                                                 "every tail-biting path through the trellis has likelihood 0")));
  EXPECT_EQ(std::vector<int>(symbols, symbols + 3), std::vector<int>(3, NULL_INDEX));
  ivec_delete(symbols);
  mat_delete(metrics);
  mat_delete(short_metrics);
  bvec_delete(bits);
}

}  // namespace
