// The frame error rate of LTE K = 6144 at Eb/N0 = 0.6 dB, rate 1/3, 6
// iterations of max-log-MAP with extrinsic scaling 0.75, held to that of an
// independent decoder of the same code at the same point: IT++ 4.3.1's
// Turbo_Codec (generators 13, 15 over feedback 13, this code's QPP
// interleaver, LOGMAX scaled by 0.75, 6 iterations) erred on 1725 of 32000
// frames of its own noise (FER 0.0539, one standard deviation 0.0013).
// Over 40000 frames this decoder gives 0.0484 in floats and 0.0517 in 16
// bits; on the same 8000 frames (bench/turbo_ber_peer.cpp) the peer alone
// erred on 92 and this decoder alone on 29, with the same bit error rate
// (1.02e-4 and 1.05e-4): the two implementations of max-log decoding differ
// by some 10 % in frame errors, no more.
//
// 8000 frames see some 400 frame errors, a binomial deviation of 5 %: the
// rate is held within 30 % of the peer's (more than 4 deviations from this
// decoder's own mean), a band a fifth as wide as that of the published
// figures in turbo_levels_test. A tenth of a decibel either way (FER 0.23
// at 0.5 dB, 0.0049 at 0.7 dB), one iteration less (0.27) or no scaling
// (0.65) falls far outside it. The bit error rate is not held closer than
// there: bit errors come in frames of tens to thousands, and over 8000
// frames its deviation is still some 15 % of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "zu/generator.h"
#include "zu/turbo.h"

namespace {

constexpr double kPeerFer = 1725.0 / 32000;

struct Errors {
  double frames = 0, frame_errors = 0;
};

TEST(TurboErrorRates, LteK6144AtPointSixDecibelsIsThatOfAnIndependentDecoder) {
#if defined(__SANITIZE_ADDRESS__)
  // A statistical check of a result the release build computes alike; the
  // sanitizer sees the same decoder's memory in the short turbo tests.
  GTEST_SKIP() << "8000 frames of K = 6144 take about a minute under the sanitizer";
#endif
  zu_turbo_code_t *code = zu_turbo_code_new_lte(6144);
  const int K = zu_turbo_code_k(code), N = zu_turbo_code_n(code);
  const int frames = 8000, batch = 100;
  const double sigma = std::sqrt(N / (2.0 * K * std::pow(10.0, 0.06)));
  const zu_turbo_arithmetic_t arithmetics[] = {ZU_TURBO_FLOAT, ZU_TURBO_INT16};
  zu_turbo_decoder_t *decoders[2];
  for (int a = 0; a < 2; a++) {
    zu_turbo_options_t o = zu_turbo_options_default();
    ASSERT_EQ(o.iterations, 6);
    ASSERT_EQ(o.algorithm, ZU_TURBO_MAX_LOG);
    ASSERT_EQ(o.scaling, 0.75);
    o.arithmetic = arithmetics[a];
    decoders[a] = zu_turbo_decoder_new(code, &o);
    ASSERT_NE(decoders[a], nullptr);
  }
  zu_generator_t *g = zu_generator_new(60);
  std::vector<byte> info(std::size_t(batch) * K), decided(info.size());
  std::vector<double> llr(std::size_t(batch) * N), noise(static_cast<std::size_t>(N));
  Errors e[2];
  bvec b = bvec_new(K);
  for (int done = 0; done < frames; done += batch) {
    for (int f = 0; f < batch; f++) {
      for (int k = 0; k < K; k++) info[std::size_t(f) * K + k] = b[k] = byte(zu_generator_int32(g) & 1u);
      bvec x = zu_turbo_encode(code, b);
      zu_generator_randn(g, noise.data(), noise.size());
      for (int j = 0; j < N; j++)
        llr[std::size_t(f) * N + j] = 2 * ((x[j] ? -1.0 : 1.0) + sigma * noise[std::size_t(j)]) / (sigma * sigma);
      bvec_delete(x);
    }
    for (int a = 0; a < 2; a++) {
      ASSERT_EQ(zu_turbo_decoder_run(decoders[a], llr.data(), batch, decided.data(), nullptr, nullptr), 0);
      for (int f = 0; f < batch; f++) {
        bool wrong = false;
        for (int k = 0; k < K; k++) wrong |= decided[std::size_t(f) * K + k] != info[std::size_t(f) * K + k];
        e[a].frames++, e[a].frame_errors += wrong;
      }
    }
  }
  for (int a = 0; a < 2; a++) {
    SCOPED_TRACE(arithmetics[a] == ZU_TURBO_FLOAT ? "floats" : "16 bits");
    const double fer = e[a].frame_errors / e[a].frames;
    EXPECT_NEAR(fer, kPeerFer, 0.30 * kPeerFer);
    std::printf("LTE K = 6144, 0.6 dB, %s: FER %.4f (peer %.4f), %.0f frames\n",
                arithmetics[a] == ZU_TURBO_FLOAT ? "floats " : "16 bits", fer, kPeerFer, e[a].frames);
  }
  bvec_delete(b);
  zu_generator_delete(g);
  for (zu_turbo_decoder_t *d : decoders) zu_turbo_decoder_delete(d);
  zu_turbo_code_delete(code);
}

}  // namespace
