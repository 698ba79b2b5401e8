// Puncturing held to frames punctured by hand and to the transmission
// order of IEEE 802.11a, depuncturing to the places the pattern dropped,
// and punctured frames decoded by every decoder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "coding/register_fixture.hpp"
#include "support/diagnostic_lines.hpp"
#include "zu/zu.h"

namespace {

using namespace zu_test;

struct Pattern {
  imat m;
  explicit Pattern(const IRows &rows) : m(make_imat(rows)) {}
  explicit Pattern(imat p) : m(p) {}
  ~Pattern() { imat_delete(m); }
  Pattern(const Pattern &) = delete;
  Pattern &operator=(const Pattern &) = delete;
};

// (5, 7) encodes 1, 0, 1, 1, 0, 0 to the labels 3, 2, 0, 1, 1, 3, sent
// 11 10 00 01 01 11 (column 1, the output of 7, first). With row 0 (the
// output of 5) = 1 1 0 and row 1 (7) = 1 0 1, by hand: step 0 keeps both
// (1 1), step 1 only 5's bit (0), step 2 only 7's (0), step 3 both (0 1),
// step 4 only 5's (1), step 5 only 7's (1).
TEST(Puncture, FramePuncturedByHand) {
  Code code = make_code({{5, 7}});
  Pattern p({{1, 1, 0}, {1, 0, 1}});
  bvec bits = make_b({1, 0, 1, 1, 0, 0});
  bvec coded = code->encode(code.get(), bits);
  ASSERT_EQ(bits_of(coded), (Bits{1, 1, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1}));
  bvec sent = zu_puncture_bits(p.m, coded);
  EXPECT_EQ(bits_of(sent), (Bits{1, 1, 0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(zu_puncture_kept(p.m, 6), 8);
  EXPECT_EQ(zu_puncture_kept(p.m, 5), 7);
  // The dropped places in the encoder's order: 7's bit of step 1, 5's of step 2, ...
  bvec erased = zu_puncture_erasures(p.m, 6);
  EXPECT_EQ(bits_of(erased), (Bits{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
  // Each step's kept bits reversed: 5's bit first.
  bvec common = zu_punctured_bits_to_common(p.m, sent);
  EXPECT_EQ(bits_of(common), (Bits{1, 1, 0, 0, 1, 0, 1, 1}));
  bvec back = zu_punctured_bits_from_common(p.m, common);
  EXPECT_EQ(bits_of(back), bits_of(sent));
  for (bvec v : {bits, coded, sent, erased, common, back}) bvec_delete(v);
}

// The order in which IEEE 802.11a sends the punctured bits of its code,
// A the output of 133 and B that of 171, one period of steps: the library's
// frame, in the common order, must be exactly that.
TEST(Puncture, PresetsSendTheBitsOfIeee80211a) {
  const IRows g = {{0133, 0171}};
  Code code = make_code(g);
  const struct {
    int numerator, denominator, period;
    std::vector<std::string> order;
  } cases[] = {
      {1, 2, 1, {"A0", "B0"}},
      {2, 3, 2, {"A0", "B0", "A1"}},
      {3, 4, 3, {"A0", "B0", "A1", "B2"}},
      {5, 6, 5, {"A0", "B0", "A1", "B2", "A3", "B4"}},
  };
  std::mt19937 rng(11);
  Bits data(60);
  for (int &b : data) b = int(rng() & 1);
  const std::vector<Bits> outputs = register_outputs(g, steps_of(data, 1), false);
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.numerator) + "/" + std::to_string(c.denominator));
    Pattern p(zu_puncture_pattern_133_171(c.numerator, c.denominator));
    ASSERT_NE(p.m, nullptr);
    EXPECT_DOUBLE_EQ(zu_puncture_rate(p.m, 1), double(c.numerator) / c.denominator);
    Bits want;
    for (int period = 0; period < 60 / c.period; period++)
      for (const std::string &bit : c.order)
        want.push_back(outputs[period * c.period + (bit[1] - '0')][bit[0] == 'A' ? 0 : 1]);
    bvec bits = make_b(data), coded = code->encode(code.get(), bits);
    bvec sent = zu_puncture_bits(p.m, coded), common = zu_punctured_bits_to_common(p.m, sent);
    EXPECT_EQ(bits_of(common), want);
    for (bvec v : {bits, coded, sent, common}) bvec_delete(v);
  }
}

// Patterns of several shapes over frames that end inside a period: the
// kept values come back in their places, zeros and erasure marks exactly
// where the pattern has a 0.
TEST(Puncture, DepuncturingRestoresTheKeptValuesInTheirPlaces) {
  const IRows patterns[] = {{{1, 1, 0}, {1, 0, 1}}, {{1}, {0}, {1}}, {{0, 1, 1, 0}, {1, 1, 0, 0}, {1, 0, 0, 1}}};
  for (const IRows &rows : patterns)
    for (int steps : {0, 1, 7, 12}) {
      Pattern p(rows);
      const int n = int(rows.size()), P = int(rows[0].size());
      std::vector<double> frame(n * steps);
      for (std::size_t i = 0; i < frame.size(); i++) frame[i] = 1.0 + double(i);  // none is 0
      vec coded = make(frame);
      vec kept = zu_puncture_values(p.m, coded);
      ASSERT_EQ(vec_length(kept), zu_puncture_kept(p.m, steps));
      bvec erased = nullptr;
      vec full = zu_depuncture_values(p.m, kept, steps, &erased);
      ASSERT_EQ(vec_length(full), n * steps);
      ASSERT_EQ(bvec_length(erased), n * steps);
      for (int t = 0; t < steps; t++)
        for (int j = 0; j < n; j++) {
          const int i = t * n + j;
          const bool dropped = rows[n - 1 - j][t % P] == 0;  // value j of a step carries column n-1-j
          EXPECT_EQ(erased[i], dropped ? 1 : 0) << i;
          EXPECT_EQ(full[i], dropped ? 0.0 : frame[i]) << i;
        }
      // The bit forms keep the same places.
      bvec bits = bvec_new_ones(n * steps), kept_bits = zu_puncture_bits(p.m, bits);
      bvec full_bits = zu_depuncture_bits(p.m, kept_bits, steps, nullptr);
      for (int i = 0; i < n * steps; i++) EXPECT_EQ(full_bits[i], 1 - erased[i]) << i;
      for (bvec v : {erased, bits, kept_bits, full_bits}) bvec_delete(v);
      for (vec v : {coded, kept, full}) vec_delete(v);
    }
}

// The metrics leave erased values out: with no marks they are those of
// zu_bpsk_awgn_label_metrics bit for bit; with a mark the label's other
// bit alone counts, and the erased value may be anything.
TEST(Puncture, ErasedValuesAddNothingToTheLabelMetrics) {
  vec r = make({0.5, -1.0, 7.0, 1.0});
  mat plain = mat_new(4, 2), none = mat_new(4, 2), marked = mat_new(4, 2);
  zu_bpsk_awgn_label_metrics(r, 2, 0.8, plain);
  zu_bpsk_awgn_label_metrics_erased(r, nullptr, 2, 0.8, none);
  bvec erased = make_b({0, 0, 1, 0});  // step 1: the first value (label bit 1) erased
  zu_bpsk_awgn_label_metrics_erased(r, erased, 2, 0.8, marked);
  for (int l = 0; l < 4; l++) {
    EXPECT_EQ(bits(none[l][0]), bits(plain[l][0])) << l;
    EXPECT_EQ(bits(none[l][1]), bits(plain[l][1])) << l;
    EXPECT_EQ(marked[l][0], plain[l][0]) << l;
    const double x = (l & 1) ? -1.0 : 1.0;  // bit 0 of the label, sent second
    EXPECT_DOUBLE_EQ(marked[l][1], -(1.0 - x) * (1.0 - x) / (2 * 0.8 * 0.8)) << l;
  }
  for (mat m : {plain, none, marked}) mat_delete(m);
  vec_delete(r);
  bvec_delete(erased);
}

// A frame of the code [133 171] at each preset rate, punctured, through
// noise, and decoded three ways: Viterbi on the erased BPSK metrics,
// Viterbi on the Hamming metrics of the hard bits with the erasures, and
// the soft-in soft-out decoder on the depunctured LLRs. Noiseless frames
// come back whole; so do frames at 5 dB with errors to correct.
TEST(Puncture, PuncturedFramesDecodeThroughEveryDecoder) {
  Code code = make_code({{0133, 0171}});
  std::mt19937 rng(5);
  const int T = 300;
  for (auto [num, den] : {std::pair{2, 3}, {3, 4}, {5, 6}})
    for (bool noisy : {false, true}) {
      SCOPED_TRACE(std::to_string(num) + "/" + std::to_string(den) + (noisy ? " at 5 dB" : " noiseless"));
      Pattern p(zu_puncture_pattern_133_171(num, den));
      Bits data(T, 0);
      for (int t = 0; t < T - 6; t++) data[t] = int(rng() & 1);  // a tail of zeros
      bvec bits = make_b(data), coded = code->encode(code.get(), bits);
      bvec sent = zu_puncture_bits(p.m, coded);
      const double sigma = noisy ? zu_awgn_sigma(5.0, double(num) / den) : 0.3;
      std::normal_distribution<double> noise(0.0, sigma);
      vec received = vec_new(bvec_length(sent));
      int flips = 0;
      for (idx_t i = 0; i < bvec_length(sent); i++) {
        received[i] = (sent[i] ? -1.0 : 1.0) + (noisy ? noise(rng) : 0.0);
        flips += (received[i] < 0) != (sent[i] != 0);
      }
      if (noisy) {
        EXPECT_GT(flips, 0);
      }
      bvec erased = nullptr;
      vec full = zu_depuncture_values(p.m, received, T, &erased);
      mat metrics = mat_new(4, T);
      zu_bpsk_awgn_label_metrics_erased(full, erased, 2, sigma, metrics);
      bvec soft = zu_viterbi_decode(code.get(), metrics);
      EXPECT_EQ(bits_of(soft), data);

      bvec hard_kept = zu_llr_hard_decisions(received);
      bvec hard = zu_depuncture_bits(p.m, hard_kept, T, nullptr);
      zu_hard_label_metrics(hard, erased, 2, metrics);
      bvec by_hamming = zu_viterbi_decode(code.get(), metrics);
      if (!noisy) {
        EXPECT_EQ(bits_of(by_hamming), data);  // hard bits lose about 2 dB
      }

      vec llr_kept = zu_llr_bpsk_awgn(received, sigma);
      vec llr = zu_depuncture_values(p.m, llr_kept, T, nullptr);
      zu_siso_llrs_t out;
      ASSERT_EQ(zu_siso_decode(code.get(), llr, nullptr, ZU_SISO_LOG_MAP, ZU_SISO_TERMINATED, ZU_SISO_INFORMATION, &out),
                0);
      bvec by_siso = zu_llr_hard_decisions(out.posterior);
      EXPECT_EQ(bits_of(by_siso), data);
      zu_siso_llrs_delete(&out);
      for (bvec v : {bits, coded, sent, erased, soft, hard_kept, hard, by_hamming, by_siso}) bvec_delete(v);
      for (vec v : {received, full, llr_kept, llr}) vec_delete(v);
      mat_delete(metrics);
    }
}

TEST(Puncture, RefusedPatternsAndFrames) {
  Pattern good({{1, 1, 0}, {1, 0, 1}});
  Pattern full({{1}, {1}}), two({{1, 2}, {1, 0}}), zeros({{0, 0}, {0, 0}}), empty_rows(imat_new(0, 0));
  bvec odd = make_b({1, 0, 1}), four = make_b({1, 0, 1, 1});
  const struct {
    const char *what;
    std::function<bool()> call;
    std::string message;
  } cases[] = {
      {"a 2", [&] { return zu_puncture_bits(two.m, four) == nullptr; },
       "zu_puncture_bits: pattern[0][1] = 2 is neither 0 nor 1"},
      {"all zeros", [&] { return zu_puncture_bits(zeros.m, four) == nullptr; },
       "zu_puncture_bits: the pattern keeps no bit"},
      {"no rows", [&] { return std::isnan(zu_puncture_rate(empty_rows.m, 1)); },
       "zu_puncture_rate: a pattern of 0 x 0, where 1 .. 30 rows and at least one column are needed"},
      {"half a step", [&] { return zu_puncture_bits(good.m, odd) == nullptr; },
       "zu_puncture_bits: 3 values are not whole steps of 2 bits"},
      {"too few kept", [&] {
         bvec before = make_b({0}), e = before;  // the call must clear the caller's pointer
         bool refused = zu_depuncture_bits(good.m, odd, 3, &e) == nullptr && e == nullptr;
         bvec_delete(before);
         return refused;
       },
       "zu_depuncture_bits: 3 kept values for 3 steps, of which the pattern keeps 4"},
      {"unknown rate", [&] { return zu_puncture_pattern_133_171(7, 8) == nullptr; },
       "zu_puncture_pattern_133_171: no pattern for rate 7/8 (1/2, 2/3, 3/4 and 5/6 are known)"},
      {"a frame cut inside a step", [&] { return zu_punctured_bits_to_common(full.m, odd) == nullptr; },
       "zu_punctured_bits_to_common: 3 values do not end with a whole step"},
  };
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(c.call()) << c.what;
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::MatchesRegex(warning_line(c.message))) << c.what;
  }
  // Marks of the wrong length leave the metrics as they were.
  vec r = make({1, 1, 1, 1});
  bvec marks = make_b({0, 1});
  mat m = mat_new_zeros(4, 2);
  testing::internal::CaptureStderr();
  zu_bpsk_awgn_label_metrics_erased(r, marks, 2, 1.0, m);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::MatchesRegex(warning_line("zu_bpsk_awgn_label_metrics_erased: 2 erasure marks for 4 values")));
  for (int l = 0; l < 4; l++) EXPECT_EQ(m[l][0], 0.0);
  mat_delete(m);
  vec_delete(r);
  for (bvec v : {odd, four, marks}) bvec_delete(v);
}

}  // namespace
