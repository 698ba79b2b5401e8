// Rayleigh fading and complex noise: the draws in their documented order,
// frames that do not depend on the thread that makes them, and the error
// rates of uncoded BPSK over fast and block fading against their closed
// forms, with seeded simulations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/diagnostic_lines.hpp"
#include "zu/zu.h"

namespace {

using zu_test::warning_line;

std::vector<double> normals(zu_generator_t *g, std::size_t n) {
  std::vector<double> v(n);
  zu_generator_randn(g, v.data(), n);
  return v;
}

// The gains and the noise rebuilt from a twin generator's normals, taken
// in the order the header gives.
TEST(Fading, DrawsComeInTheirDocumentedOrder) {
  const idx_t n = 10;
  for (idx_t block : {1, 3, 10, 25}) {
    SCOPED_TRACE("blocks of " + std::to_string(block));
    zu_generator_t *g = zu_generator_new(99), *twin = zu_generator_new(99);
    cvec h = zu_rayleigh_fading(g, n, block);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(cvec_length(h), n);
    const idx_t blocks = (n + block - 1) / block;
    const std::vector<double> ab = normals(twin, 2 * std::size_t(blocks));
    for (idx_t i = 0; i < n; i++) {
      EXPECT_DOUBLE_EQ(h[i].r, ab[2 * (i / block)] / std::sqrt(2.0)) << i;
      EXPECT_DOUBLE_EQ(h[i].i, ab[2 * (i / block) + 1] / std::sqrt(2.0)) << i;
    }
    // The noise follows on the same stream.
    cvec x = cvec_new(n);
    for (idx_t i = 0; i < n; i++) x[i] = cplx_new(i % 2 ? 0.6 : -1.0, 0.25 * i);
    const double n0 = 0.3;
    cvec y = zu_channel_output(g, x, h, n0);
    const std::vector<double> noise = normals(twin, 2 * std::size_t(n));
    for (idx_t i = 0; i < n; i++) {
      const std::complex<double> want = std::complex<double>(h[i].r, h[i].i) * std::complex<double>(x[i].r, x[i].i) +
                                        std::sqrt(n0 / 2) * std::complex<double>(noise[2 * i], noise[2 * i + 1]);
      EXPECT_NEAR(y[i].r, want.real(), 1e-15) << i;
      EXPECT_NEAR(y[i].i, want.imag(), 1e-15) << i;
    }
    // Without gains and noise the symbols pass as they are, and the stream
    // still moves on by two normals per symbol.
    cvec same = zu_channel_output(g, x, nullptr, 0.0);
    for (idx_t i = 0; i < n; i++) EXPECT_TRUE(cplx_eq(same[i], x[i])) << i;
    normals(twin, 2 * std::size_t(n));
    EXPECT_EQ(zu_generator_int32(g), zu_generator_int32(twin));
    for (cvec v : {h, x, y, same}) cvec_delete(v);
    zu_generator_delete(g);
    zu_generator_delete(twin);
  }
}

// A frame: gains over blocks of 8, then its noise, from a generator keyed by
// the frame's number.
std::vector<double> frame(zu_uint32_t index) {
  const zu_uint32_t key[2] = {7, index};
  zu_generator_t *g = zu_generator_new(0);
  zu_generator_seed_by_array(g, key, 2);
  cvec x = cvec_new(64);
  for (idx_t i = 0; i < 64; i++) x[i] = cplx_new(i % 3 ? 1.0 : -1.0, 0.0);
  cvec h = zu_rayleigh_fading(g, 64, 8);
  cvec y = zu_channel_output(g, x, h, 0.5);
  std::vector<double> out(&y[0].r, &y[0].r + 2 * 64);
  for (cvec v : {x, h, y}) cvec_delete(v);
  zu_generator_delete(g);
  return out;
}

TEST(Fading, FramesAreTheSameOnAnyThread) {
  const int frames = 16;
  std::vector<std::vector<double>> alone(frames), threaded(frames);
  for (int f = 0; f < frames; f++) alone[f] = frame(zu_uint32_t(f));
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; w++)
    workers.emplace_back([w, &threaded] {
      for (int f = frames - 1 - w; f >= 0; f -= 4) threaded[f] = frame(zu_uint32_t(f));
    });
  for (auto &t : workers) t.join();
  for (int f = 0; f < frames; f++) EXPECT_EQ(threaded[f], alone[f]) << f;
  EXPECT_NE(alone[0], alone[1]);
}

double Q(double x) { return 0.5 * std::erfc(x / std::sqrt(2.0)); }

// BPSK bits through gains over blocks of `block` symbols and noise of
// variance n0 (Eb = Es = 1), decided from the signs of the coherent LLRs.
// Returns the bit errors of each frame of frame_bits bits.
std::vector<int> frame_errors(zu_generator_t *g, idx_t frame_bits, idx_t block, std::int64_t frames, double n0) {
  std::vector<int> errors;
  errors.reserve(std::size_t(frames));
  bvec bits = bvec_new(frame_bits);
  for (std::int64_t f = 0; f < frames; f++) {
    for (idx_t i = 0; i < frame_bits; i++) bits[i] = byte(zu_generator_int32(g) >> 31);
    cvec x = zu_modulate(ZU_MODULATION_BPSK, bits);
    cvec h = zu_rayleigh_fading(g, frame_bits, block);
    cvec y = zu_channel_output(g, x, h, n0);
    vec llr = zu_demodulate_llr(ZU_MODULATION_BPSK, y, h, n0, ZU_DEMAP_EXACT);
    int e = 0;
    for (idx_t i = 0; i < frame_bits; i++) e += (llr[i] < 0) != (bits[i] != 0);
    errors.push_back(e);
    for (cvec v : {x, h, y}) cvec_delete(v);
    vec_delete(llr);
  }
  bvec_delete(bits);
  return errors;
}

// Averaged over the exponential law of |h|^2, BPSK errs with
// E[Q(sqrt(2 |h|^2 g))] = (1/2)(1 - sqrt(g / (1 + g))), g = Eb/N0. Each
// point expects some 40000 errors, so 4 standard deviations of the binomial
// count are under 2 % of it.
TEST(Fading, BpskOverFastRayleighFadingIsTheClosedForm) {
  zu_generator_t *g = zu_generator_new(5);
  for (double ebn0_db : {0.0, 5.0, 10.0, 15.0}) {
    const double gain = std::pow(10.0, ebn0_db / 10);
    const double ber = 0.5 * (1 - std::sqrt(gain / (1 + gain)));
    const idx_t frame_bits = 4096;
    const std::int64_t frames = std::int64_t(std::ceil(40000 / ber / frame_bits));
    const std::vector<int> errors =
        frame_errors(g, frame_bits, 1, frames, zu_modulation_n0(ZU_MODULATION_BPSK, ebn0_db, 1.0));
    double count = 0;
    for (int e : errors) count += e;
    const double bits = double(frames) * frame_bits, sd = std::sqrt(bits * ber * (1 - ber));
    EXPECT_NEAR(count, ber * bits, 4 * sd) << ebn0_db << " dB";
    EXPECT_LT(4 * sd, 0.02 * ber * bits);
    std::printf("fast Rayleigh, BPSK, Eb/N0 %4.1f dB: BER %.5f (closed form %.5f), %.0f bits\n", ebn0_db,
                count / bits, ber, bits);
  }
  zu_generator_delete(g);
}

// The frame error rate of N-bit frames with one gain per frame:
//   FER = integral over x >= 0 of e^-x (1 - (1 - Q(sqrt(2 x g)))^N) dx,
// x = |h|^2, by Simpson's rule on [0, 60] (the tail beyond weighs e^-60).
double block_fading_fer(double gain, int n) {
  const int steps = 120000;  // even
  const double top = 60.0, dx = top / steps;
  auto f = [&](double x) { return std::exp(-x) * -std::expm1(n * std::log1p(-Q(std::sqrt(2 * x * gain)))); };
  double sum = f(0) + f(top);
  for (int i = 1; i < steps; i++) sum += (i % 2 ? 4 : 2) * f(i * dx);
  return sum * dx / 3;
}

// Frames of 32 bits, one gain each: the errors of a frame come together, so
// the frame error rate is far below that of independent fades, 1 - (1 -
// Pb)^N with the same mean bit-error rate Pb. Frame errors are independent:
// the binomial deviation holds, with some 40000 of them per point.
TEST(Fading, BlockFadingFrameErrorRateIsTheClosedForm) {
  zu_generator_t *g = zu_generator_new(17);
  const int n = 32;
  for (double ebn0_db : {5.0, 10.0}) {
    const double gain = std::pow(10.0, ebn0_db / 10);
    const double fer = block_fading_fer(gain, n);
    const double fast_fer = 1 - std::pow(0.5 * (1 + std::sqrt(gain / (1 + gain))), n);
    const std::int64_t frames = std::int64_t(std::ceil(40000 / fer));
    const std::vector<int> errors = frame_errors(g, n, n, frames, zu_modulation_n0(ZU_MODULATION_BPSK, ebn0_db, 1.0));
    double failed = 0, bit_errors = 0, squared = 0;
    for (int e : errors) failed += e > 0, bit_errors += e, squared += double(e) * e;
    const double sd = std::sqrt(frames * fer * (1 - fer));
    EXPECT_NEAR(failed, fer * frames, 4 * sd) << ebn0_db << " dB";
    EXPECT_LT(4 * sd, 0.02 * fer * frames);
    // The mean bit-error rate is that of fast fading all the same (its
    // deviation from the spread of the per-frame counts, errors coming in
    // frames); it is the frames that tell the laws apart, by far more than
    // the tolerance.
    const double ber = 0.5 * (1 - std::sqrt(gain / (1 + gain)));
    const double mean = bit_errors / frames, bit_sd = std::sqrt(frames * (squared / frames - mean * mean));
    EXPECT_NEAR(bit_errors, ber * frames * n, 4 * bit_sd);
    EXPECT_GT((fast_fer - fer) * frames, 40 * sd);
    std::printf("block Rayleigh, BPSK, %d-bit frames, Eb/N0 %4.1f dB: FER %.5f (closed form %.5f, fast fading %.5f), "
                "%lld frames\n",
                n, ebn0_db, failed / frames, fer, fast_fer, (long long)frames);
  }
  zu_generator_delete(g);
}

TEST(Fading, RefusedArguments) {
  zu_generator_t *g = zu_generator_new(1);
  cvec four = cvec_new_zeros(4), three = cvec_new_zeros(3);
  const struct {
    const char *message;
    std::function<cvec()> call;
  } cases[] = {
      {"zu_rayleigh_fading: no generator", [&] { return zu_rayleigh_fading(nullptr, 4, 1); }},
      {"zu_rayleigh_fading: -1 gains is a negative count", [&] { return zu_rayleigh_fading(g, -1, 1); }},
      {"zu_rayleigh_fading: blocks of 0 symbols are not at least 1", [&] { return zu_rayleigh_fading(g, 4, 0); }},
      {"zu_channel_output: needs a generator and symbols", [&] { return zu_channel_output(nullptr, four, nullptr, 1); }},
      {"zu_channel_output: needs a generator and symbols", [&] { return zu_channel_output(g, nullptr, nullptr, 1); }},
      {"zu_channel_output: 3 gains for 4 symbols", [&] { return zu_channel_output(g, four, three, 1.0); }},
      {"zu_channel_output: the noise variance -0.5 is not zero or positive and finite",
       [&] { return zu_channel_output(g, four, nullptr, -0.5); }},
      {"zu_channel_output: the noise variance inf is not zero or positive and finite",
       [&] { return zu_channel_output(g, four, nullptr, INFINITY); }},
  };
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.call(), nullptr) << c.message;
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::MatchesRegex(warning_line(c.message)));
  }
  // A refusal draws nothing.
  zu_generator_t *twin = zu_generator_new(1);
  EXPECT_EQ(zu_generator_int32(g), zu_generator_int32(twin));
  cvec none = zu_rayleigh_fading(g, 0, 5);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(cvec_length(none), 0);
  for (cvec v : {four, three, none}) cvec_delete(v);
  zu_generator_delete(g);
  zu_generator_delete(twin);
}

}  // namespace
