// The turbo decoder's vector kernels against the scalar one, bit for bit,
// at every level this processor has; and its error rates against published
// simulations of the LTE code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "support/at_level.hpp"
#include "zu/generator.h"
#include "zu/mat_storage.h"
#include "zu/turbo.h"

namespace {

struct Sent {
  std::vector<byte> info;
  std::vector<double> llr;
};

// Frames of random bits through the code and BPSK over Gaussian noise at
// Eb/N0 from low_db for the first frame to high_db for the last (counting
// every bit sent, tail included), all from one seed.
Sent send(const zu_turbo_code_t *code, int frames, double low_db, double high_db, zu_uint32_t seed) {
  const int K = zu_turbo_code_k(code), N = zu_turbo_code_n(code);
  zu_generator_t *g = zu_generator_new(seed);
  Sent s;
  std::vector<double> noise(static_cast<std::size_t>(N));
  bvec b = bvec_new(K);
  for (int f = 0; f < frames; f++) {
    const double db = frames > 1 ? low_db + (high_db - low_db) * f / (frames - 1) : low_db;
    const double sigma = std::sqrt(N / (2.0 * K * std::pow(10.0, db / 10)));
    for (int k = 0; k < K; k++) b[k] = byte(zu_generator_int32(g) & 1u);
    s.info.insert(s.info.end(), b, b + K);
    bvec e = zu_turbo_encode(code, b);
    zu_generator_randn(g, noise.data(), noise.size());
    for (int j = 0; j < N; j++) s.llr.push_back(2 * ((e[j] ? -1.0 : 1.0) + sigma * noise[std::size_t(j)]) / (sigma * sigma));
    bvec_delete(e);
  }
  bvec_delete(b);
  zu_generator_delete(g);
  return s;
}

struct Decoded {
  std::vector<byte> bits;
  std::vector<double> posterior;
  std::vector<int> halves;
};
Decoded decode(const zu_turbo_code_t *code, const Sent &s, const zu_turbo_options_t &o) {
  const int K = zu_turbo_code_k(code), frames = int(s.info.size() / std::size_t(K));
  Decoded r{std::vector<byte>(s.info.size()), std::vector<double>(s.info.size()), std::vector<int>(std::size_t(frames))};
  zu_turbo_decoder_t *d = zu_turbo_decoder_new(code, &o);
  EXPECT_EQ(zu_turbo_decoder_run(d, s.llr.data(), frames, r.bits.data(), r.posterior.data(), r.halves.data()), 0);
  zu_turbo_decoder_delete(d);
  return r;
}

class TurboAtLevel : public zu_test::AtLevel {};

// 37 frames (no multiple of any lane count) from below the waterfall to
// above it, so that they stop after different half-iterations or not:
// the decisions, the LLRs to the last bit and the half-iterations equal
// the scalar kernel's, in floats (both algorithms) and in 16 bits,
// punctured or not; at K = 1056 floats keep every step's forward metrics
// and 16 bits recompute them by blocks, at K = 2112 both recompute.
TEST_P(TurboAtLevel, EqualsTheScalarKernelBitForBit) {
  if (GetParam() == zu::cpu::Level::scalar) GTEST_SKIP() << "the scalar kernel is the yardstick";
  for (int K : {1056, 2112})
  for (int period : {0, 2}) {
    zu_turbo_code_t *code = zu_turbo_code_new_lte(K);
    imat pattern = imat_new_zeros(2, 2);
    pattern[0][0] = pattern[1][1] = 1;
    ASSERT_EQ(zu_turbo_code_set_puncturing(code, period ? pattern : nullptr), 0);
    imat_delete(pattern);
    const Sent s = send(code, 37, 0.0, period ? 3.0 : 2.0, 40 + period);
    for (zu_turbo_arithmetic_t ar : {ZU_TURBO_FLOAT, ZU_TURBO_INT16}) {
      for (zu_turbo_algorithm_t alg : {ZU_TURBO_MAX_LOG, ZU_TURBO_LOG_MAP}) {
        if (ar == ZU_TURBO_INT16 && alg == ZU_TURBO_LOG_MAP) continue;
        zu_turbo_options_t o = zu_turbo_options_default();
        o.arithmetic = ar;
        o.algorithm = alg;
        o.iterations = alg == ZU_TURBO_LOG_MAP ? 3 : 8;
        o.stop = ZU_TURBO_STOP_AGREE;
        const Decoded here = decode(code, s, o);
        zu::cpu::limit(zu::cpu::Level::scalar);
        const Decoded scalar = decode(code, s, o);
        zu::cpu::limit(GetParam());
        EXPECT_EQ(here.bits, scalar.bits) << "K " << K << ", " << ar << " " << alg;
        EXPECT_EQ(here.halves, scalar.halves) << ar << " " << alg;
        EXPECT_EQ(std::memcmp(here.posterior.data(), scalar.posterior.data(), here.posterior.size() * sizeof(double)), 0)
            << ar << " " << alg;
        int early = 0;
        for (int h : here.halves) early += h < 2 * o.iterations;
        EXPECT_GT(early, 0) << "some frames should stop early";
        EXPECT_LT(early, 37) << "some frames should run every iteration";
      }
    }
    zu_turbo_code_delete(code);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, TurboAtLevel, zu_test::every_level(), zu_test::level_name);

// Published simulations of LTE K = 6144 at rate 1/3 with 6 iterations of
// max-log-MAP scaled by 0.75 give a BER of about 1e-4 and a FER of about
// 5e-2 at Eb/N0 = 0.6 dB (1e-4 and 4e-3 at 0.6 and 0.7 dB are the usual
// figures). 500 frames there see about 25 frame errors: the bounds hold a
// factor of 3 either way, which a fault of the decoder (no scaling, a
// wrong interleaver or tail, a lost iteration) leaves far behind; both
// arithmetics are held to them.
TEST(TurboErrorRates, LteK6144AtHalfADecibelAboveTheWaterfall) {
  zu_turbo_code_t *code = zu_turbo_code_new_lte(6144);
  const Sent s = send(code, 500, 0.6, 0.6, 2024);
  for (zu_turbo_arithmetic_t ar : {ZU_TURBO_FLOAT, ZU_TURBO_INT16}) {
    zu_turbo_options_t o = zu_turbo_options_default();
    o.arithmetic = ar;
    const Decoded r = decode(code, s, o);
    long bit_errors = 0, frame_errors = 0;
    for (int f = 0; f < 500; f++) {
      long e = 0;
      for (int k = 0; k < 6144; k++) e += r.bits[std::size_t(f) * 6144 + k] != s.info[std::size_t(f) * 6144 + k];
      bit_errors += e;
      frame_errors += e > 0;
    }
    const double ber = double(bit_errors) / (500.0 * 6144), fer = frame_errors / 500.0;
    EXPECT_GT(ber, 3e-5) << ar;
    EXPECT_LT(ber, 3e-4) << ar;
    EXPECT_GT(fer, 1.5e-2) << ar;
    EXPECT_LT(fer, 0.15) << ar;
  }
  zu_turbo_code_delete(code);
}

}  // namespace
