// Every Viterbi decoder against its recursion written out literally: every
// branch (s, l) pushed into its target, states then labels in increasing
// order, a strict comparison, the best final state the lowest of the best.
//
// The decoders choose a kernel from the shape of the trellis (in-degree
// fixed at 1, 2, 4 or another count, or varying; label weights the same
// for every branch of a label or not; butterflies, where two states share
// their two predecessors; odd or even state counts), so the trellises are
// drawn class by class to reach each kernel with odd and even S from 1 to
// 70. Integer metrics make exact ties frequent; continuous ones do not;
// -infinity in the initial and final weights leaves states unreachable.
// The whole table runs at every vector level the machine supports, and at
// each level every kernel of that level must have been chosen at least once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <set>
#include <string>

#include "coding/trellis_fixture.hpp"
#include "coding/viterbi_plan.hpp"
#include "support/at_level.hpp"
#include "core/cpu.hpp"

namespace {

using namespace zu_test;

// How a class of trellises is drawn.
struct ShapeClass {
  const char *name;
  int indegree;    // branches into every state; 0: varying, some states with none
  int butterfly;   // two states share their two predecessors (indegree 2):
                   // 1 any two, 2 states 2a and 2a + 1 (a shift register)
  bool uniform;    // every branch of a label has the same weight
  bool integer;    // small integer metrics: exact ties
  bool impossible; // -infinity (or 0) among the initial and final weights
};

struct Problem {
  int L = 0, S = 0, T = 0;
  IRows trellis;
  Rows metrics, weights, side;
  std::vector<double> initial, final;
  std::vector<int> positions;
};

std::string describe(const ShapeClass &c, const Problem &p) {
  return std::string(c.name) + " L=" + std::to_string(p.L) + " S=" + std::to_string(p.S) +
         " T=" + std::to_string(p.T);
}

// Every target gets exactly `d` branches from distinct (label, state) pairs.
IRows fixed_indegree(std::mt19937 &rng, int L, int S, int d) {
  std::vector<int> pairs(std::size_t(L) * std::size_t(S));
  std::iota(pairs.begin(), pairs.end(), 0);
  std::shuffle(pairs.begin(), pairs.end(), rng);
  IRows tr(L, std::vector<int>(S, N));
  for (int i = 0; i < d * S; i++) tr[pairs[i] / S][pairs[i] % S] = i / d;
  return tr;
}

// States a and a + S/2 both reached from the same two states, each of which
// leaves by two different labels; in a shift register those are 2a, 2a + 1.
IRows butterflies(std::mt19937 &rng, int L, int S, bool shift) {
  std::vector<int> from(S);
  std::iota(from.begin(), from.end(), 0);
  if (!shift) std::shuffle(from.begin(), from.end(), rng);
  IRows tr(L, std::vector<int>(S, N));
  const int h = S / 2;
  for (int a = 0; a < h; a++)
    for (int s : {from[2 * a], from[2 * a + 1]}) {
      const int up = int(rng() % L), down = (up + 1 + int(rng() % (L - 1))) % L;
      tr[up][s] = a;
      tr[down][s] = a + h;
    }
  return tr;
}

IRows varying(std::mt19937 &rng, int L, int S) {
  IRows tr(L, std::vector<int>(S));
  for (auto &row : tr)
    for (int &x : row) x = rng() % 3 == 0 ? N : int(rng() % S);
  return tr;
}

// Draws a problem of class c with S states, in the log domain (log = true)
// or the probability domain.
Problem draw(std::mt19937 &rng, const ShapeClass &c, int S, bool log) {
  Problem p;
  p.S = S;
  p.T = int(rng() % 40);
  if (c.butterfly) {
    // The butterfly kernels hold a table of every label pair, S at most.
    p.L = 2 + int(rng() % (int(std::sqrt(double(S))) - 1));
    p.trellis = butterflies(rng, p.L, S, c.butterfly == 2);
  } else if (c.indegree > 0) {
    p.L = c.indegree + int(rng() % 8);
    p.trellis = fixed_indegree(rng, p.L, S, c.indegree);
  } else {
    p.L = 1 + int(rng() % 5);
    p.trellis = varying(rng, p.L, S);
  }
  std::uniform_real_distribution<double> continuous(0.01, 1.0);
  // A log-domain value, or a likelihood; integers give exact ties in both.
  auto value = [&] {
    const double x = c.integer ? double(1 + rng() % 4) / 4.0 : continuous(rng);
    return log ? std::log2(x) : x;
  };
  auto impossible = [&](double x) { return c.impossible && rng() % 3 == 0 ? (log ? -kInf : 0.0) : x; };
  p.metrics.assign(p.L, std::vector<double>(p.T));
  for (auto &row : p.metrics)
    for (double &x : row) x = value();
  p.weights.assign(p.L, std::vector<double>(S));
  for (auto &row : p.weights) {
    const double w = value();
    for (double &x : row) x = c.uniform ? w : value();
  }
  for (int s = 0; s < S; s++) {
    p.initial.push_back(s == 0 ? value() : impossible(value()));
    p.final.push_back(impossible(value()));
  }
  const int rows = p.T == 0 ? 0 : int(rng() % 4);
  for (int j = 0; j < rows; j++) p.positions.push_back(1 + int(rng() % p.T));
  std::sort(p.positions.begin(), p.positions.end());
  p.side.assign(rows, std::vector<double>(S));
  for (auto &row : p.side)
    for (double &x : row) x = impossible(c.integer ? double(1 + rng() % 4) : continuous(rng));
  return p;
}

// The recursion as the decoders define it, one form at a time.
std::vector<int> recursion(const Problem &p, Form f) {
  const bool log = f == Form::log;
  std::vector<double> delta(p.S), next(p.S);
  for (int s = 0; s < p.S; s++) delta[s] = log ? p.initial[s] : std::log(p.initial[s]);
  IRows label(p.T + 1, std::vector<int>(p.S, N)), from(p.T + 1, std::vector<int>(p.S, N));
  std::size_t j = 0;
  for (int t = 1; t <= p.T; t++) {
    std::fill(next.begin(), next.end(), -kInf);
    for (int s = 0; s < p.S; s++)
      for (int l = 0; l < p.L; l++) {
        const int to = p.trellis[l][s];
        if (to == N) continue;
        const double c = log ? delta[s] + (p.weights[l][s] + p.metrics[l][t - 1])
                             : delta[s] + std::log(p.weights[l][s] * p.metrics[l][t - 1]);
        if (c > next[to]) {
          next[to] = c;
          label[t][to] = l;
          from[t][to] = s;
        }
      }
    if (f == Form::side)
      for (; j < p.positions.size() && p.positions[j] <= t; j++)
        for (int s = 0; s < p.S; s++) next[s] += std::log(p.side[j][s]);
    delta.swap(next);
  }
  int b = -1;
  double best = -kInf;
  for (int s = 0; s < p.S; s++) {
    const double v = f == Form::log ? delta[s] + p.final[s]
                     : f == Form::probability ? delta[s] + std::log(p.final[s])
                                              : delta[s];
    if (v > best) best = v, b = s;
  }
  std::vector<int> r(p.T, N);
  if (b < 0) return r;
  for (int t = p.T - 1; t >= 0; t--) {
    r[t] = label[t + 1][b];
    b = from[t + 1][b];
  }
  return r;
}

std::vector<int> run(const Problem &p, Form f) {
  Args a(p.metrics, p.trellis, p.weights, p.initial, p.final, p.positions, p.side);
  return decode(f, a);
}

const ShapeClass kClasses[] = {
    // name                   indegree butterfly uniform integer impossible
    {"one branch", 1, 0, true, true, true},
    {"two, uniform", 2, 0, true, true, true},
    {"two, uniform, real", 2, 0, true, false, false},
    {"two, weighted", 2, 0, false, true, true},
    {"butterflies", 2, 1, true, true, true},
    {"butterflies, real", 2, 1, true, false, true},
    {"butterflies, weighted", 2, 1, false, true, false},
    {"shift register", 2, 2, true, true, true},
    {"shift register, real", 2, 2, true, false, false},
    {"shift register, weighted", 2, 2, false, false, true},
    {"three", 3, 0, true, true, true},
    {"four, uniform", 4, 0, true, true, true},
    {"four, weighted, real", 4, 0, false, false, true},
    {"five", 5, 0, false, true, false},
    {"varying", 0, 0, true, true, true},
    {"varying, weighted, real", 0, 0, false, false, true},
};

const int kStates[] = {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 31, 32, 33, 63, 64, 65, 70, 128};

// The kernels each level has of its own; every one must be reached.
std::vector<std::string> own_kernels(zu::cpu::Level level) {
  switch (level) {
    case zu::cpu::Level::scalar: return {"general"};
    case zu::cpu::Level::sse2: return {"general", "regular_sse2", "two_sse2", "butterflies_sse2"};
    case zu::cpu::Level::avx2: return {"general", "regular_avx2", "shift_register_avx2", "butterflies_sse2"};
    case zu::cpu::Level::avx512: return {"general", "regular_avx512", "shift_register_avx512"};
  }
  return {};
}

using ViterbiAtLevel = AtLevel;

TEST_P(ViterbiAtLevel, FollowTheRecursionOnEveryShapeOfTrellis) {
  std::mt19937 rng(2026);
  std::set<std::string> used;
  for (const ShapeClass &c : kClasses)
    for (int S : kStates) {
      if (c.butterfly && (S % 2 != 0 || S < 4)) continue;
      for (int round = 0; round < 6; round++)
        for (Form f : {Form::log, Form::probability, Form::side}) {
          const Problem p = draw(rng, c, S, f == Form::log);
          ASSERT_EQ(run(p, f), recursion(p, f)) << name(f) << ": " << describe(c, p) << " round " << round
                                                << " kernel " << zu::trellis::last_kernel();
          used.insert(zu::trellis::last_kernel());
        }
    }
  for (const std::string &k : own_kernels(GetParam())) EXPECT_THAT(used, ::testing::Contains(k));
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ViterbiAtLevel, every_level(), level_name);

// The frame that first showed a path worse than the recursion's: three
// states, two branches into each, one weight per label.
TEST(ViterbiDecoders, OddStateCountWithTwoBranchesPerState) {
  const Args a({{-1, 0, 0}, {0, 0, -1}, {-1, -1, 0}, {0, -2, 0}}, {{1, 0, 2}, {0, N, N}, {1, N, N}, {N, N, 2}},
               {{0, 0, 0}, {-1, -2, -2}, {0, -2, 0}, {-2, -1, -1}}, {-1, -kInf, -kInf}, {0, 0, -1});
  EXPECT_EQ(decode(Form::log, a), (std::vector<int>{1, 0, 0}));
}

}  // namespace
