// bersim's simulation unit: codes from octal text, frames that depend only
// on their key, the stopping rule in frame order (so counts do not depend
// on workers or batches) and the error-count intervals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <memory>
#include <numeric>
#include <thread>

#include "bersim/code_text.hpp"
#include "bersim/simulation.hpp"
#include "bersim/three_ranks.hpp"
#include "zu/channel.h"
#include "zu/generator.h"

namespace {

using namespace bersim;

using bersim_test::code_of;

TEST(BersimCode, ReadsOctalGeneratorsAndRefusesWhatIsNoCode) {
  Code_polynomials c = code_of("133,171");
  EXPECT_EQ(c.generators, (std::vector<std::vector<int>>{{0133, 0171}}));
  c = code_of("23,35,0;0,5,13");
  EXPECT_EQ(c.generators, (std::vector<std::vector<int>>{{023, 035, 0}, {0, 05, 013}}));
  EXPECT_EQ(code_text(c), "23,35,0;0,5,13");
  EXPECT_EQ(code_of("23,35,0/0,5,13").generators, c.generators);
  EXPECT_EQ(check_code(c), "");

  const struct {
    const char *text;
    const char *error;  // from parse_code, or else from check_code
  } refused[] = {
      {"", "generator an empty polynomial"},
      {"133,,171", "generator an empty polynomial"},
      {"133,181", "generator \"181\" is not an octal number"},
      {"1 33,171", "generator \"1 33\" is not an octal number"},
      {"23,35;5", "every input line needs the same number of generators"},
      {"77777777777", "generator \"77777777777\" has more than 30 taps"},
      {"133,0", "generator 2 is zero: its output carries nothing"},
      {"0,0", "the generators of input line 1 are all zero"},
      {"23,35,0;0,0,0", "the generators of input line 2 are all zero"},
      {"10000000,3", "memory 21 is more than 20 (2^21 states)"},
  };
  for (const auto &r : refused) {
    Code_polynomials s;
    std::string e = parse_code(r.text, s);
    if (e.empty()) e = check_code(s);
    EXPECT_NE(e, "") << r.text;
  }
  // The exact texts of a few, as the program prints them.
  Code_polynomials s;
  EXPECT_EQ(parse_code("133,181", s), "generator \"181\" is not an octal number");
  parse_code("133,0", s);
  EXPECT_EQ(check_code(s), "generator 2 is zero: its output carries nothing");
  parse_code("10000000,3", s);
  EXPECT_EQ(check_code(s), "memory 21 is more than 20 (2^21 states)");
}

// Frame counts of several points with one worker, computed once.
struct Reference {
  static constexpr int kFrameBits = 200;
  Code code{code_of("133,171")};
  std::vector<std::uint32_t> one_worker(double ebn0, std::uint64_t first, std::uint64_t count,
                                        std::uint32_t seed = 7) {
    Frame_worker w(code, kFrameBits);
    std::vector<Frame_worker *> ws{&w};
    std::vector<std::uint32_t> e;
    run_frames(ws, seed, ebn0, zu_awgn_sigma(ebn0, 0.5), first, count, 0, 1, e);
    return e;
  }
};

TEST(BersimFrames, DependOnlyOnTheirKeyWhateverWorkersAndRanksComputeThem) {
  Reference ref;
  const double ebn0 = 2.0, sigma = zu_awgn_sigma(ebn0, 0.5);
  const std::vector<std::uint32_t> expected = ref.one_worker(ebn0, 100, 60);
  ASSERT_GT(std::accumulate(expected.begin(), expected.end(), 0u), 0u);
  ASSERT_GT(std::count(expected.begin(), expected.end(), 0u), 0);  // some frames without error too

  // Three workers, then three "ranks" of two workers each splitting the
  // batch by stride and summing what they found.
  std::vector<std::unique_ptr<Frame_worker>> own;
  std::vector<Frame_worker *> ws;
  for (int i = 0; i < 3; ++i) own.push_back(std::make_unique<Frame_worker>(ref.code, Reference::kFrameBits)), ws.push_back(own.back().get());
  std::vector<std::uint32_t> got;
  run_frames(ws, 7, ebn0, sigma, 100, 60, 0, 1, got);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(bersim_test::on_three_ranks(ws, run_frames, 7, ebn0, sigma, 100, 60), expected);
  // A frame alone, on a worker that has run other frames, other points.
  EXPECT_EQ(ws[1]->run(7, ebn0, sigma, 117), expected[17]);
  // A batch that starts one frame later holds the same frames.
  EXPECT_EQ(ref.one_worker(ebn0, 101, 59), std::vector<std::uint32_t>(expected.begin() + 1, expected.end()));
  // Another seed, point or frame number is another stream.
  EXPECT_NE(ref.one_worker(ebn0, 100, 60, 8), expected);
  std::uint32_t a[4], b[4];
  frame_key(7, 2.0, 1ull << 32, a);
  frame_key(7, 2.0, 0, b);
  EXPECT_NE(std::vector<std::uint32_t>(a, a + 4), std::vector<std::uint32_t>(b, b + 4));
  frame_key(7, 2.001, 0, a);
  EXPECT_NE(std::vector<std::uint32_t>(a, a + 4), std::vector<std::uint32_t>(b, b + 4));
}

// The counts after the rule fires are those of the frames before it in
// frame order, however the frames were cut into batches.
TEST(BersimStopRule, CountsFramesInOrderUpToTheFrameWhereTheRuleFires) {
  const std::vector<std::uint32_t> errors = {0, 3, 0, 0, 5, 1, 0, 2, 0, 0, 4, 0};
  const struct {
    Stop_rule rule;
    Counts expected;
  } cases[] = {
      {{1000, 8, 0}, {500, 8, 5, 2, 34}},    // bit errors reach 8 at frame 4
      {{1000, 9, 0}, {600, 9, 6, 3, 35}},    // 9 at frame 5
      {{1000, 100, 3}, {600, 9, 6, 3, 35}},  // third frame error at frame 5
      {{1000, 100, 1}, {200, 3, 2, 1, 9}},
      {{450, 100, 0}, {400, 3, 4, 1, 9}},   // at most 450 bits: 4 frames of 100
      {{1200, 100, 0}, {1200, 15, 12, 5, 55}},
      {{5000, 100, 0}, {1200, 15, 12, 5, 55}},  // not finished: every frame counted
  };
  for (const auto &c : cases) {
    for (std::size_t batch : {std::size_t(1), std::size_t(5), errors.size()}) {
      Counts got;
      bool done = false;
      for (std::size_t i = 0; i < errors.size() && !done; i += batch) {
        std::vector<std::uint32_t> part(errors.begin() + i, errors.begin() + std::min(errors.size(), i + batch));
        done = accumulate(got, part, 100, c.rule);
      }
      EXPECT_EQ(got, c.expected) << c.rule.max_bits << " " << c.rule.max_bit_errors << " "
                                 << c.rule.max_frame_errors << " batch " << batch;
      EXPECT_EQ(done, c.rule.max_bits != 5000);
    }
  }
}

// Uncoded BPSK (the code "1": one state, every bit sent as it is) must
// show the closed form Q(sqrt(2 Eb/N0)) = erfc(sqrt(Eb/N0)) / 2: its bit
// errors are independent, a binomial count, held within 4.5 standard
// deviations. 0 to 4 dB with 10^7 bits each (0.5 to 2 % of the count);
// 8 dB with 10^8 bits (19000 errors, 3.3 %), where an error needs noise
// beyond 3.55 sigma, near where the ziggurat's base block meets its tail:
// normal variates from ziggurat constants that were slightly off gave 4.5 %
// more errors there (10 standard deviations) and passed at 0 to 4 dB.
TEST(BersimFrames, UncodedMatchesTheClosedForm) {
  Code code(code_of("1"));
  ASSERT_NE(code.get(), nullptr);
  constexpr int kFrameBits = 100000;
  std::vector<std::unique_ptr<Frame_worker>> own;
  std::vector<Frame_worker *> ws;
  for (unsigned i = 0; i < std::max(1u, std::min(8u, std::thread::hardware_concurrency())); ++i)
    own.push_back(std::make_unique<Frame_worker>(code, kFrameBits)), ws.push_back(own.back().get());
  const struct {
    double ebn0;
    std::uint64_t frames;
  } points[] = {{0, 100}, {1, 100}, {2, 100}, {3, 100}, {4, 100}, {8, 1000}};
  for (const auto &p : points) {
    std::vector<std::uint32_t> errors;
    run_frames(ws, 11, p.ebn0, zu_awgn_sigma(p.ebn0, 1.0), 0, p.frames, 0, 1, errors);
    Counts c;
    accumulate(c, errors, kFrameBits, {UINT64_MAX, UINT64_MAX, 0});
    ASSERT_EQ(c.bits, p.frames * kFrameBits);
    const double q = 0.5 * std::erfc(std::sqrt(std::pow(10.0, p.ebn0 / 10))), n = double(c.bits);
    EXPECT_NEAR(double(c.bit_errors), n * q, 4.5 * std::sqrt(n * q * (1 - q)))
        << "Eb/N0 " << p.ebn0 << " dB: BER " << double(c.bit_errors) / n << ", Q " << q;
  }
}

// Codes whose frames end in state 0 only by the tail's own inputs: with
// hardly any noise every frame decodes without error, which fails if a
// tail leaves a register non-zero (the decoder only accepts state 0 at the
// end).
TEST(BersimFrames, TailEndsEveryCodeInStateZero) {
  const struct {
    const char *text;
    int feedback;
  } codes[] = {{"133,171", 0}, {"1,17", 013}, {"7,0,5;0,7,3", 07}, {"23,35,0;0,5,13", 0}, {"5,7,7", 0}};
  for (const auto &c : codes) {
    Code_polynomials polys = code_of(c.text, c.feedback);
    ASSERT_EQ(check_code(polys), "") << c.text;
    Code code(polys);
    ASSERT_NE(code.get(), nullptr);
    ASSERT_EQ(code.ambiguity(), "") << c.text;
    const double sigma = zu_awgn_sigma(40.0, double(code.get()->k) / code.get()->n);
    for (Decoder d : {Decoder::viterbi, Decoder::log_map, Decoder::max_log}) {
      Link link;
      link.decoder = d;
      Frame_worker w(code, 60, link);
      for (std::uint64_t f = 0; f < 20; ++f)
        EXPECT_EQ(w.run(3, 40.0, sigma, f), 0u) << c.text << " " << name_of(d) << " frame " << f;
    }
  }
}

// The soft-in soft-out decoders on the frames Viterbi decodes. Max-log-MAP
// decides every bit as the best path through the trellis does, which is
// Viterbi's path: the same errors, frame by frame. Log-MAP decides each bit
// by its own a-posteriori probability: not the same errors, but at most as
// many bit errors on average, and hardly fewer where errors are rare.
TEST(BersimFrames, SoftOutputDecodersAgreeWithViterbi) {
  Code code(code_of("133,171"));
  constexpr int kFrameBits = 1000, kFrames = 300;
  const double ebn0 = 3.0, sigma = zu_awgn_sigma(ebn0, 0.5);
  std::vector<std::uint32_t> counts[3];
  for (Decoder d : {Decoder::viterbi, Decoder::log_map, Decoder::max_log}) {
    Link link;
    link.decoder = d;
    Frame_worker w(code, kFrameBits, link);
    std::vector<Frame_worker *> ws{&w};
    run_frames(ws, 5, ebn0, sigma, 0, kFrames, 0, 1, counts[int(d)]);
  }
  const auto total = [](const std::vector<std::uint32_t> &v) { return std::accumulate(v.begin(), v.end(), 0.0); };
  const double viterbi = total(counts[0]), log_map = total(counts[1]);
  ASSERT_GT(viterbi, 100);
  EXPECT_EQ(counts[2], counts[0]);
  EXPECT_LE(log_map, viterbi);
  EXPECT_GT(log_map, 0.9 * viterbi);
}

// A recursive code whose generators miss the tap on the current bit has
// two branches with one label from a state: the decoder's trellis, indexed
// by label, keeps one of them, so such a code is refused (decoding it gave
// "every path through the trellis has likelihood 0" and frames of errors).
TEST(BersimCode, RefusesCodesWhoseBranchesShareALabel) {
  Code k2(code_of("1,0,5;0,1,7", 07));
  EXPECT_EQ(k2.ambiguity(),
            "inputs 1 and 2 leave state 0 with the same label 4: the decoder cannot tell them apart");
  Code k1(code_of("1,3", 07));
  EXPECT_NE(k1.ambiguity(), "");
  Code fine(code_of("7,0,5;0,7,3", 07));
  EXPECT_EQ(fine.ambiguity(), "");
}

// Garwood's exact 95 % limits for a Poisson count (from the chi-square
// quantiles: chi2(0.025; 2n) / 2 and chi2(0.975; 2n + 2) / 2), for whole
// and fractional counts (scipy's gamma quantiles of shapes n and n + 1),
// and the approximation beyond 1000 errors joining them smoothly.
TEST(BersimInterval, PoissonLimitsAreGarwoodsForWholeAndFractionalCounts) {
  const struct {
    double count, low, high;
  } cases[] = {{0, 0.0, 3.688879454},          {1, 0.02531780798, 5.571643391},  {10, 4.795388696, 18.39035604},
               {100, 81.36399125, 121.6267938}, {2.5, 0.4156058067, 8.006382137}, {20.5, 12.60725932, 31.49517777},
               {700.25, 649.3385202, 754.0926158}};
  for (const auto &c : cases) {
    double low, high;
    poisson_limits(c.count, low, high);
    EXPECT_NEAR(low, c.low, 1e-8 * (c.low + 1)) << c.count;
    EXPECT_NEAR(high, c.high, 1e-8 * c.high) << c.count;
  }
  double l0, h0, l1, h1;
  poisson_limits(1000, l0, h0);
  poisson_limits(1000.5, l1, h1);
  EXPECT_GT(l1, l0);
  EXPECT_LT(l1 - l0, 0.6);
  EXPECT_GT(h1, h0);
  EXPECT_LT(h1 - h0, 0.6);
}

// The effective count in closed form: bursts of b bits in K of N frames
// give K (N - 1) / (N - K); one burst is one event however long; equal
// frames say no more than independent bits, S / (1 - S / bits).
TEST(BersimInterval, EffectiveErrorsCountBurstsNotBits) {
  EXPECT_DOUBLE_EQ(effective_errors({100000, 1000, 1000, 20, 20 * 50.0 * 50.0}), 20.0 * 999 / 980);
  EXPECT_DOUBLE_EQ(effective_errors({100000, 1000, 1000, 1, 1000.0 * 1000.0}), 1.0);
  EXPECT_DOUBLE_EQ(effective_errors({20000, 3000, 1, 1, 9e6}), 1.0);
  EXPECT_DOUBLE_EQ(effective_errors({200, 10, 2, 2, 50}), 10.0 / (1 - 10.0 / 200));
  EXPECT_DOUBLE_EQ(effective_errors({200, 0, 2, 0, 0}), 0.0);

  // One frame of many bit errors: the interval spans two decades (a count
  // of 3000 independent errors would give +-4 %).
  double low, high;
  rate_interval({20000, 3000, 1, 1, 9e6}, low, high);
  EXPECT_NEAR(low, 0.0253178 * 0.15, 1e-6);
  EXPECT_NEAR(high, 5.571643 * 0.15, 1e-5);
  // Without errors: at most the frame error rate's bound.
  rate_interval({1000000, 0, 100, 0, 0}, low, high);
  EXPECT_EQ(low, 0.0);
  EXPECT_NEAR(high, 3.688879 / 100, 1e-6);
}

// Frames of a bursty source, as a Viterbi decoder makes them: a frame is
// in error with probability q, and then holds a burst of 1 to 40 bit
// errors (uniform). Over many seeded experiments the 95 % interval must
// hold the true rate q x 20.5 / frame bits at least about 95 % of the time
// (4.5 binomial standard deviations below; Garwood's limits are somewhat
// conservative for small counts), and not be so wide that it nearly
// always does. Plain Poisson limits on the bit errors hold it less than a
// third of the time here.
TEST(BersimInterval, CoversTheTrueRateOfABurstySource) {
  constexpr int kTrials = 2000, kFrames = 2000;
  constexpr std::uint64_t kFrameBits = 1000;
  zu_generator_t *rng = zu_generator_new(20240611);
  const auto uniform = [rng] {
    double u;
    zu_generator_rand(rng, &u, 1);
    return u;
  };
  for (double q : {0.02, 0.002}) {
    const double truth = q * 20.5 / double(kFrameBits);
    int covered = 0, poisson_covered = 0;
    for (int t = 0; t < kTrials; ++t) {
      Counts c;
      std::vector<std::uint32_t> errors(kFrames, 0);
      for (auto &e : errors)
        if (uniform() < q) e = 1 + std::uint32_t(uniform() * 40);
      accumulate(c, errors, kFrameBits, {UINT64_MAX, UINT64_MAX, 0});
      double low, high;
      rate_interval(c, low, high);
      covered += low <= truth && truth <= high;
      poisson_limits(double(c.bit_errors), low, high);
      poisson_covered += low / double(c.bits) <= truth && truth <= high / double(c.bits);
    }
    const double sd = std::sqrt(0.95 * 0.05 / kTrials);
    EXPECT_GE(double(covered) / kTrials, 0.95 - 4.5 * sd) << "q " << q;
    EXPECT_LE(double(covered) / kTrials, 0.99) << "q " << q;
    EXPECT_LT(double(poisson_covered) / kTrials, 0.5) << "q " << q;  // the source is bursty enough to tell
  }
  zu_generator_delete(rng);
}

}  // namespace
