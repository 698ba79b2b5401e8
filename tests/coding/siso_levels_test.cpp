// The soft-in soft-out decoder's kernels: every vector level the machine
// supports gives the scalar kernel's bits, and the results are held to the
// log-domain recursions written out with libm (max* as max + log1p(exp)),
// the way the decoder was first defined, to 1e-13; then its own
// exponential and logarithm against libm. The codes are chosen for the
// kernels' paths: shift registers of 2 to 64 states (two loads shuffled
// into a run of states; state counts below, at and above each width),
// codes with two input bits (gathered), and steps of more than three bits
// (branch metrics summed instead of looked up in a table).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "coding/code_fixture.hpp"
#include "coding/siso.hpp"
#include "coding/siso_arith.hpp"
#include "coding/trellis_fixture.hpp"
#include "core/cpu.hpp"
#include "support/at_level.hpp"
#include "zu/siso.h"

namespace {

using namespace zu_test;

struct Code_case {
  const char *name;
  IRows generators;
  int feedback;
};
const Code_case kCodes[] = {
    {"2 states", {{3, 1}}, 0},
    {"4 states (5, 7)", {{5, 7}}, 0},
    {"8 states recursive (13, 15)", {{013, 015}}, 013},
    {"16 states (23, 35)", {{023, 035}}, 0},
    {"64 states (133, 171)", {{0133, 0171}}, 0},
    {"64 states rate 1/3 (133, 145, 175)", {{0133, 0145, 0175}}, 0},
    {"2 x 3 (two input bits)", {{3, 1, 2}, {1, 2, 3}}, 0},
    {"2 x 2 recursive, 16 states", {{023, 011}, {015, 027}}, 031},
};

// One frame: a codeword sent over Gaussian noise as LLRs 2 y / sigma^2, a
// priori LLRs or none, and optionally some channel LLRs made infinite (the
// bit known for sure, with the sign it was sent with).
struct Frame {
  std::vector<double> channel, apriori;
};
Frame random_frame(zu_convolutional_code_t *code, int steps, double sigma, bool with_apriori, bool known,
                   std::mt19937 &rng) {
  std::normal_distribution<double> noise(0.0, sigma), prior(0.0, 3.0);
  Frame f;
  int state = 0;
  for (int t = 0; t < steps; t++) {
    const int u = int(rng() % unsigned(code->nb_inputs));
    const int label = zu_convolutional_code_trellis_label(code, state, u);
    state = zu_convolutional_code_trellis_next(code, state, u);
    for (int j = 0; j < code->n; j++) {
      const double x = (label >> (code->n - 1 - j)) & 1 ? -1.0 : 1.0;
      f.channel.push_back(known && rng() % 7 == 0 ? x * kInf : 2 * (x + noise(rng)) / (sigma * sigma));
    }
    for (int i = 0; i < code->k && with_apriori; i++) f.apriori.push_back(prior(rng));
  }
  return f;
}

struct Llrs {
  std::vector<double> posterior, coded;
};
// The LLRs of both kinds of bits, or of the information bits alone (whose
// sums the kernels fold as the recursion makes them).
Llrs decode(zu_convolutional_code_t *code, const Frame &f, zu_siso_algorithm_t algorithm, zu_siso_ending_t ending,
            int outputs = ZU_SISO_INFORMATION | ZU_SISO_CODED) {
  vec channel = make(f.channel), apriori = f.apriori.empty() ? nullptr : make(f.apriori);
  zu_siso_llrs_t out;
  EXPECT_EQ(zu_siso_decode(code, channel, apriori, algorithm, ending, outputs, &out), 0);
  auto values = [](vec v) { return v ? std::vector<double>(v, v + vec_length(v)) : std::vector<double>(); };
  Llrs r{values(out.posterior), values(out.coded_posterior)};
  zu_siso_llrs_delete(&out);
  vec_delete(channel);
  vec_delete(apriori);
  return r;
}

bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// ---- every level against the scalar kernel ----

class SisoLevels : public AtLevel {};

TEST_P(SisoLevels, EveryLevelGivesTheScalarKernelsBits) {
  const zu::cpu::Level level = GetParam();
  std::mt19937 rng(31);
  for (const Code_case &cc : kCodes) {
    Code code = make_code(cc.generators, cc.feedback);
    ASSERT_TRUE(code) << cc.name;
    // The kernel of this level (or of ZU_SIMD's, when that is lower) runs
    // wherever the states fill its width.
    zu::cpu::limit(level);
    const zu::siso::Kernel &own = zu::siso::kernel_at(zu::cpu::level());
    for (int variant = 0; variant < 4; variant++) {
      // Moderate noise with and without a priori, noise so low that the
      // LLRs reach hundreds (probabilities far beyond a double's range),
      // bits known for sure.
      const double sigma = variant == 2 ? 0.06 : 0.8;
      const Frame f = random_frame(code.get(), 37 + 20 * variant, sigma, variant == 1, variant == 3, rng);
      for (auto algorithm : {ZU_SISO_LOG_MAP, ZU_SISO_MAX_LOG_MAP})
        for (auto ending : {ZU_SISO_OPEN, ZU_SISO_TERMINATED}) {
          SCOPED_TRACE(std::string(cc.name) + ", variant " + std::to_string(variant) +
                       (algorithm == ZU_SISO_LOG_MAP ? ", log-MAP" : ", max-log-MAP") +
                       (ending == ZU_SISO_TERMINATED ? ", terminated" : ", open"));
          for (int outputs : {ZU_SISO_INFORMATION | ZU_SISO_CODED, ZU_SISO_INFORMATION}) {
            zu::cpu::limit(zu::cpu::Level::scalar);
            const Llrs scalar = decode(code.get(), f, algorithm, ending, outputs);
            zu::cpu::limit(level);
            const Llrs here = decode(code.get(), f, algorithm, ending, outputs);
            if (code->nb_states >= own.width) {
              EXPECT_STREQ(zu::siso::last_kernel(), own.name);
            }
            EXPECT_TRUE(same_bits(here.posterior, scalar.posterior));
            EXPECT_TRUE(same_bits(here.coded, scalar.coded));
          }
        }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Siso, SisoLevels, every_level(), level_name);

// ---- against the log-domain recursions with libm ----

// The forward and backward recursions over the code's branches, in the log
// domain, from state 0: max* = max + log1p(exp(-|a - b|)) or max, the
// branch metric the sum of (1 - 2b) L / 2 over the branch's bits (less a
// constant of the step: each bit relative to its more likely value, so
// that known bits add no infinities), the forward metrics shifted by their
// largest at every step.
Llrs by_libm(zu_convolutional_code_t *code, const Frame &f, bool log_map, bool terminated) {
  const int k = code->k, n = code->n, S = code->nb_states, U = code->nb_inputs;
  const int T = int(f.channel.size()) / n;
  auto combine = [&](double a, double b) {
    if (!log_map) return a > b ? a : b;
    if (a == -kInf) return b;
    if (b == -kInf) return a;
    return std::fmax(a, b) + std::log1p(std::exp(-std::fabs(a - b)));
  };
  // Branch metric of input u from state s at step t.
  auto branch = [&](int t, int s, int u) {
    const int c = zu_convolutional_code_trellis_label(code, s, u);
    double g = 0;
    auto bit = [&](int b, double L) { return b ? (L <= 0 ? 0.0 : -L) : (L >= 0 ? 0.0 : L); };
    for (int i = 0; i < k && !f.apriori.empty(); i++) g += bit((u >> (k - 1 - i)) & 1, f.apriori[t * k + i]);
    for (int j = 0; j < n; j++) g += bit((c >> (n - 1 - j)) & 1, f.channel[t * n + j]);
    return g;
  };
  std::vector<std::vector<double>> alpha(T + 1, std::vector<double>(S, -kInf));
  alpha[0][0] = 0;
  for (int t = 0; t < T; t++) {
    for (int s = 0; s < S; s++)
      for (int u = 0; u < U; u++) {
        double &to = alpha[t + 1][zu_convolutional_code_trellis_next(code, s, u)];
        to = combine(to, alpha[t][s] + branch(t, s, u));
      }
    double top = -kInf;
    for (double a : alpha[t + 1]) top = std::fmax(top, a);
    if (top != -kInf)
      for (double &a : alpha[t + 1]) a -= top;
  }
  std::vector<double> beta(S, 0.0), earlier(S);
  if (terminated)
    for (int s = 1; s < S; s++) beta[s] = -kInf;
  Llrs r{std::vector<double>(std::size_t(T) * k), std::vector<double>(std::size_t(T) * n)};
  for (int t = T - 1; t >= 0; t--) {
    std::vector<double> zero(k + n, -kInf), one(k + n, -kInf);
    for (int s = 0; s < S; s++) {
      earlier[s] = -kInf;
      for (int u = 0; u < U; u++) {
        const int c = zu_convolutional_code_trellis_label(code, s, u);
        const double after = branch(t, s, u) + beta[zu_convolutional_code_trellis_next(code, s, u)];
        earlier[s] = combine(earlier[s], after);
        const double v = alpha[t][s] + after;
        for (int i = 0; i < k; i++) {
          double &acc = (u >> (k - 1 - i)) & 1 ? one[i] : zero[i];
          acc = combine(acc, v);
        }
        for (int j = 0; j < n; j++) {
          double &acc = (c >> (n - 1 - j)) & 1 ? one[k + j] : zero[k + j];
          acc = combine(acc, v);
        }
      }
    }
    for (int i = 0; i < k; i++) r.posterior[std::size_t(t) * k + i] = zero[i] - one[i];
    for (int j = 0; j < n; j++) r.coded[std::size_t(t) * n + j] = zero[k + j] - one[k + j];
    double top = -kInf;
    for (double b : earlier) top = std::fmax(top, b);
    for (int s = 0; s < S; s++) beta[s] = top == -kInf ? earlier[s] : earlier[s] - top;
  }
  return r;
}

void expect_close(const std::vector<double> &got, const std::vector<double> &want, double tolerance) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); i++) {
    if (got[i] == want[i] || (std::isnan(got[i]) && std::isnan(want[i]))) continue;
    ASSERT_NEAR(got[i], want[i], tolerance * std::fmax(1.0, std::fabs(want[i]))) << "LLR " << i;
  }
}

TEST(SisoAccuracy, BothAlgorithmsAreWithin1e13OfTheLibmRecursions) {
  std::mt19937 rng(1913);
  for (const Code_case &cc : kCodes) {
    Code code = make_code(cc.generators, cc.feedback);
    // A long frame for the 64-state code: rounding that accumulated along
    // the recursions would show there.
    const int steps = code->nb_states == 64 && code->n == 2 ? 3000 : 150;
    for (int variant = 0; variant < 4; variant++) {
      const double sigma = variant == 2 ? 0.06 : 0.8;
      const Frame f = random_frame(code.get(), variant == 0 ? steps : 90, sigma, variant == 1, variant == 3, rng);
      for (bool log_map : {true, false})
        for (bool terminated : {false, true}) {
          SCOPED_TRACE(std::string(cc.name) + ", variant " + std::to_string(variant) +
                       (log_map ? ", log-MAP" : ", max-log-MAP") + (terminated ? ", terminated" : ", open"));
          const auto algorithm = log_map ? ZU_SISO_LOG_MAP : ZU_SISO_MAX_LOG_MAP;
          const auto ending = terminated ? ZU_SISO_TERMINATED : ZU_SISO_OPEN;
          const Llrs got = decode(code.get(), f, algorithm, ending);
          const Llrs want = by_libm(code.get(), f, log_map, terminated);
          expect_close(got.posterior, want.posterior, 1e-13);
          expect_close(got.coded, want.coded, 1e-13);
          expect_close(decode(code.get(), f, algorithm, ending, ZU_SISO_INFORMATION).posterior, want.posterior, 1e-13);
        }
    }
  }
}

// ---- the decoder's own exponential and logarithm ----

TEST(SisoArithmetic, ExponentialAndLogarithmAgainstLibm) {
  using namespace zu::siso::math;
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto ulps = [](double got, double want) { return std::fabs(got - want) / (std::nextafter(want, kInf) - want); };
  double worst_exp = 0, worst_log = 0, worst_far = 0;
  for (int i = 0; i < 200000; i++) {
    // e^x over the whole range of double results, and far below it, where
    // it is held to its own logarithm.
    const double x = i % 2 ? -745.0 * unit(rng) : -std::ldexp(unit(rng), -int(rng() % 50));
    const Scaled<1> e = exp_scaled<1>(vd<1>{x});
    ASSERT_GE(e.m[0], 1.0);
    ASSERT_LT(e.m[0], 2.0);
    const double value = std::ldexp(e.m[0], int(e.e[0]));
    if (std::exp(x) >= 0x1p-1022) worst_exp = std::fmax(worst_exp, ulps(value, std::exp(x)));
    const double far = -1e6 * unit(rng);
    const Scaled<1> g = exp_scaled<1>(vd<1>{far});
    worst_far = std::fmax(worst_far, std::fabs(std::log(g.m[0]) + g.e[0] * std::log(2.0) - far) / (std::fabs(far) + 1));
    // ln x over normal doubles.
    const double y = std::ldexp(1.0 + unit(rng), int(rng() % 2044) - 1022);
    const double want = std::log(y);
    worst_log = std::fmax(worst_log, std::fabs(logarithm<1>(vd<1>{y})[0] - want) / std::fmax(std::fabs(want) * 0x1p-52, 0x1p-53));
  }
  EXPECT_LE(worst_exp, 3.0);
  EXPECT_LE(worst_log, 2.0);
  EXPECT_LE(worst_far, 1e-15);
  // The ends: an impossible branch, and e^0.
  const Scaled<1> none = exp_scaled<1>(vd<1>{-kInf}), one = exp_scaled<1>(vd<1>{0.0});
  EXPECT_EQ(none.e[0], -kInf);
  EXPECT_EQ(one.m[0], 1.0);
  EXPECT_EQ(one.e[0], 0.0);
}

}  // namespace
