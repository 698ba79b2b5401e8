// How a session puts its pictures before the observer without leading them:
// in an order of its own (--shuffle SEED), each from a starting point of its
// own (--random-start), so that neither the place of a picture in the
// playlist nor a count of key presses from a known start tells the observer
// where the threshold was last time. Every draw comes from a seed that the
// session's record keeps, and the draws are written out below, so a seed
// gives the same order and the same starts on every machine.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace hushmark {

// A seed from the system's source of randomness (std::random_device).
std::uint32_t fresh_seed();

// The places 1 to count of the playlist's pictures, in the order `seed`
// gives them: a Fisher-Yates shuffle driven by MT19937 seeded with
// init_genrand(seed) (std::mt19937(seed), mt19937_srand). From the last place
// down to the second, place i (from 0) swaps with place j, j drawn uniformly
// from 0 to i: the next 32-bit output x, drawn again while
// x >= floor(2^32 / (i + 1)) * (i + 1), gives j = x mod (i + 1). Every order
// is equally likely.
std::vector<int> shuffled_order(int count, std::uint32_t seed);

// The range a random start is drawn from. By default both coefficients
// start far below any threshold, as the fixed start of 2e-5 does (either at
// 2e-3 adds less than 0.01 grey levels RMS to the sample pictures, where
// thresholds lie near 1), but at a point an observer cannot count presses
// from: anywhere within two decades either side of 2e-5.
struct StartRange {
  static constexpr double kDefaultLow = 2e-7, kDefaultHigh = 2e-3;
  double low = kDefaultLow, high = kDefaultHigh;
};

struct Start {
  double acoef, bcoef;
};

// The starting coefficients of the pictures, in the order they are shown:
// each picture draws acoef, then bcoef, each log-uniform in the range (the
// keys move them by factors, so every factor of the range is as likely):
// u = ((a >> 5) * 2^26 + (b >> 6)) / 2^53 from the next two 32-bit outputs a
// and b of MT19937 seeded with init_genrand(seed), and
// exp(log(low) + u (log(high) - log(low))), held within [low, high].
class RandomStarts {
 public:
  RandomStarts(std::uint32_t seed, StartRange range) : generator_(seed), range_(range) {}
  Start next();

 private:
  double draw();
  std::mt19937 generator_;
  StartRange range_;
};

}  // namespace hushmark
