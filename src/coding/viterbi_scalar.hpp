// The scalar Viterbi kernels: the general step, which every trellis and
// every domain can take and which the others are held to, and the step over
// a range of states of a regular trellis that completes the vector kernels.
#pragma once

#include <cstring>
#include <limits>
#include <utility>

#include "coding/viterbi_plan.hpp"

namespace zu::trellis {

constexpr double kMinusInf = -std::numeric_limits<double>::infinity();

// One step for states first .. last-1: the new metric of each and the rank
// of its winning branch, from the plain label metrics. Regular > 0 fixes
// the in-degree at compile time (the shift-register codes have 2^k branches
// into every state).
template <int Regular, class Domain, class R>
void general_step(const Incoming &in, const double *metric, const double *delta, double *next, R *rank, idx_t first,
                  idx_t last) {
  for (idx_t to = first; to < last; to++) {
    const idx_t b0 = Regular > 0 ? to * Regular : in.first[to];
    const idx_t n = Regular > 0 ? Regular : in.first[to + 1] - b0;
    const Branch *b = in.branch.get() + b0;
    double best = kMinusInf;
    R won = 0;
    // Selects instead of jumps: on noisy frames the winner is a coin toss
    // that no branch predictor guesses.
    for (idx_t p = 0; p < n; p++) {
      const double c = delta[b[p].from] + Domain::branch(b[p].weight, metric[b[p].label]);
      const bool better = c > best;
      best = better ? c : best;
      won = better ? R(p) : won;
    }
    next[to] = best;
    rank[to] = won;
  }
}

// The same step on the slot-major tables of a plan, per-label or
// per-branch terms (log domain).
template <bool PerLabel>
inline void regular_states(const Plan &p, const double *term, const double *delta, double *next, Rank *rank,
                           idx_t first, idx_t last) {
  const std::size_t S = std::size_t(p.sh.S);
  const idx_t d = p.in.regular;
  for (idx_t to = first; to < last; to++) {
    double best = kMinusInf;
    Rank won = 0;
    for (idx_t q = 0; q < d; q++) {
      const std::size_t at = std::size_t(q) * S + std::size_t(to);
      const double c = PerLabel ? delta[p.from[at]] + term[p.label[at]]
                                : delta[p.from[at]] + (p.weight[at] + term[p.label[at]]);
      const bool better = c > best;
      best = better ? c : best;
      won = better ? Rank(q) : won;
    }
    next[to] = best;
    rank[to] = won;
  }
}

// The run of steps of a kernel written one step at a time: the metrics
// alternate between delta and spare and end in delta.
using OneStep = void (*)(const Plan &, const double *term, const double *delta, double *next, Rank *rank);
template <OneStep Step>
inline void each_step(const Plan &p, const double *terms, idx_t n, double *delta, double *spare, Rank *rank) {
  double *from = delta, *to = spare;
  for (idx_t i = 0; i < n; i++) {
    Step(p, terms + std::size_t(i) * std::size_t(p.terms_length), from, to, rank + std::size_t(i) * std::size_t(p.rank_stride));
    std::swap(from, to);
  }
  if (from != delta) std::memcpy(delta, from, sizeof(double) * std::size_t(p.sh.S));
}

}  // namespace zu::trellis
