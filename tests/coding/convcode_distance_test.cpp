// Distance properties of convolutional codes against independent truths:
// published spectra and closed forms, a brute force over input sequences
// run through the library's encoder, the Massey-Sain criterion with a
// GF(2) gcd written here, and published values of the Gaussian tail.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "coding/code_fixture.hpp"
#include "coding/trellis_fixture.hpp"
#include "support/diagnostic_lines.hpp"
#include "zu/convcode_distance.h"

namespace {

using namespace zu_test;


struct Spectrum {
  std::vector<double> d, a, c;
};

// The first `terms` terms, or nothing when the library refuses.
Spectrum spectrum_of(zu_convolutional_code_t *code, int terms) {
  mat m = zu_convolutional_code_distance_spectrum(code, terms);
  if (!m) return {};
  Rows r = rows(m);
  mat_delete(m);
  EXPECT_EQ(r.size(), 3u);
  return {r[0], r[1], r[2]};
}

std::vector<double> weights_from(int d_free, int terms) {
  std::vector<double> d;
  for (int j = 0; j < terms; j++) d.push_back(d_free + j);
  return d;
}

// Octal literals as the codes are published.
constexpr int o133 = 0133, o171 = 0171, o23 = 023, o33 = 033;  // the library's tables 6 and 4

TEST(DistanceSpectrum, PublishedSpectraAndClosedForms) {
  // The classic rate-1/2 codes as tabulated with their free distance and
  // the counts of their first weights (a_d where the tables give them).
  const struct {
    int g0, g1, d_free;
    std::vector<double> a, c;
  } published[] = {
      {015, 017, 6, {1, 3, 5, 11, 25}, {2, 7, 18, 49, 130}},
      {023, 035, 7, {}, {4, 12, 20, 72, 225}},
      {0247, 0371, 10, {}, {2, 22, 60, 148, 340, 1008}},
      {o133, o171, 10, {11, 0, 38, 0, 193, 0, 1331}, {36, 0, 211, 0, 1404, 0, 11633}},
      {0561, 0753, 12, {11, 0, 50, 0, 286, 0, 1630}, {33, 0, 281, 0, 2179, 0, 15035}},
  };
  for (const auto &x : published) {
    Code c = make_code({{x.g0, x.g1}});
    SCOPED_TRACE(::testing::Message() << std::oct << "code " << x.g0 << ", " << x.g1);
    EXPECT_EQ(zu_convolutional_code_free_distance(c.get()), x.d_free);
    const int terms = int(x.c.size());
    Spectrum s = spectrum_of(c.get(), terms);
    EXPECT_EQ(s.d, weights_from(x.d_free, terms));
    if (!x.a.empty()) {
      EXPECT_EQ(s.a, x.a);
    }
    EXPECT_EQ(s.c, x.c);
  }
  // Closed forms from the transfer functions of the state diagrams:
  // (5, 7): T(D, N) = D^5 N / (1 - 2 D N), so a_d = 2^(d-5) and
  //   c_d = (d - 4) 2^(d-5).
  // (2, 3), memory 1: leaving costs 1, each further 1 input costs 1 and
  //   the return 2, so a_d = 1 and c_d = d - 2 from d = 3 on.
  // The recursive systematic code with feedback 7 and the generators 5 and
  //   7 makes the same code words as (5, 7), so the same a_d.
  const struct {
    IRows g;
    int feedback, d_free;
    std::function<double(int)> a, c;  // of d; no c for the recursive code
  } cases[] = {
      {{{5, 7}}, 0, 5, [](int d) { return std::ldexp(1.0, d - 5); },
       [](int d) { return (d - 4) * std::ldexp(1.0, d - 5); }},
      {{{2, 3}}, 0, 3, [](int) { return 1.0; }, [](int d) { return d - 2.0; }},
      {{{5, 7}}, 7, 5, [](int d) { return std::ldexp(1.0, d - 5); }, nullptr},
  };
  const int terms = 40;  // up to 2^39 events: still exact in a double
  for (const auto &x : cases) {
    Code c = make_code(x.g, x.feedback);
    EXPECT_EQ(zu_convolutional_code_free_distance(c.get()), x.d_free);
    Spectrum s = spectrum_of(c.get(), terms);
    ASSERT_EQ(s.d, weights_from(x.d_free, terms));
    for (int j = 0; j < terms; j++) {
      const int d = x.d_free + j;
      EXPECT_EQ(s.a[j], x.a(d)) << "d = " << d;
      if (x.c) {
        EXPECT_EQ(s.c[j], x.c(d)) << "d = " << d;
      }
    }
  }
}

// ---- brute force ----
//
// Every error event of output weight at most D, found by extending input
// sequences one step at a time through the library's encoder. The test
// tracks the state itself from the registers: each line i keeps the last
// m_i bits w_i that entered it, and the state is 0 when all are 0. For a
// feedforward code w is the input; for a recursive one the input of line i
// is u_i(t) = w_i(t) + sum over j < m_i of f_j w_i(t - m_i + j), so the
// search runs over w and feeds the encoder u. A prefix is extended while
// the output weight of its labels is at most D (extending only adds
// weight), and an event ends at the first return to state 0, so the
// enumeration is complete.
struct BruteForce {
  Code code;
  IRows g;
  int f, D;
  std::vector<int> m;
  std::vector<double> a, c;  // by weight 0 .. D
  int max_depth, deepest = 0;  // an encoder with a zero-weight cycle passes any depth

  BruteForce(const IRows &gen, int feedback, int bound, int depth = 64)
      : code(make_code(gen, feedback)), g(gen), f(feedback), D(bound), a(bound + 1), c(bound + 1), max_depth(depth) {
    for (const auto &row : g) {
      int all = f;
      for (int x : row) all |= x;
      m.push_back(std::bit_width(unsigned(all)) - 1);
    }
    std::vector<int> w;
    for (int first = 1; first < (1 << g.size()); first++) {
      w = {first};
      extend(w);
    }
  }
  int w_bit(const std::vector<int> &w, size_t line, int t) const { return t < 0 ? 0 : (w[t] >> line) & 1; }
  std::vector<int> inputs(const std::vector<int> &w) const {
    std::vector<int> u(w.size());
    for (size_t t = 0; t < w.size(); t++)
      for (size_t i = 0; i < g.size(); i++) {
        int bit = w_bit(w, i, int(t));
        for (int j = 0; j < m[i]; j++)
          if (f >> j & 1) bit ^= w_bit(w, i, int(t) - m[i] + j);
        u[t] |= bit << i;
      }
    return u;
  }
  bool at_zero(const std::vector<int> &w) const {
    for (size_t i = 0; i < g.size(); i++)
      for (int b = 0; b < m[i]; b++)
        if (w_bit(w, i, int(w.size()) - 1 - b)) return false;
    return true;
  }
  void extend(std::vector<int> &w) {
    deepest = std::max(deepest, int(w.size()));
    if (int(w.size()) > max_depth) return;
    const std::vector<int> u = inputs(w);
    ivec in = make_i(u);
    ivec labels = code->encode_symbolic(code.get(), in);
    int weight = 0, bits = 0;
    for (size_t t = 0; t < u.size(); t++) {
      weight += std::popcount(unsigned(labels[t]));
      bits += std::popcount(unsigned(u[t]));
    }
    ivec_delete(in);
    ivec_delete(labels);
    if (weight > D) return;
    if (at_zero(w)) {
      a[weight] += 1;
      c[weight] += bits;
      return;
    }
    for (int next = 0; next < (1 << g.size()); next++) {
      w.push_back(next);
      extend(w);
      w.pop_back();
    }
  }
};

TEST(DistanceSpectrum, EqualsTheEnumerationOfEveryShortEvent) {
  const struct {
    IRows g;
    int feedback, bound;
  } cases[] = {
      {{{o133, o171}}, 0, 14},
      {{{o23, o33}}, 0, 12},
      {{{5, 7}}, 7, 12},        // recursive systematic: its bit weights differ from (5, 7)'s
      {{{1, 5}}, 7, 11},        // recursive, not systematic
      {{{3, 1, 3}, {2, 3, 0}}, 0, 9},  // rate 2/3
      {{{7, 1, 4}, {2, 5, 7}}, 0, 9},  // rate 2/3, lines of memory 2 and 2
      {{{1, 3, 2}, {7, 4, 5}}, 0, 9},  // rate 2/3, lines of memory 1 and 2
      // No generator taps the current bit (the feedback's top bit sets the
      // memory, its lower bits are 0): inputs 0 and 1 leave every state
      // with the same label, to different states. The events differ from
      // those of (2, 3), which it delays: two zeros are needed to return.
      {{{1, 3}}, 4, 10},
      {{{1, 3, 2}, {2, 1, 1}}, 4, 8},  // the same with two lines
      // No generator taps the oldest bit: the last branch of an event
      // weighs nothing.
      {{{6, 4}}, 0, 10},
      // Chains of three zero-weight branches between states other than 0.
      {{{3, 4, 0}, {7, 1, 3}}, 0, 8},
      {{{0, 6, 1}, {3, 7, 6}}, 5, 8},
  };
  for (const auto &x : cases) {
    BruteForce bf(x.g, x.feedback, x.bound);
    SCOPED_TRACE(::testing::Message() << "code " << x.g[0][0] << ", " << x.g[0][1] << " feedback " << x.feedback);
    ASSERT_LE(bf.deepest, bf.max_depth) << "the enumeration did not end";
    ASSERT_EQ(zu_convolutional_code_is_catastrophic(bf.code.get()), 0);
    int d_free = 0;
    while (d_free <= x.bound && bf.a[d_free] == 0) d_free++;
    ASSERT_LE(d_free, x.bound) << "no event below the bound";
    EXPECT_EQ(zu_convolutional_code_free_distance(bf.code.get()), d_free);
    const int terms = x.bound - d_free + 1;
    Spectrum s = spectrum_of(bf.code.get(), terms);
    EXPECT_EQ(s.d, weights_from(d_free, terms));
    EXPECT_EQ(s.a, std::vector<double>(bf.a.begin() + d_free, bf.a.end()));
    EXPECT_EQ(s.c, std::vector<double>(bf.c.begin() + d_free, bf.c.end()));
  }
}

// The free distance of random codes, k = 1 or 2, n = k + 1 or k + 2, some
// recursive, against a Bellman-Ford relaxation over the trellis look-ups:
// the lightest path from state 0 back to it.
int relaxed_free_distance(zu_convolutional_code_t *c) {
  const int S = c->nb_states, K = c->nb_inputs, unseen = 1 << 29;
  std::vector<int> dist(S, unseen);
  int best = unseen;
  auto relax = [&](int s, int u, int from) {
    const int to = zu_convolutional_code_trellis_next(c, s, u);
    const int d = from + std::popcount(unsigned(zu_convolutional_code_trellis_label(c, s, u)));
    if (to == 0) best = std::min(best, d);
    else if (d < dist[to]) return dist[to] = d, true;
    return false;
  };
  for (int u = 1; u < K; u++) relax(0, u, 0);
  for (bool changed = true; changed;) {
    changed = false;
    for (int s = 1; s < S; s++)
      if (dist[s] < unseen)
        for (int u = 0; u < K; u++) changed |= relax(s, u, dist[s]);
  }
  return best;
}

TEST(DistanceSpectrum, FreeDistanceOfRandomCodesIsTheLightestReturn) {
  std::mt19937 rng(77);
  int checked = 0;
  for (int i = 0; i < 3000; i++) {
    const int k = 1 + int(rng() % 2), n = k + 1 + int(rng() % 2), feedback = rng() % 3 ? 0 : int(rng() % 8);
    IRows g(k, std::vector<int>(n));
    for (auto &row : g)
      for (int &x : row) x = int(rng() % 16);
    imat m = make_imat(g);
    testing::internal::CaptureStderr();  // lines of zeros are refused
    Code c(zu_convolutional_code_new(m, feedback));
    testing::internal::GetCapturedStderr();
    imat_delete(m);
    if (!c || c->memory > 6 || zu_convolutional_code_is_catastrophic(c.get())) continue;
    const int d_free = relaxed_free_distance(c.get());
    ASSERT_EQ(zu_convolutional_code_free_distance(c.get()), d_free) << "case " << i;
    testing::internal::CaptureStderr();  // encoders with zero-input cycles are refused
    Spectrum s = spectrum_of(c.get(), 1);
    testing::internal::GetCapturedStderr();
    if (!s.d.empty()) {
      EXPECT_EQ(s.d[0], d_free) << "case " << i;
      EXPECT_GE(s.a[0], 1) << "case " << i;
    }
    checked++;
  }
  EXPECT_GT(checked, 1000);
}

// A rate-2/3 systematic recursive code: its two lines share the feedback
// and their parities can cancel, so the encoder has zero-input cycles of
// zero weight. Not catastrophic (the systematic outputs show every input
// bit), a free distance like any code, but the enumeration finds more
// events of the same weights the longer it lets them be.
TEST(DistanceSpectrum, ZeroInputCyclesGiveAFreeDistanceButNoSpectrum) {
  const IRows g = {{7, 0, 5}, {0, 7, 3}};
  BruteForce shorter(g, 7, 6, 8), longer(g, 7, 6, 12);
  EXPECT_GT(longer.deepest, longer.max_depth);
  int d_free = 0;
  while (d_free <= 6 && longer.a[d_free] == 0) d_free++;
  ASSERT_LE(d_free, 6);
  EXPECT_GT(std::accumulate(longer.a.begin(), longer.a.end(), 0.0),
            std::accumulate(shorter.a.begin(), shorter.a.end(), 0.0));
  EXPECT_EQ(zu_convolutional_code_is_catastrophic(longer.code.get()), 0);
  EXPECT_EQ(zu_convolutional_code_free_distance(longer.code.get()), d_free);
  testing::internal::CaptureStderr();
  EXPECT_EQ(zu_convolutional_code_distance_spectrum(longer.code.get(), 3), nullptr);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::MatchesRegex(warning_line(
                  "zu_convolutional_code_distance_spectrum",
                  "the encoder has a cycle of zero-weight branches with zero inputs through states other than 0 "
                  "(states its outputs do not tell apart): error events of unbounded length share their weights, "
                  "so the counts are infinite")));
}

// ---- catastrophic codes ----

// GF(2) polynomials as bit masks, bit b the coefficient of x^b.
int gf2_mod(int a, int b) {
  while (a && std::bit_width(unsigned(a)) >= std::bit_width(unsigned(b)))
    a ^= b << (std::bit_width(unsigned(a)) - std::bit_width(unsigned(b)));
  return a;
}
int gf2_gcd(int a, int b) {
  while (b) {
    const int r = gf2_mod(a, b);
    a = b;
    b = r;
  }
  return a;
}
int gf2_mul(int a, int b) {
  int p = 0;
  for (int i = 0; b >> i; i++)
    if (b >> i & 1) p ^= a << i;
  return p;
}

// Massey and Sain: a feedforward rate-1/n code is catastrophic exactly when
// its generators have a common factor other than a power of D. A generator
// read as a bit mask is its polynomial in D reversed, which keeps common
// factors other than the variable itself, so the test strips the factors x
// of the gcd of the masks.
bool massey_sain_catastrophic(int g0, int g1) {
  int h = gf2_gcd(g0, g1);
  while (h && !(h & 1)) h >>= 1;
  return h != 1;
}

TEST(CatastrophicCode, FeedforwardRateHalfCodesFollowTheCommonFactorCriterion) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> generator(1, 127), factor(3, 15);
  int catastrophic = 0, tried = 0;
  for (int i = 0; i < 400; i++) {
    int g0 = generator(rng), g1 = generator(rng);
    // Half of the pairs get a common factor of degree 1 to 3, which may be
    // a power of x (and then keeps the code sound).
    if (i % 2) {
      const int h = factor(rng);
      g0 = gf2_mul(g0 & 31, h);
      g1 = gf2_mul(g1 & 31, h);
      if (!g0 || !g1) continue;
    }
    Code c = make_code({{g0, g1}});
    ASSERT_TRUE(c);
    const bool expected = massey_sain_catastrophic(g0, g1);
    EXPECT_EQ(zu_convolutional_code_is_catastrophic(c.get()), int(expected)) << "generators " << g0 << ", " << g1;
    catastrophic += expected;
    tried++;
  }
  // Both verdicts must have been put to the test many times.
  EXPECT_GT(catastrophic, tried / 4);
  EXPECT_LT(catastrophic, 3 * tried / 4);
}

// For each catastrophic code, an input whose weight grows with its length
// while the output's stays fixed: the fault the verdict stands for, shown
// with the library's encoder.
TEST(CatastrophicCode, VerdictsOnKnownCodes) {
  const struct {
    IRows g;
    int feedback;
    bool catastrophic;
    std::function<int(int)> symbol;  // of step t, for a catastrophic code
  } cases[] = {
      {{{6, 5}}, 0, true, [](int) { return 1; }},  // octal 6, 5: common factor 1 + D
      {{{o133, o171}}, 0, false, nullptr},
      {{{5, 7}}, 0, false, nullptr},
      {{{5, 7}}, 7, false, nullptr},  // recursive systematic
      {{{2, 3}}, 0, false, nullptr},
      {{{6, 4}}, 0, false, nullptr},  // a common factor D only delays
      // Recursive, 1 + D dividing both generators: the register bits w all
      // ones come from the inputs 1, 0, 1, 1, ... (u = w (1 + D + D^2)).
      {{{6, 5}}, 7, true, [](int t) { return t == 1 ? 0 : 1; }},
      // Rate 2/3 whose line 1 has the generators 1 + D, D + D^2 and 0:
      // ones on line 1 alone.
      {{{5, 7, 2}, {6, 3, 0}}, 0, true, [](int) { return 2; }},
      {{{3, 1, 3}, {2, 3, 0}}, 0, false, nullptr},
      {{{7, 0, 5}, {0, 7, 3}}, 7, false, nullptr},  // systematic
      // Memory 0, line 1 seen by no output: the input 2 loops on state 0.
      {{{1, 1}, {0, 0}}, 1, true, [](int) { return 2; }},
  };
  for (const auto &x : cases) {
    Code c = make_code(x.g, x.feedback);
    SCOPED_TRACE(::testing::Message() << "code " << x.g[0][0] << ", " << x.g[0][1] << " feedback " << x.feedback);
    EXPECT_EQ(zu_convolutional_code_is_catastrophic(c.get()), int(x.catastrophic));
    if (!x.symbol) continue;
    std::vector<int> weights, input_weights;
    for (int steps : {40, 80}) {
      std::vector<int> u;
      for (int t = 0; t < steps; t++) u.push_back(x.symbol(t));
      ivec in = make_i(u);
      ivec labels = c->encode_symbolic(c.get(), in);
      int w = 0, iw = 0;
      for (int t = 0; t < steps; t++) w += std::popcount(unsigned(labels[t])), iw += std::popcount(unsigned(u[t]));
      ivec_delete(in);
      ivec_delete(labels);
      weights.push_back(w);
      input_weights.push_back(iw);
    }
    EXPECT_EQ(weights[0], weights[1]);
    EXPECT_GT(input_weights[1], input_weights[0] + 30);
  }
}

TEST(DistanceSpectrum, RefusesWhatHasNoFiniteSpectrumOrPassesTheBudget) {
  Code bad = make_code({{6, 5}});
  Code good = make_code({{5, 7}});
  const std::string catastrophic =
      "the code is catastrophic (a cycle of zero-weight branches with non-zero inputs: finitely many channel errors "
      "can cause infinitely many bit errors)";
  testing::internal::CaptureStderr();
  EXPECT_EQ(zu_convolutional_code_free_distance(bad.get()), -1);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::MatchesRegex(warning_line("zu_convolutional_code_free_distance", catastrophic)));
  const struct {
    zu_convolutional_code_t *code;
    int terms;
    std::string message;
  } cases[] = {
      {bad.get(), 5, catastrophic},
      {good.get(), 0, "0 terms asked, where at least 1 is needed"},
      {good.get(), -3, "-3 terms asked, where at least 1 is needed"},
      // (5 + 2^27) x 4 states x 2 inputs passes 2^30.
      {good.get(), 1 << 27,
       "134217728 terms from d_free 5 over 4 states of 2 inputs pass the budget of 2^30 branch visits "
       "((d_free + terms) x states x inputs)"},
      {nullptr, 5, "the code is NULL"},
  };
  for (const auto &x : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(zu_convolutional_code_distance_spectrum(x.code, x.terms), nullptr);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::MatchesRegex(warning_line("zu_convolutional_code_distance_spectrum", x.message)));
  }
}

// The union bound against published values of the Gaussian tail:
// Q(2) = 0.022750131948179 and Q(3) = 0.0013498980316301. At Eb/N0 = 1
// (0 dB) a rate-1/2 code has Q(sqrt(2 d R Eb/N0)) = Q(sqrt(d)), so weights 4
// and 9 give Q(2) and Q(3); a rate-2/3 code at Eb/N0 = 9/4 gets Q(3) from
// weight 3, and the bound is divided by k = 2. Uncoded BPSK gets them at
// Eb/N0 = 2 and 4.5.
TEST(UnionBound, SumsTheBitWeightsOverThePairwiseErrorProbabilities) {
  const double q2 = 0.022750131948179, q3 = 0.0013498980316301;
  Code half = make_code({{5, 7}});
  Code two_thirds = make_code({{3, 1, 3}, {2, 3, 0}});
  const struct {
    zu_convolutional_code_t *code;
    Rows spectrum;
    double ebn0_db, bound;
  } cases[] = {
      {half.get(), {{4, 9}, {1, 1}, {1, 0}}, 0.0, q2},
      {half.get(), {{4, 9}, {2, 3}, {5, 7}}, 0.0, 5 * q2 + 7 * q3},
      {two_thirds.get(), {{3}, {1}, {6}}, 10 * std::log10(2.25), 3 * q3},
  };
  for (const auto &x : cases) {
    mat s = make_mat(x.spectrum);
    EXPECT_NEAR(zu_convolutional_code_union_bound(x.code, s, x.ebn0_db), x.bound, 1e-13 * x.bound);
    mat_delete(s);
  }
  // A code of memory 0 with one output is uncoded BPSK: one event of
  // weight 1, and a bound that is the exact bit-error rate Q(sqrt(2 Eb/N0)).
  Code uncoded = make_code({{1}});
  mat one = zu_convolutional_code_distance_spectrum(uncoded.get(), 3);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(rows(one), (Rows{{1, 2, 3}, {1, 0, 0}, {1, 0, 0}}));
  EXPECT_NEAR(zu_convolutional_code_union_bound(uncoded.get(), one, 10 * std::log10(2.0)), q2, 1e-13 * q2);
  EXPECT_NEAR(zu_convolutional_code_union_bound(uncoded.get(), one, 10 * std::log10(4.5)), q3, 1e-13 * q3);
  mat_delete(one);
  // The (133, 171) bound from its own spectrum falls ten-fold or more per
  // dB at 6 dB and lies near its first term there.
  Code k7 = make_code({{o133, o171}});
  mat s = zu_convolutional_code_distance_spectrum(k7.get(), 12);
  ASSERT_NE(s, nullptr);
  const double at6 = zu_convolutional_code_union_bound(k7.get(), s, 6.0);
  const double first = 36 * 0.5 * std::erfc(std::sqrt(10 * 0.5 * std::pow(10.0, 0.6)));
  EXPECT_GT(at6, first);
  EXPECT_LT(at6, 1.2 * first);
  EXPECT_LT(zu_convolutional_code_union_bound(k7.get(), s, 7.0), at6 / 10);
  mat_delete(s);

  mat two = make_mat({{1, 2}, {1, 1}});
  testing::internal::CaptureStderr();
  EXPECT_TRUE(std::isnan(zu_convolutional_code_union_bound(half.get(), two, 3.0)));
  EXPECT_TRUE(std::isnan(zu_convolutional_code_union_bound(nullptr, two, 3.0)));
  const char *me = "zu_convolutional_code_union_bound";
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::MatchesRegex(warning_line(me, "the spectrum must be a matrix of 3 rows (d, a_d, c_d)") +
                                    warning_line(me, "the code is NULL")));
  mat_delete(two);
}

}  // namespace
