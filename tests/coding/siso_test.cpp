// The soft-in soft-out decoder held to two independent truths: the
// probability-domain bcjr on a trellis whose labels are (input, output)
// pairs, and, on short frames, the enumeration of every input sequence.
// Then the LLR helpers against their closed forms, and refused inputs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "coding/code_fixture.hpp"
#include "coding/trellis_fixture.hpp"
#include "support/diagnostic_lines.hpp"
#include "zu/siso.h"
#include "zu/trellis.h"

namespace {

using namespace zu_test;

struct Code_case {
  const char *name;
  IRows generators;
  int feedback;
};
// Feedforward and recursive, one and two input bits, 4 to 64 states.
const Code_case kCodes[] = {
    {"(5, 7)", {{5, 7}}, 0},
    {"(133, 171)", {{0133, 0171}}, 0},
    {"recursive systematic (13, 15)", {{013, 015}}, 013},
    {"2 x 3", {{3, 1, 2}, {1, 2, 3}}, 0},
};

std::vector<double> values(vec v) { return std::vector<double>(v, v + vec_length(v)); }

// A frame of channel LLRs: a codeword of random bits sent as BPSK over
// Gaussian noise of sigma, as LLRs 2 y / sigma^2; a-priori LLRs drawn at
// random (or none); terminated frames end with the inputs that bring the
// encoder back to state 0.
struct Frame {
  std::vector<double> channel, apriori;
  int steps;
};
Frame random_frame(zu_convolutional_code_t *code, int steps, bool terminated, bool with_apriori, std::mt19937 &rng,
                   double sigma = 0.9) {
  std::normal_distribution<double> noise(0.0, sigma);
  std::uniform_int_distribution<int> symbol(0, code->nb_inputs - 1);
  Frame f{{}, {}, steps};
  int state = 0;
  for (int t = 0; t < steps; t++) {
    int u = symbol(rng);
    if (terminated && t >= steps - code->memory) {
      // Drive towards state 0: the input whose next state has the lowest
      // number, which for these codes reaches 0 in `memory` steps.
      int best = 0;
      for (int v = 1; v < code->nb_inputs; v++)
        if (zu_convolutional_code_trellis_next(code, state, v) < zu_convolutional_code_trellis_next(code, state, best))
          best = v;
      u = best;
    }
    int label = zu_convolutional_code_trellis_label(code, state, u);
    state = zu_convolutional_code_trellis_next(code, state, u);
    for (int j = 0; j < code->n; j++) {
      double x = (label >> (code->n - 1 - j)) & 1 ? -1.0 : 1.0;
      f.channel.push_back(2 * (x + noise(rng)) / (sigma * sigma));
    }
  }
  if (terminated) {
    EXPECT_EQ(state, 0);
  }
  if (with_apriori) {
    std::normal_distribution<double> prior(0.0, 2.0);
    for (int i = 0; i < steps * code->k; i++) f.apriori.push_back(prior(rng));
  }
  return f;
}

struct Decoded {
  std::vector<double> posterior, extrinsic, coded_posterior, coded_extrinsic;
};
Decoded siso(zu_convolutional_code_t *code, const Frame &f, zu_siso_algorithm_t algorithm, zu_siso_ending_t ending) {
  vec channel = make(f.channel), apriori = f.apriori.empty() ? nullptr : make(f.apriori);
  zu_siso_llrs_t out;
  EXPECT_EQ(zu_siso_decode(code, channel, apriori, algorithm, ending, ZU_SISO_INFORMATION | ZU_SISO_CODED, &out), 0);
  Decoded d{values(out.posterior), values(out.extrinsic), values(out.coded_posterior), values(out.coded_extrinsic)};
  zu_siso_llrs_delete(&out);
  EXPECT_EQ(out.posterior, nullptr);
  vec_delete(channel);
  vec_delete(apriori);
  return d;
}

void expect_close(const std::vector<double> &got, const std::vector<double> &want, double tolerance) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); i++) {
    if (got[i] == want[i]) continue;  // the bits a terminated frame fixes: equal infinities
    ASSERT_NEAR(got[i], want[i], tolerance * std::fmax(1.0, std::fabs(want[i]))) << "bit " << i;
  }
}

// The bcjr of a trellis with one label per (input u, output c) pair, label
// u * 2^n + c, whose metric at step t is the probability of that pair given
// the channel and a-priori LLRs, P(b) = e^((1 - 2b) L / 2) / (e^(L/2) +
// e^(-L/2)) bit by bit; its label probabilities, added over the labels with
// a bit 0 and over those with a bit 1, give every bit's posterior LLR.
Decoded by_bcjr(zu_convolutional_code_t *code, const Frame &f, bool terminated) {
  const int k = code->k, n = code->n, U = code->nb_inputs, C = code->nb_outputs, S = code->nb_states;
  const int L = U * C, T = f.steps;
  auto p_bit = [](int b, double llr) { return 1.0 / (1.0 + std::exp(b ? llr : -llr)); };
  IRows trellis(L, std::vector<int>(S, N));
  for (int s = 0; s < S; s++)
    for (int u = 0; u < U; u++)
      trellis[u * C + zu_convolutional_code_trellis_label(code, s, u)][s] = zu_convolutional_code_trellis_next(code, s, u);
  Rows metrics(L, std::vector<double>(T));
  for (int t = 0; t < T; t++)
    for (int u = 0; u < U; u++)
      for (int c = 0; c < C; c++) {
        double p = 1;
        for (int i = 0; i < k && !f.apriori.empty(); i++) p *= p_bit((u >> (k - 1 - i)) & 1, f.apriori[t * k + i]);
        for (int j = 0; j < n; j++) p *= p_bit((c >> (n - 1 - j)) & 1, f.channel[t * n + j]);
        metrics[u * C + c][t] = p;
      }
  std::vector<double> initial(S, 0.0), final(S, terminated ? 0.0 : 1.0);
  initial[0] = final[0] = 1.0;
  Args a(metrics, trellis, filled(L, S, 1.0), initial, final);
  mat app = bcjr(a.metrics, a.trellis, a.weights, a.initial, a.final);
  Decoded d;
  for (int t = 0; t < T; t++) {
    for (int i = 0; i < k; i++) {
      double p0 = 0, p1 = 0;
      for (int l = 0; l < L; l++) (((l / C) >> (k - 1 - i)) & 1 ? p1 : p0) += app[l][t];
      d.posterior.push_back(std::log(p0 / p1));
    }
    // The coded bits through the library's helper, on the probabilities of
    // the labels alone.
    mat labels = mat_new(C, 1);
    for (int c = 0; c < C; c++) {
      labels[c][0] = 0;
      for (int u = 0; u < U; u++) labels[c][0] += app[u * C + c][t];
    }
    vec coded = zu_llr_from_label_probabilities(labels, n);
    for (int j = 0; j < n; j++) d.coded_posterior.push_back(coded[j]);
    vec_delete(coded);
    mat_delete(labels);
  }
  mat_delete(app);
  return d;
}

TEST(Siso, LogMapEqualsTheLlrsOfTheProbabilityDomainBcjr) {
  std::mt19937 rng(2027);
  for (const Code_case &cc : kCodes) {
    Code code = make_code(cc.generators, cc.feedback);
    ASSERT_TRUE(code);
    for (bool terminated : {false, true})
      for (bool with_apriori : {false, true}) {
        SCOPED_TRACE(std::string(cc.name) + (terminated ? " terminated" : " open") + (with_apriori ? " a priori" : ""));
        Frame f = random_frame(code.get(), 60, terminated, with_apriori, rng);
        Decoded got = siso(code.get(), f, ZU_SISO_LOG_MAP, terminated ? ZU_SISO_TERMINATED : ZU_SISO_OPEN);
        Decoded want = by_bcjr(code.get(), f, terminated);
        expect_close(got.posterior, want.posterior, 1e-10);
        expect_close(got.coded_posterior, want.coded_posterior, 1e-10);
      }
  }
}

// Every input sequence of the frame (those that end in state 0, for a
// terminated frame), its path metric the sum of its bits' (1 - 2b) L / 2:
// each bit's posterior is the log of the sum of e^metric over the sequences
// with the bit 0, less that with the bit 1 (log-MAP), or the best metric
// with the bit 0 less the best with the bit 1 (max-log-MAP).
Decoded by_enumeration(zu_convolutional_code_t *code, const Frame &f, bool terminated, bool max_log) {
  const int k = code->k, n = code->n, T = f.steps;
  const std::size_t bits = std::size_t(T) * (k + n);
  std::vector<double> best0(bits, -kInf), best1(bits, -kInf), sum0(bits, 0), sum1(bits, 0);
  std::vector<int> word(bits);
  std::vector<double> metric_of;
  for (long seq = 0; seq < (1L << (k * T)); seq++) {
    int state = 0;
    double metric = 0;
    for (int t = 0; t < T; t++) {
      int u = int((seq >> (k * (T - 1 - t))) & ((1 << k) - 1));
      int c = zu_convolutional_code_trellis_label(code, state, u);
      state = zu_convolutional_code_trellis_next(code, state, u);
      for (int i = 0; i < k; i++) {
        int b = (u >> (k - 1 - i)) & 1;
        word[t * k + i] = b;
        if (!f.apriori.empty()) metric += (1 - 2 * b) * f.apriori[t * k + i] / 2;
      }
      for (int j = 0; j < n; j++) {
        int b = (c >> (n - 1 - j)) & 1;
        word[T * k + t * n + j] = b;
        metric += (1 - 2 * b) * f.channel[t * n + j] / 2;
      }
    }
    if (terminated && state != 0) continue;
    for (std::size_t i = 0; i < bits; i++) {
      (word[i] ? best1 : best0)[i] = std::fmax((word[i] ? best1 : best0)[i], metric);
      (word[i] ? sum1 : sum0)[i] += std::exp(metric);
    }
  }
  Decoded d;
  for (std::size_t i = 0; i < bits; i++) {
    double llr = max_log ? best0[i] - best1[i] : std::log(sum0[i]) - std::log(sum1[i]);
    (i < std::size_t(T) * k ? d.posterior : d.coded_posterior).push_back(llr);
  }
  return d;
}

TEST(Siso, BothAlgorithmsEqualTheEnumerationOfEveryInputSequence) {
  std::mt19937 rng(7);
  for (const Code_case &cc : kCodes) {
    Code code = make_code(cc.generators, cc.feedback);
    const int steps = 12 / code->k;  // 4096 sequences
    for (bool terminated : {false, true})
      for (auto algorithm : {ZU_SISO_LOG_MAP, ZU_SISO_MAX_LOG_MAP}) {
        SCOPED_TRACE(std::string(cc.name) + (terminated ? " terminated" : " open") +
                     (algorithm == ZU_SISO_LOG_MAP ? " log-MAP" : " max-log-MAP"));
        if (terminated && code->memory >= steps) continue;
        Frame f = random_frame(code.get(), steps, terminated, true, rng, 1.2);
        Decoded got = siso(code.get(), f, algorithm, terminated ? ZU_SISO_TERMINATED : ZU_SISO_OPEN);
        Decoded want = by_enumeration(code.get(), f, terminated, algorithm == ZU_SISO_MAX_LOG_MAP);
        expect_close(got.posterior, want.posterior, 1e-10);
        expect_close(got.coded_posterior, want.coded_posterior, 1e-10);
        // What the decoder adds to what it was given.
        for (std::size_t i = 0; i < got.posterior.size(); i++)
          ASSERT_EQ(got.extrinsic[i], got.posterior[i] - f.apriori[i]);
        for (std::size_t i = 0; i < got.coded_posterior.size(); i++)
          ASSERT_EQ(got.coded_extrinsic[i], got.coded_posterior[i] - f.channel[i]);
      }
  }
}

TEST(Siso, BitsKnownForSureAndImpossibleFrames) {
  Code code = make_code({{5, 7}});
  // A noiseless codeword of 1, 0, 1, 1 (labels 3, 2, 0, 1), every channel
  // LLR infinite: every posterior is infinite with the sent bit's sign.
  const std::vector<int> labels = {3, 2, 0, 1}, sent = {1, 0, 1, 1};
  Frame f{{}, {}, 4};
  for (int l : labels)
    for (int j = 0; j < 2; j++) f.channel.push_back((l >> (1 - j)) & 1 ? -kInf : kInf);
  for (auto algorithm : {ZU_SISO_LOG_MAP, ZU_SISO_MAX_LOG_MAP}) {
    Decoded d = siso(code.get(), f, algorithm, ZU_SISO_OPEN);
    for (int t = 0; t < 4; t++) EXPECT_EQ(d.posterior[t], sent[t] ? -kInf : kInf) << t;
  }
  // No tail: that codeword does not end in state 0, so a terminated frame
  // has no possible path, and says so with NaN.
  for (auto algorithm : {ZU_SISO_LOG_MAP, ZU_SISO_MAX_LOG_MAP}) {
    Decoded d = siso(code.get(), f, algorithm, ZU_SISO_TERMINATED);
    for (double llr : d.posterior) EXPECT_TRUE(std::isnan(llr));
  }
}

TEST(Siso, ANanAmongTheLlrsMakesEveryOutputNan) {
  Code code = make_code({{5, 7}});
  std::mt19937 rng(3);
  for (bool in_apriori : {false, true}) {
    Frame f = random_frame(code.get(), 20, false, true, rng);
    (in_apriori ? f.apriori[7] : f.channel[13]) = std::nan("");
    for (auto algorithm : {ZU_SISO_LOG_MAP, ZU_SISO_MAX_LOG_MAP}) {
      Decoded d = siso(code.get(), f, algorithm, ZU_SISO_OPEN);
      for (const auto *v : {&d.posterior, &d.extrinsic, &d.coded_posterior, &d.coded_extrinsic})
        for (double llr : *v) EXPECT_TRUE(std::isnan(llr));
    }
  }
}

TEST(Siso, RefusedArguments) {
  Code code = make_code({{5, 7}});
  vec odd = make({1, 2, 3}), channel = make({1, 2, 3, 4}), short_prior = make({1});
  struct Case {
    vec channel, apriori;
    int algorithm, ending, outputs;
    const char *message;
  };
  const Case cases[] = {
      {odd, nullptr, ZU_SISO_LOG_MAP, ZU_SISO_OPEN, 3, "3 channel LLRs are not whole steps of 2 coded bits"},
      {channel, short_prior, ZU_SISO_LOG_MAP, ZU_SISO_OPEN, 3, "1 a-priori LLRs for 2 steps of 1 information bits"},
      {channel, nullptr, 7, ZU_SISO_OPEN, 3, "7 is not an algorithm (ZU_SISO_LOG_MAP or ZU_SISO_MAX_LOG_MAP)"},
      {channel, nullptr, ZU_SISO_LOG_MAP, 2, 3, "2 is not an ending (ZU_SISO_OPEN or ZU_SISO_TERMINATED)"},
      {channel, nullptr, ZU_SISO_LOG_MAP, ZU_SISO_OPEN, 0,
       "outputs 0 ask for neither ZU_SISO_INFORMATION nor ZU_SISO_CODED alone"},
  };
  for (const Case &c : cases) {
    zu_siso_llrs_t out;
    testing::internal::CaptureStderr();
    EXPECT_EQ(zu_siso_decode(code.get(), c.channel, c.apriori, zu_siso_algorithm_t(c.algorithm),
                             zu_siso_ending_t(c.ending), c.outputs, &out),
              -1);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::MatchesRegex(warning_line("zu_siso_decode", c.message)));
    EXPECT_EQ(out.posterior, nullptr);
    EXPECT_EQ(out.coded_extrinsic, nullptr);
  }
  vec_delete(odd);
  vec_delete(short_prior);
  // A code without coded bits (a feedback register and no generator) has
  // no step length to cut the channel LLRs into.
  imat none = imat_new(1, 0);
  zu_convolutional_code_t *silent = zu_convolutional_code_new(none, 3);
  imat_delete(none);
  ASSERT_NE(silent, nullptr);
  zu_siso_llrs_t out;
  testing::internal::CaptureStderr();
  EXPECT_EQ(zu_siso_decode(silent, channel, nullptr, ZU_SISO_LOG_MAP, ZU_SISO_OPEN, ZU_SISO_INFORMATION, &out), -1);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::MatchesRegex(warning_line("zu_siso_decode", "a code without coded bits has no steps to decode")));
  EXPECT_EQ(out.posterior, nullptr);
  zu_convolutional_code_delete(silent);
  vec_delete(channel);
}

TEST(Llr, BpskLlrsAreTheLogRatioOfTheTwoGaussianDensities) {
  const double sigma = 0.7;
  vec y = make({-2.5, -0.1, 0.0, 0.3, 1.9});
  vec llr = zu_llr_bpsk_awgn(y, sigma);
  auto density = [&](double v, double x) { return std::exp(-(v - x) * (v - x) / (2 * sigma * sigma)); };
  for (int i = 0; i < 5; i++) EXPECT_NEAR(llr[i], std::log(density(y[i], 1) / density(y[i], -1)), 1e-12) << i;
  vec_delete(llr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(zu_llr_bpsk_awgn(y, 0.0), nullptr);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("zu_llr_bpsk_awgn"));
  vec_delete(y);
}

TEST(Llr, HardDecisionsTakeOneForNegativeLlrsOnly) {
  vec llr = make({-3.0, -0.0, 0.0, 2.0, -kInf, kInf, std::nan("")});
  bvec bits = zu_llr_hard_decisions(llr);
  const int want[] = {1, 0, 0, 0, 1, 0, 0};
  for (int i = 0; i < 7; i++) EXPECT_EQ(bits[i], want[i]) << i;
  bvec_delete(bits);
  vec_delete(llr);
}

TEST(Llr, LabelProbabilitiesOfTheWrongShapeAreRefused) {
  mat app = mat_new(3, 2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(zu_llr_from_label_probabilities(app, 2), nullptr);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::MatchesRegex(warning_line("zu_llr_from_label_probabilities",
                                                 "3 rows of probabilities for 2-bit labels, not 4")));
  mat_delete(app);
}

}  // namespace
