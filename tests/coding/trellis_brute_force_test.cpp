// Every decoder against brute force over all paths of small random
// trellises and short frames.
//
// Viterbi: the brute force sums each path's metric in the decoder's order
// (start, then one branch per step, side rows after their step, final term
// last), takes the largest, and breaks ties as the decoder's local rule
// does globally: the survivor into a state is the best candidate from the
// lowest state, then the lowest label, recursively, so among the best paths
// the decoder returns the smallest by (final state, then for t = T down to 1:
// state before step t, label of step t). The log-domain cases use small
// integers, so that ties are frequent and every sum is exact; the
// probability cases use continuous values.
//
// BCJR: the a-posteriori probability of label l at step t is the total
// weight of the paths with label l at step t over the total weight of all
// paths, a path's weight being initial x (metric x weight per step) x final
// (or x the side rows of the states it passes at their positions).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "coding/trellis_fixture.hpp"

namespace {

using namespace zu_test;

struct Problem {
  int L, S, T;
  IRows trellis;
  Rows metrics, weights, side;
  std::vector<double> initial, final;
  std::vector<int> positions;
};

// A path: its starting state and labels, and the states it passes.
struct Path {
  std::vector<int> states;  // T + 1
  std::vector<int> labels;  // T
};

void all_paths(const Problem &p, const std::function<void(const Path &)> &visit) {
  Path path;
  std::function<void(int)> grow = [&](int t) {
    if (t == p.T) return visit(path);
    const int s = path.states.back();
    for (int l = 0; l < p.L; l++) {
      const int to = p.trellis[l][s];
      if (to == NULL_INDEX) continue;
      path.states.push_back(to);
      path.labels.push_back(l);
      grow(t + 1);
      path.states.pop_back();
      path.labels.pop_back();
    }
  };
  for (int s = 0; s < p.S; s++) {
    path.states = {s};
    path.labels.clear();
    grow(0);
  }
}

// Problems drawn from `values` (metrics, weights, initial and final
// weights), with about a third of the branches missing and increasing side
// positions in 1 .. T.
Problem random_problem(std::mt19937 &rng, const std::function<double()> &value) {
  Problem p;
  p.L = std::uniform_int_distribution<int>(1, 3)(rng);
  p.S = std::uniform_int_distribution<int>(1, 4)(rng);
  p.T = std::uniform_int_distribution<int>(0, 4)(rng);
  p.trellis.assign(p.L, std::vector<int>(p.S));
  for (auto &row : p.trellis)
    for (int &x : row) x = rng() % 3 == 0 ? NULL_INDEX : int(rng() % p.S);
  auto fill = [&](int h, int w) {
    Rows r(h, std::vector<double>(w));
    for (auto &row : r)
      for (double &x : row) x = value();
    return r;
  };
  p.metrics = fill(p.L, p.T);
  p.weights = fill(p.L, p.S);
  p.initial = fill(1, p.S)[0];
  p.final = fill(1, p.S)[0];
  const int rows = p.T == 0 ? 0 : std::uniform_int_distribution<int>(0, 3)(rng);
  for (int j = 0; j < rows; j++) p.positions.push_back(std::uniform_int_distribution<int>(1, p.T)(rng));
  std::sort(p.positions.begin(), p.positions.end());
  p.side = fill(rows, p.S);
  return p;
}

// The decoder arguments of a problem (Args is not copyable: built in place).
#define ARGS(a, p) Args a((p).metrics, (p).trellis, (p).weights, (p).initial, (p).final, (p).positions, (p).side)

// The side rows applied right after step t: rows j not used yet, in order,
// while the decoder's scan accepts their position.
template <class Take> void side_rows_after(const Problem &p, size_t &next, int t, Take take) {
  while (next < p.positions.size() && p.positions[next] <= t) take(next++);
}

double path_metric(const Problem &p, const Path &path, Form f) {
  const bool log = f == Form::log;
  double v = log ? p.initial[path.states[0]] : std::log(p.initial[path.states[0]]);
  size_t next = 0;
  for (int t = 1; t <= p.T; t++) {
    const int l = path.labels[t - 1], s = path.states[t - 1];
    v = v + (log ? p.weights[l][s] + p.metrics[l][t - 1] : std::log(p.weights[l][s] * p.metrics[l][t - 1]));
    if (f == Form::side) side_rows_after(p, next, t, [&](size_t j) { v += std::log(p.side[j][path.states[t]]); });
  }
  if (f == Form::log) v = v + p.final[path.states[p.T]];
  if (f == Form::probability) v = v + std::log(p.final[path.states[p.T]]);
  return v;
}

// The tie-break key: final state, then (state before, label) from the last
// step back to the first.
std::vector<int> tie_key(const Path &path) {
  std::vector<int> key = {path.states.back()};
  for (size_t t = path.labels.size(); t >= 1; t--) {
    key.push_back(path.states[t - 1]);
    key.push_back(path.labels[t - 1]);
  }
  return key;
}

std::vector<int> brute_viterbi(const Problem &p, Form f) {
  double best = -kInf;
  std::vector<int> best_key, labels(p.T, NULL_INDEX);
  all_paths(p, [&](const Path &path) {
    const double v = path_metric(p, path, f);
    if (!(v > -kInf)) return;
    const std::vector<int> key = tie_key(path);
    if (v > best || (v == best && key < best_key)) {
      best = v;
      best_key = key;
      labels = path.labels;
    }
  });
  return labels;
}

std::vector<int> run(const Problem &p, Form f) {
  ARGS(a, p);
  return decode(f, a);
}

std::string describe(const Problem &p) {
  std::string s = "L=" + std::to_string(p.L) + " S=" + std::to_string(p.S) + " T=" + std::to_string(p.T) +
                  " trellis";
  for (auto &row : p.trellis)
    for (int x : row) s += " " + std::to_string(x);
  return s;
}

TEST(ViterbiBruteForce, LogDomainWithFrequentTies) {
  std::mt19937 rng(7);
  // Small integers and impossible values: sums are exact, ties common.
  auto value = [&] { return rng() % 6 == 0 ? -kInf : -double(rng() % 3); };
  for (int i = 0; i < 3000; i++) {
    const Problem p = random_problem(rng, value);
    ASSERT_EQ(run(p, Form::log), brute_viterbi(p, Form::log)) << describe(p);
  }
}

TEST(ViterbiBruteForce, ProbabilityDomainAndSideInformation) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0.01, 1.0);
  auto value = [&] { return rng() % 6 == 0 ? 0.0 : u(rng); };
  for (int i = 0; i < 3000; i++) {
    const Problem p = random_problem(rng, value);
    ASSERT_EQ(run(p, Form::probability), brute_viterbi(p, Form::probability)) << describe(p);
    ASSERT_EQ(run(p, Form::side), brute_viterbi(p, Form::side)) << describe(p);
  }
}

// Total weight of the paths, per (label, step).
Rows brute_app(const Problem &p, bool side) {
  Rows app(p.L, std::vector<double>(p.T, 0.0));
  std::vector<double> total(p.T, 0.0);
  all_paths(p, [&](const Path &path) {
    double w = p.initial[path.states[0]];
    for (int t = 0; t < p.T; t++) w *= p.metrics[path.labels[t]][t] * p.weights[path.labels[t]][path.states[t]];
    if (side)
      for (size_t j = 0; j < p.positions.size(); j++) w *= p.side[j][path.states[p.positions[j]]];
    else
      w *= p.final[path.states[p.T]];
    for (int t = 0; t < p.T; t++) {
      app[path.labels[t]][t] += w;
      total[t] += w;
    }
  });
  for (int t = 0; t < p.T; t++)
    for (int l = 0; l < p.L; l++) app[l][t] /= total[t];
  return app;
}

TEST(BcjrBruteForce, EveryLabelProbabilityAtEveryStep) {
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  auto value = [&] { return rng() % 6 == 0 ? 0.0 : u(rng); };
  for (int i = 0; i < 3000; i++) {
    const Problem p = random_problem(rng, value);
    ARGS(a, p);
    for (bool side : {false, true}) {
      mat r = side ? bcjr_side(a.metrics, a.trellis, a.weights, a.initial, a.positions, a.side)
                   : bcjr(a.metrics, a.trellis, a.weights, a.initial, a.final);
      const Rows got = rows(r), want = brute_app(p, side);
      mat_delete(r);
      ASSERT_EQ(int(got.size()), p.L);
      for (int l = 0; l < p.L; l++)
        for (int t = 0; t < p.T; t++) {
          if (std::isnan(want[l][t]))
            ASSERT_TRUE(std::isnan(got[l][t])) << describe(p) << " side " << side << " l " << l << " t " << t;
          else
            ASSERT_NEAR(got[l][t], want[l][t], 1e-12) << describe(p) << " side " << side << " l " << l << " t " << t;
        }
    }
  }
}

}  // namespace
