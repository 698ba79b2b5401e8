// Turbo codes of other constituents: the encoder against shift registers
// written here from the polynomials and against the frame layout's rule,
// and the general decoder against the LTE kernels (in doubles) when given
// the LTE constituent, on the same noisy frames and options.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "zu/convcode.h"
#include "zu/mat_storage.h"
#include "coding/turbo_fixture.hpp"
#include "zu/turbo.h"

namespace {

using Code = zu_test::Turbo_code;
using zu_test::encode;
using zu_test::random_bits;

// A recursive systematic encoder as a shift register: r[i] holds the
// feedback bit of i + 1 steps ago (the term D^(i+1)); an octal polynomial
// of degree M has the coefficient of D^i in bit M - i.
struct Register {
  int M, feedback, forward;
  std::vector<int> r;
  Register(int M_, int fb, int fw) : M(M_), feedback(fb), forward(fw), r(std::size_t(M_), 0) {}
  int tap(int poly, int i) const { return (poly >> (M - i)) & 1; }
  // The register's contribution to the feedback bit: the input that makes
  // the feedback bit 0 in the tail.
  int fed_back() const {
    int w = 0;
    for (int i = 1; i <= M; i++) w ^= tap(feedback, i) & r[std::size_t(i - 1)];
    return w;
  }
  int step(int u) {
    const int w = u ^ fed_back();
    int z = tap(forward, 0) & w;
    for (int i = 1; i <= M; i++) z ^= tap(forward, i) & r[std::size_t(i - 1)];
    r.insert(r.begin(), w);
    r.pop_back();
    return z;
  }
};

std::vector<int> interleaver(const zu_turbo_code_t *c) {
  ivec v = zu_turbo_code_interleaver(c);
  std::vector<int> r(v, v + ivec_length(v));
  ivec_delete(v);
  return r;
}

// The frame's streams d0, d1, d2 have K + ceil(4M / 3) columns; tail bit j
// sits in stream j % 3 at column K + j / 3, and a column past the last tail
// bit is left out of the frame.
TEST(TurboGeneralEncoder, MatchesShiftRegistersInTheFrameLayout) {
  struct Case {
    int feedback, forward, M;
  };
  std::mt19937 rng(17);
  for (const Case &c : {Case{023, 033, 4}, Case{07, 05, 2}, Case{013, 015, 3}, Case{03, 02, 1}}) {
    const int K = 40;
    Code code(zu_turbo_code_new_lte(K));
    ASSERT_EQ(zu_turbo_code_set_constituent(code.get(), c.feedback, c.forward), 0);
    ASSERT_EQ(zu_turbo_code_n(code.get()), 3 * K + 4 * c.M);
    const std::vector<int> pi = interleaver(code.get());
    const std::vector<byte> info = random_bits(K, rng), frame = encode(code.get(), info);
    Register first(c.M, c.feedback, c.forward), second(c.M, c.feedback, c.forward);
    const int columns = K + (4 * c.M + 2) / 3;
    std::vector<std::vector<int>> d(3, std::vector<int>(std::size_t(columns), -1));
    for (int k = 0; k < K; k++) {
      d[0][k] = info[k];
      d[1][k] = first.step(info[k]);
      d[2][k] = second.step(info[pi[k]]);
    }
    std::vector<int> tail;
    for (Register *reg : {&first, &second})
      for (int t = 0; t < c.M; t++) {
        const int x = reg->fed_back();
        tail.push_back(x);
        tail.push_back(reg->step(x));
      }
    EXPECT_THAT(first.r, testing::Each(0)) << "terminated";
    EXPECT_THAT(second.r, testing::Each(0)) << "terminated";
    for (int j = 0; j < 4 * c.M; j++) d[j % 3][K + j / 3] = tail[std::size_t(j)];
    std::vector<byte> expected;
    for (const auto &stream : d)
      for (int b : stream)
        if (b >= 0) expected.push_back(byte(b));
    EXPECT_EQ(frame, expected) << "feedback " << c.feedback << " forward " << c.forward;
  }
}

std::vector<double> noisy_llrs(const std::vector<byte> &frame, double sigma, std::mt19937 &rng) {
  std::normal_distribution<double> noise(0.0, sigma);
  std::vector<double> l(frame.size());
  for (std::size_t i = 0; i < frame.size(); i++) l[i] = 2 * ((frame[i] ? -1.0 : 1.0) + noise(rng)) / (sigma * sigma);
  return l;
}

struct Decoded {
  int status;
  std::vector<byte> bits;
  std::vector<double> posterior;
  std::vector<int> halves;
};
Decoded decode(const zu_turbo_code_t *c, const std::vector<double> &llrs, const zu_turbo_options_t &o) {
  const int K = zu_turbo_code_k(c), frames = int(llrs.size() / std::size_t(zu_turbo_code_n(c)));
  Decoded d{0, std::vector<byte>(std::size_t(frames) * K, 9), std::vector<double>(std::size_t(frames) * K),
            std::vector<int>(std::size_t(frames))};
  zu_turbo_decoder_t *dec = zu_turbo_decoder_new(c, &o);
  EXPECT_TRUE(dec);
  d.status = zu_turbo_decoder_run(dec, llrs.data(), frames, d.bits.data(), d.posterior.data(), d.halves.data());
  zu_turbo_decoder_delete(dec);
  return d;
}

// With the LTE constituent set explicitly, the general path (zu_siso_decode
// per half-iteration) and the LTE kernels in doubles encode the same frames
// and decode them to the same decisions, a-posteriori LLRs and stopping
// points, across interleavers, algorithms, puncturing and stop rules.
TEST(TurboGeneralDecoder, LteConstituentEqualsTheLteKernels) {
  struct Case {
    int K;
    bool random_interleaver, punctured;
    zu_turbo_algorithm_t algorithm;
    int stop;
    double sigma;
  };
  std::mt19937 rng(23);
  for (const Case &c : {Case{40, false, false, ZU_TURBO_LOG_MAP, 0, 1.0},
                        Case{512, false, true, ZU_TURBO_MAX_LOG, ZU_TURBO_STOP_AGREE, 0.75},
                        Case{300, true, false, ZU_TURBO_MAX_LOG, 0, 1.1},
                        Case{1024, false, false, ZU_TURBO_LOG_MAP, ZU_TURBO_STOP_AGREE, 1.05}}) {
    Code lte(c.random_interleaver ? zu_turbo_code_new_random(c.K, 7) : zu_turbo_code_new_lte(c.K));
    Code general(c.random_interleaver ? zu_turbo_code_new_random(c.K, 7) : zu_turbo_code_new_lte(c.K));
    ASSERT_EQ(zu_turbo_code_set_constituent(general.get(), 013, 015), 0);
    if (c.punctured) {
      imat pattern = imat_new_zeros(2, 2);
      pattern[0][0] = pattern[1][1] = 1;
      ASSERT_EQ(zu_turbo_code_set_puncturing(lte.get(), pattern), 0);
      ASSERT_EQ(zu_turbo_code_set_puncturing(general.get(), pattern), 0);
      imat_delete(pattern);
    }
    std::vector<double> llr;
    for (int f = 0; f < 3; f++) {
      const std::vector<byte> info = random_bits(c.K, rng), frame = encode(lte.get(), info);
      ASSERT_EQ(encode(general.get(), info), frame);
      const std::vector<double> l = noisy_llrs(frame, c.sigma, rng);
      llr.insert(llr.end(), l.begin(), l.end());
    }
    zu_turbo_options_t o = zu_turbo_options_default();
    o.arithmetic = ZU_TURBO_DOUBLE;
    o.algorithm = c.algorithm;
    o.stop = c.stop;
    o.iterations = 5;
    o.scaling = c.algorithm == ZU_TURBO_LOG_MAP ? 1.0 : 0.75;
    const Decoded a = decode(lte.get(), llr, o), b = decode(general.get(), llr, o);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(b.bits, a.bits) << "K = " << c.K;
    EXPECT_EQ(b.halves, a.halves) << "K = " << c.K;
    for (std::size_t i = 0; i < a.posterior.size(); i++)
      ASSERT_NEAR(b.posterior[i], a.posterior[i], 1e-9 * (1 + std::fabs(a.posterior[i]))) << "K = " << c.K << " bit " << i;
  }
}

// Noiseless frames (LLRs +-4) of other constituents decode to their bits,
// punctured or not, with either algorithm; their decisions agree from the
// second half-iteration on. The float arithmetic asked for runs in doubles
// on this path: one lane.
TEST(TurboGeneralDecoder, NoiselessFramesDecode) {
  std::mt19937 rng(29);
  for (int punctured : {0, 1})
    for (auto [feedback, forward] : {std::pair{023, 033}, std::pair{07, 05}}) {
      Code code(zu_turbo_code_new_random(200, 3));
      ASSERT_EQ(zu_turbo_code_set_constituent(code.get(), feedback, forward), 0);
      imat pattern = imat_new_zeros(2, 2);
      pattern[0][0] = pattern[1][1] = 1;
      ASSERT_EQ(zu_turbo_code_set_puncturing(code.get(), punctured ? pattern : nullptr), 0);
      imat_delete(pattern);
      std::vector<byte> info;
      std::vector<double> llr;
      for (int f = 0; f < 2; f++) {
        const std::vector<byte> bits = random_bits(200, rng);
        info.insert(info.end(), bits.begin(), bits.end());
        for (byte b : encode(code.get(), bits)) llr.push_back(b ? -4.0 : 4.0);
      }
      for (zu_turbo_algorithm_t algorithm : {ZU_TURBO_MAX_LOG, ZU_TURBO_LOG_MAP}) {
        zu_turbo_options_t o = zu_turbo_options_default();
        o.algorithm = algorithm;
        o.stop = ZU_TURBO_STOP_AGREE;
        zu_turbo_decoder_t *dec = zu_turbo_decoder_new(code.get(), &o);
        EXPECT_EQ(zu_turbo_decoder_lanes(dec), 1);
        zu_turbo_decoder_delete(dec);
        const Decoded d = decode(code.get(), llr, o);
        EXPECT_EQ(d.bits, info) << "feedback " << feedback << ", punctured " << punctured;
        EXPECT_THAT(d.halves, testing::Each(2));
      }
    }
}

// A convolutional code object gives the same constituent as its
// polynomials, with its systematic generator in either column; what is no
// recursive systematic code of rate 1/2, a bad polynomial, or a code
// already punctured is refused and leaves the code as it was; NaN LLRs
// stop the decoder after the frames before them.
TEST(TurboGeneralCode, ConstituentFromAnObjectAndRefusals) {
  for (bool systematic_first : {true, false}) {
    imat g = imat_new(1, 2);
    g[0][systematic_first ? 1 : 0] = 023;
    g[0][systematic_first ? 0 : 1] = 033;
    zu_convolutional_code_t *cc = zu_convolutional_code_new(g, 023);
    Code code(zu_turbo_code_new_lte(40));
    ASSERT_EQ(zu_turbo_code_set_constituent_code(code.get(), cc), 0);
    int feedback = 0, forward = 0;
    zu_turbo_code_constituent(code.get(), &feedback, &forward);
    EXPECT_EQ(feedback, 023);
    EXPECT_EQ(forward, 033);
    EXPECT_EQ(zu_turbo_code_n(code.get()), 3 * 40 + 16);
    zu_convolutional_code_delete(cc);
    imat_delete(g);
  }

  Code code(zu_turbo_code_new_lte(40));
  struct Case {
    int feedback, forward;
    const char *message;
  };
  for (const Case &c : {Case{01, 01, "the feedback polynomial must have a degree of 1 .. 16"},
                        Case{0, 015, "the feedback polynomial must have a degree of 1 .. 16"},
                        Case{0400000, 01, "the feedback polynomial must have a degree of 1 .. 16"},
                        Case{013, 0, "the forward polynomial must be non-zero"},
                        Case{013, 025, "the forward polynomial must be non-zero and of no higher degree"}}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(zu_turbo_code_set_constituent(code.get(), c.feedback, c.forward), -1);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr(c.message));
  }
  imat g = imat_new(1, 2);
  g[0][0] = 015;
  g[0][1] = 017;
  zu_convolutional_code_t *nonsystematic = zu_convolutional_code_new(g, 013);
  testing::internal::CaptureStderr();
  EXPECT_EQ(zu_turbo_code_set_constituent_code(code.get(), nonsystematic), -1);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("must be a recursive systematic code"));
  zu_convolutional_code_delete(nonsystematic);
  imat_delete(g);

  imat pattern = imat_new_zeros(2, 2);
  pattern[0][0] = pattern[1][1] = 1;
  ASSERT_EQ(zu_turbo_code_set_puncturing(code.get(), pattern), 0);
  imat_delete(pattern);
  testing::internal::CaptureStderr();
  EXPECT_EQ(zu_turbo_code_set_constituent(code.get(), 023, 033), -1);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("the code is punctured"));
  EXPECT_EQ(zu_turbo_code_n(code.get()), 2 * 40 + 12) << "unchanged";
  int feedback = 0, forward = 0;
  zu_turbo_code_constituent(code.get(), &feedback, &forward);
  EXPECT_EQ(feedback, 013);
  EXPECT_EQ(forward, 015);

  Code general(zu_turbo_code_new_lte(40));
  ASSERT_EQ(zu_turbo_code_set_constituent(general.get(), 023, 033), 0);
  std::vector<double> llr(std::size_t(2) * zu_turbo_code_n(general.get()), 1.0);
  llr[llr.size() - 5] = NAN;
  testing::internal::CaptureStderr();
  const Decoded d = decode(general.get(), llr, zu_turbo_options_default());
  EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("LLR 267 is NaN"));
  EXPECT_EQ(d.status, -1);
  EXPECT_THAT(std::vector<byte>(d.bits.begin(), d.bits.begin() + 40), testing::Each(0)) << "the first frame";
  EXPECT_THAT(std::vector<byte>(d.bits.begin() + 40, d.bits.end()), testing::Each(9)) << "not written";
}

}  // namespace
