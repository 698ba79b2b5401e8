// bersim's turbo points against an independent decoder: LTE K = 6144 at
// Eb/N0 = 0.6 dB with bersim's defaults (6 iterations of max-log-MAP in 16
// bits, extrinsic scaling 0.75, rate 1/3 with the tail). IT++ 4.3.1's
// Turbo_Codec on the same code erred on 1725 of 32000 frames there (FER
// 0.0539); the library's decoder on 40000 frames gives 0.0517 in 16 bits
// (tests/coding/turbo_peer_rates_test.cpp, bench/turbo_ber_peer.cpp). This
// holds what bersim adds, the noise of the rate with the tail, the LLRs
// and the frames' streams, to that rate: 20000 frames, some 1000 frame
// errors (a deviation of 3 %), within 20 % of the peer's, more than 5
// deviations from the library's own 16-bit rate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bersim/parsed_options.hpp"
#include "bersim/simulation.hpp"
#include "bersim/turbo_simulation.hpp"

namespace {

using namespace bersim;

constexpr double kPeerFer = 1725.0 / 32000;

TEST(BersimTurbo, LteK6144FrameErrorRateAtPointSixDecibelsIsThatOfAnIndependentDecoder) {
#if defined(__SANITIZE_ADDRESS__)
  // A statistical check of a result the release build computes alike; the
  // sanitizer sees the same decoder's memory in the short turbo tests.
  GTEST_SKIP() << "20000 frames of K = 6144 take about a minute under the sanitizer";
#endif
  std::string error;
  const Options o = bersim_test::parsed({"--turbo", "lte", "--k", "6144"}, error);
  ASSERT_EQ(error, "");
  const Turbo_code code(o.turbo);
  ASSERT_EQ(o.turbo.iterations, 6);
  ASSERT_EQ(o.turbo.scaling_used(), 0.75);
  const double sigma = noise_sigma(o.link, code.rate(), 0.6);
  // Eb = (3 K + 12) / K energies of a coded bit, N0 = 2 sigma^2.
  EXPECT_NEAR(sigma, std::sqrt((3 * 6144 + 12) / (2 * 6144 * std::pow(10.0, 0.06))), 1e-12);
  std::vector<std::unique_ptr<Turbo_worker>> own;
  std::vector<Turbo_worker *> workers;
  for (int i = 0; i < 2; ++i) own.push_back(std::make_unique<Turbo_worker>(code)), workers.push_back(own.back().get());
  const std::uint64_t frames = 20000;
  std::vector<std::uint32_t> errors;
  run_turbo_frames(workers, 60, 0.6, sigma, 0, frames, 0, 1, errors);
  ASSERT_EQ(errors.size(), frames);
  double failed = 0;
  for (std::uint32_t e : errors) failed += e > 0;
  const double fer = failed / double(frames);
  EXPECT_NEAR(fer, kPeerFer, 0.20 * kPeerFer);
  std::printf("bersim --turbo lte --k 6144 at 0.6 dB: FER %.4f (peer %.4f), %llu frames\n", fer, kPeerFer,
              (unsigned long long)frames);
}

}  // namespace
