// bersim's frames through every link: the options held to the closed forms
// of codes that have one (uncoded QAM, Rayleigh fading, repetition codes,
// punctured or decided hard), noiseless frames decoded exactly whatever
// the link, and the choices that have no closed form held to what they
// must do better or alike.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bersim/parsed_options.hpp"
#include "bersim/simulation.hpp"

namespace {

using namespace bersim;

double Q(double x) { return 0.5 * std::erfc(x / std::sqrt(2.0)); }
double from_db(double db) { return std::pow(10.0, db / 10.0); }

using bersim_test::parsed;

// The counts of `frames` frames of frame_bits bits at ebn0, on several
// workers, with the options' code and link.
Counts simulate(const Options &o, int frame_bits, std::uint64_t frames, double ebn0, std::uint32_t seed = 11) {
  Code code(o.code);
  std::vector<std::unique_ptr<Frame_worker>> own;
  std::vector<Frame_worker *> ws;
  for (unsigned i = 0; i < std::max(1u, std::min(8u, std::thread::hardware_concurrency())); ++i)
    own.push_back(std::make_unique<Frame_worker>(code, frame_bits, o.link)), ws.push_back(own.back().get());
  const double sigma = noise_sigma(o.link, rate_of(o.link, code.get()->k, code.get()->n), ebn0);
  std::vector<std::uint32_t> errors;
  run_frames(ws, seed, ebn0, sigma, 0, frames, 0, 1, errors);
  Counts c;
  accumulate(c, errors, std::uint64_t(frame_bits), {UINT64_MAX, UINT64_MAX, 0});
  return c;
}

// Codes of one state, whose bits are decided one at a time: their error
// rates are closed forms of the link. Each data bit's errors are
// independent of the others' except for the bits of one QAM axis (one
// noise value), whose m bits give a variance of at most m times the mean
// count: the counts are held within 4.5 such standard deviations.
TEST(BersimLink, OneStateCodesMatchTheClosedFormsOfEveryOption) {
  const auto qam16 = [](double g) {
    const double a = std::sqrt(0.8 * g);
    return (3 * Q(a) + 2 * Q(3 * a) - Q(5 * a)) / 4;
  };
  // The exact LLRs decide each bit by its a-posteriori probability: the
  // sign bit as the nearest point does, the other bit of a 4-PAM axis
  // (levels +-1, +-3 in units of d = 1/sqrt(10), noise s = sigma / d) at
  // the |y| = t where the two pairs of levels are equally likely, found by
  // bisection (t = 2, the nearest point's boundary, at high Eb/N0).
  const auto qam16_map = [](double g) {
    const double s = std::sqrt(5 / (4 * g));
    const auto pair = [s](double y, double a) {
      return std::exp(-(y - a) * (y - a) / (2 * s * s)) + std::exp(-(y + a) * (y + a) / (2 * s * s));
    };
    double lo = 1, hi = 20;
    for (int i = 0; i < 100; ++i) ((pair((lo + hi) / 2, 3) < pair((lo + hi) / 2, 1)) ? lo : hi) = (lo + hi) / 2;
    const double t = (lo + hi) / 2;
    const double sign = (Q(1 / s) + Q(3 / s)) / 2;
    const double inner = (Q((3 - t) / s) - Q((3 + t) / s) + Q((t - 1) / s) + Q((t + 1) / s)) / 2;
    return (sign + inner) / 2;
  };
  const auto qam64 = [](double g) {
    const double b = std::sqrt(2.0 / 7.0 * g);
    return (7 * Q(b) + 6 * Q(3 * b) - Q(5 * b) + Q(9 * b) - Q(13 * b)) / 12;
  };
  const auto bpsk = [](double g) { return Q(std::sqrt(2 * g)); };
  const auto majority_of_three = [](double g) {
    const double p = Q(std::sqrt(2 * g / 3));
    return 3 * p * p * (1 - p) + p * p * p;
  };
  // The forms above as sums of c Q(sqrt(2 x)), x a multiple of g.
  using Terms = std::vector<std::pair<double, double>>;  // (c, x / g)
  const Terms bpsk_terms = {{1, 1}}, qam16_terms = {{0.75, 0.4}, {0.5, 3.6}, {-0.25, 10}};
  const auto faded = [](Terms terms) {
    return [terms](double g) {
      double sum = 0;
      for (const auto &[c, x] : terms) sum += c * (1 - std::sqrt(x * g / (1 + x * g))) / 2;
      return sum;
    };
  };
  const struct {
    std::vector<std::string> options;
    std::vector<double> ebn0;
    std::function<double(double)> ber;  // of g = Eb/N0
    int axis_bits;
  } cases[] = {
      // Uncoded modulations: QPSK is two BPSK axes; the nearest point's
      // bits (max-log LLRs, or hard decisions) give the Gray QAM forms.
      {{"--code", "1", "--modulation", "qpsk"}, {0, 4, 8}, bpsk, 1},
      {{"--code", "1", "--modulation", "16qam", "--demapper", "max-log"}, {-5, 0, 5, 10}, qam16, 2},
      // At -5 dB the exact LLRs make 1.2 % fewer errors (6 standard deviations).
      {{"--code", "1", "--modulation", "16qam"}, {-5, 0, 5}, qam16_map, 2},
      {{"--code", "1", "--modulation", "16qam", "--hard"}, {0, 5, 10}, qam16, 2},
      {{"--code", "1", "--modulation", "64qam", "--demapper", "max-log"}, {2, 8, 14}, qam64, 3},
      // BPSK over fast Rayleigh fading, the gains known.
      {{"--code", "1", "--channel", "rayleigh"},
       {0, 10, 20},
       [](double g) { return (1 - std::sqrt(g / (1 + g))) / 2; },
       1},
      // QPSK and Gray 16-QAM over fast Rayleigh fading: each term
      // Q(sqrt(2 x u)) of the forms above averages over the gain u ~ Exp(1)
      // to (1 - sqrt(x / (1 + x))) / 2. A symbol's bits share its fade.
      {{"--code", "1", "--modulation", "qpsk", "--channel", "rayleigh"}, {0, 10, 20}, faded(bpsk_terms), 2},
      {{"--code", "1", "--modulation", "16qam", "--demapper", "max-log", "--channel", "rayleigh"},
       {5, 15, 25},
       faded(qam16_terms),
       4},
      // The repetition code 1,1 sends each bit twice: soft decoding adds the
      // two values (energy 2 R Eb each bit, R = 1/2: uncoded BPSK). The
      // pattern 1,0 sends the first copy alone (rate 1: uncoded BPSK);
      // 10,01 each copy in turn; 11,10 both copies at even steps and one at
      // odd steps, at rate 2/3: a mean of two BPSK rates.
      {{"--code", "1,1"}, {2, 6}, bpsk, 1},
      {{"--code", "1,1", "--puncture", "1,0"}, {2, 6}, bpsk, 1},
      {{"--code", "1,1", "--puncture", "10,01", "--decoder", "log-map"}, {2, 6}, bpsk, 1},
      {{"--code", "1,1", "--puncture", "1,0", "--hard"}, {2, 6}, bpsk, 1},
      {{"--code", "1,1", "--puncture", "11,10"},
       {2, 6},
       [](double g) { return (Q(std::sqrt(4 * g * 2 / 3)) + Q(std::sqrt(2 * g * 2 / 3))) / 2; },
       1},
      {{"--code", "1,1", "--puncture", "11,10", "--decoder", "max-log", "--modulation", "qpsk"},
       {2, 6},
       [](double g) { return (Q(std::sqrt(4 * g * 2 / 3)) + Q(std::sqrt(2 * g * 2 / 3))) / 2; },
       1},
      // Hard decisions of three copies: the majority, with Hamming metrics
      // or with the LLRs of the binary symmetric channel.
      {{"--code", "1,1,1", "--hard"}, {2, 6}, majority_of_three, 1},
      {{"--code", "1,1,1", "--hard", "--decoder", "log-map"}, {2, 6}, majority_of_three, 1},
  };
  constexpr int kFrameBits = 100000, kFrames = 20;
  for (const auto &c : cases) {
    const Options o = parsed(c.options);
    std::string name;
    for (const auto &w : c.options) name += w + " ";
    for (double ebn0 : c.ebn0) {
      const Counts counts = simulate(o, kFrameBits, kFrames, ebn0);
      const double n = double(counts.bits), expected = n * c.ber(from_db(ebn0));
      EXPECT_NEAR(double(counts.bit_errors), expected, 4.5 * std::sqrt(c.axis_bits * expected))
          << name << "at " << ebn0 << " dB: BER " << double(counts.bit_errors) / n << ", closed form "
          << expected / n;
    }
  }
}

// One gain per frame: the mean rate is that of fast fading, but a frame's
// bits fade together, so its errors come in bursts (few effective events)
// where fast fading's are as spread as independent bits.
TEST(BersimLink, BlockFadingHoldsOneGainPerFrame) {
  constexpr int kFrameBits = 100, kFrames = 40000;
  const double ebn0 = 10, g = from_db(ebn0), p = (1 - std::sqrt(g / (1 + g))) / 2;
  const Counts block = simulate(parsed({"--code", "1", "--channel", "block-rayleigh"}), kFrameBits, kFrames, ebn0);
  const Counts fast = simulate(parsed({"--code", "1", "--channel", "rayleigh"}), kFrameBits, kFrames, ebn0);
  // The mean over frames, its standard deviation from the frames' spread.
  const double n = double(block.frames), mean = double(block.bit_errors) / n;
  const double sd = std::sqrt((block.bit_error_squares / n - mean * mean) / (n - 1));
  EXPECT_NEAR(mean / kFrameBits, p, 4.5 * sd / kFrameBits);
  EXPECT_LT(effective_errors(block), 0.1 * double(block.bit_errors));
  EXPECT_GT(effective_errors(fast), 0.9 * double(fast.bit_errors));
}

// Every link decodes frames without noise exactly: the encoder, the
// puncturing, the symbols (with the padding of the last one), the
// receiver and the decoder agree on every bit's place. Frames of 61 or 62
// bits leave the last symbol of 16-QAM and 64-QAM partly padded.
TEST(BersimLink, EveryLinkDecodesNoiselessFramesExactly) {
  const std::vector<std::vector<std::string>> links = {
      {"--puncture", "2/3"},
      {"--puncture", "5/6", "--decoder", "log-map"},
      {"--puncture", "3/4", "--hard"},
      {"--puncture", "3/4", "--hard", "--decoder", "max-log"},
      {"--tail-biting"},
      {"--tail-biting", "--wrap-passes", "2", "--puncture", "3/4"},
      {"--tail-biting", "--code", "133,171,165", "--hard"},
      {"--tail-biting", "--code", "23,35,0;0,5,13", "--modulation", "16qam"},
      {"--code", "23,35,0;0,5,13", "--modulation", "64qam", "--decoder", "max-log"},
      {"--code", "1,17", "--feedback", "13", "--modulation", "16qam", "--channel", "rayleigh", "--puncture", "11,01"},
      {"--modulation", "64qam", "--channel", "block-rayleigh", "--demapper", "max-log"},
      {"--modulation", "qpsk", "--channel", "rayleigh", "--hard", "--decoder", "log-map"},
  };
  for (const auto &words : links) {
    const Options o = parsed(words);
    std::string name;
    for (const auto &w : words) name += w + " ";
    Code code(o.code);
    const int frame_bits = code.get()->k == 2 ? 62 : 61;
    Frame_worker w(code, frame_bits, o.link);
    const double sigma = noise_sigma(o.link, rate_of(o.link, code.get()->k, code.get()->n), 60.0);
    for (std::uint64_t f = 0; f < 20; ++f) EXPECT_EQ(w.run(3, 60.0, sigma, f), 0u) << name << "frame " << f;
  }
}

// Wrap-around passes find the best tail-biting path on nearly every frame:
// on the same frames (one seed) as the exact search, which makes the
// fewest frame errors, hardly more frame errors.
TEST(BersimLink, WrapAroundPassesFindTheBestTailBitingPathOnNearlyEveryFrame) {
  const Counts best = simulate(parsed({"--tail-biting"}), 40, 6000, 2.0);
  const Counts wrap = simulate(parsed({"--tail-biting", "--wrap-passes", "3"}), 40, 6000, 2.0);
  ASSERT_GT(best.frame_errors, 100u);
  EXPECT_GE(wrap.frame_errors, best.frame_errors);
  EXPECT_LT(double(wrap.frame_errors), 1.25 * double(best.frame_errors));
}

}  // namespace
