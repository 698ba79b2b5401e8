// The Viterbi decoders: log domain, probability domain, and the probability
// domain with side information about the states.
//
// The recursion is defined by pushing every branch (s, l) into its target
// state, states in increasing order and labels within them, keeping a
// candidate only when it is strictly better. Here each state instead pulls
// its incoming branches, listed once per call in that same order: the
// candidates into a state are compared in the same sequence with the same
// sums, so every metric and every decision is bit for bit the same, while
// each state's metric is written once per step and the back-pointer becomes
// the rank of the winner among the state's incoming branches (one byte when
// no state has more than 256 of them).
//
// A state nobody reaches ends a step at -infinity; its stored rank is never
// read, because the backtrack only visits states on a path of finite metric,
// and every such state was reached by a candidate that won.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "coding/trellis.hpp"

namespace zu::trellis {
namespace {

constexpr double kMinusInf = -std::numeric_limits<double>::infinity();

// One incoming branch of a state: where it starts, its label, its weight.
struct Branch {
  int from;
  int label;
  double weight;
};

// The incoming branches of every state in comparison order: those of state
// s' are branch[first[s'] .. first[s'+1]-1]. `regular` is the common
// in-degree when every state has the same one (0 otherwise).
struct Incoming {
  Block<Branch> branch;
  Block<idx_t> first;
  idx_t most = 0;
  idx_t regular = 0;
};

bool gather_incoming(imat trellis, mat weights, const Shape &sh, Incoming &in) {
  in.first = block<idx_t>(std::size_t(sh.S) + 1);
  Block<idx_t> fill = block<idx_t>(std::size_t(sh.S) + 1);
  if (!in.first || !fill) return false;
  std::fill(fill.get(), fill.get() + sh.S + 1, 0);
  std::size_t count = 0;
  for (idx_t l = 0; l < sh.L; l++)
    for (idx_t s = 0; s < sh.S; s++)
      if (trellis[l][s] != NULL_INDEX) fill[trellis[l][s]]++, count++;
  in.first[0] = 0;
  for (idx_t s = 0; s < sh.S; s++) {
    in.first[s + 1] = in.first[s] + fill[s];
    in.most = std::max(in.most, fill[s]);
  }
  in.regular = in.most;
  for (idx_t s = 0; s < sh.S; s++)
    if (fill[s] != in.most) in.regular = 0;
  in.branch = block<Branch>(count);
  if (!in.branch) return false;
  std::copy(in.first.get(), in.first.get() + sh.S, fill.get());
  for (idx_t s = 0; s < sh.S; s++)
    for (idx_t l = 0; l < sh.L; l++) {
      const int to = trellis[l][s];
      if (to != NULL_INDEX) in.branch[fill[to]++] = Branch{s, l, weights[l][s]};
    }
  return true;
}

// How the three decoders differ: the starting metric, the increment of a
// branch, the term of a final state, and what happens after each step.
struct LogDomain {
  static double start(double x) { return x; }
  static double branch(double weight, double metric) { return weight + metric; }
  double end(double delta, idx_t s) const { return delta + final[s]; }
  void after_step(double *, idx_t, idx_t) {}
  vec final;
};

struct ProbabilityDomain {
  static double start(double x) { return std::log(x); }
  static double branch(double weight, double metric) { return std::log(weight * metric); }
  double end(double delta, idx_t s) const { return delta + std::log(final[s]); }
  void after_step(double *, idx_t, idx_t) {}
  vec final;
};

struct SideInformation {
  static double start(double x) { return std::log(x); }
  static double branch(double weight, double metric) { return std::log(weight * metric); }
  double end(double delta, idx_t) const { return delta; }
  // The rows not used yet whose position has come, each added in log form.
  void after_step(double *delta, idx_t S, idx_t t) {
    for (; next < length(positions) && positions[next] <= t; next++)
      for (idx_t s = 0; s < S; s++) delta[s] += std::log(side[next][s]);
  }
  ivec positions;
  mat side;
  idx_t next = 0;
};

// One step for states first .. last-1: the new metric of each and the rank
// of its winning branch. Regular > 0 fixes the in-degree at compile time
// (the shift-register codes have 2^k branches into every state).
template <int Regular, class Domain, class Rank>
void step(const Incoming &in, const double *mt, const double *delta, double *next, Rank *rank,
          idx_t first, idx_t last) {
  for (idx_t to = first; to < last; to++) {
    const idx_t b0 = Regular > 0 ? to * Regular : in.first[to];
    const idx_t n = Regular > 0 ? Regular : in.first[to + 1] - b0;
    const Branch *b = in.branch.get() + b0;
    double best = kMinusInf;
    Rank won = 0;
    // Selects instead of jumps: on noisy frames the winner is a coin toss
    // that no branch predictor guesses.
    for (idx_t p = 0; p < n; p++) {
      const double c = delta[b[p].from] + Domain::branch(b[p].weight, mt[b[p].label]);
      const bool better = c > best;
      best = better ? c : best;
      won = better ? Rank(p) : won;
    }
    next[to] = best;
    rank[to] = won;
  }
}

// The log-domain step of a regular trellis, two states at a time in one
// pair of doubles: each lane does the scalar step's additions in the same
// order and the same strict comparison, so the results are identical. The
// branches are copied slot by slot (slot p of state s' at p * S + s') so
// that the weights of two neighbouring states load together.
typedef double Pair __attribute__((vector_size(16)));
typedef long long PairMask __attribute__((vector_size(16)));

struct Slots {
  Block<int> from, label;
  Block<double> weight;
};

bool slot_major(const Incoming &in, idx_t S, Slots &sl) {
  const std::size_t n = std::size_t(S) * std::size_t(in.regular);
  sl.from = block<int>(n);
  sl.label = block<int>(n);
  sl.weight = block<double>(n);
  if (!sl.from || !sl.label || !sl.weight) return false;
  for (idx_t to = 0; to < S; to++)
    for (idx_t p = 0; p < in.regular; p++) {
      const Branch &b = in.branch[std::size_t(to) * std::size_t(in.regular) + std::size_t(p)];
      const std::size_t at = std::size_t(p) * std::size_t(S) + std::size_t(to);
      sl.from[at] = b.from;
      sl.label[at] = b.label;
      sl.weight[at] = b.weight;
    }
  return true;
}

// Uniform: every branch of a label has the same weight (the codes' all-zero
// weights), so mt already holds weight + metric per label, the same sum the
// general form makes per branch.
template <int Regular, bool Uniform, class Rank>
void step_pairs(const Incoming &in, const Slots &sl, const double *mt, const double *delta, double *next,
                Rank *rank, idx_t S, idx_t end) {
  idx_t to = 0;
  for (; to + 1 < end; to += 2) {
    Pair best = {kMinusInf, kMinusInf};
    PairMask won = {0, 0};
#pragma GCC unroll 4
    for (int p = 0; p < Regular; p++) {
      const std::size_t at = std::size_t(p) * std::size_t(S) + std::size_t(to);
      const Pair d = {delta[sl.from[at]], delta[sl.from[at + 1]]};
      const Pair m = {mt[sl.label[at]], mt[sl.label[at + 1]]};
      Pair c;
      if constexpr (Uniform) {
        c = d + m;
      } else {
        Pair w;
        std::memcpy(&w, sl.weight.get() + at, sizeof w);
        c = d + (w + m);
      }
      const PairMask better = c > best;
      best = (Pair)(((PairMask)c & better) | ((PairMask)best & ~better));
      won = (won & ~better) | (better & PairMask{p, p});
    }
    std::memcpy(next + to, &best, sizeof best);
    rank[to] = Rank(won[0]);
    rank[to + 1] = Rank(won[1]);
  }
  step<Regular, LogDomain>(in, mt, delta, next, rank, to, end);
}

#if defined(__SSE2__)
// The two-branch case (one input bit per step) with uniform weights, on
// SSE2: maxpd(a, b) is exactly "a > b ? a : b", NaN and ties giving b, so
// maxpd(c0, -inf) is the first candidate's strict test against -infinity
// and maxpd(c1, best) the second's, and the mask of the second test is the
// rank. Four states per round keep two independent chains in flight.
__attribute__((always_inline)) inline __m128d gather(const double *v, const int *i, idx_t to) {
  return _mm_setr_pd(v[i[to]], v[i[to + 1]]);
}

// Both candidates of two states: the better one per lane, and the lanes
// where the second won (its rank, 1).
struct Decision {
  __m128d best;
  int won;
};
__attribute__((always_inline)) inline Decision decide(__m128d c0, __m128d c1) {
  const __m128d first = _mm_max_pd(c0, _mm_set1_pd(kMinusInf));
  return {_mm_max_pd(c1, first), _mm_movemask_pd(_mm_cmpgt_pd(c1, first))};
}

template <class Rank>
__attribute__((always_inline)) inline void two_states(const int *f0, const int *f1, const int *l0, const int *l1,
                                                      const double *mt, const double *delta, double *next,
                                                      Rank *rank, idx_t to) {
  const Decision d = decide(_mm_add_pd(gather(delta, f0, to), gather(mt, l0, to)),
                            _mm_add_pd(gather(delta, f1, to), gather(mt, l1, to)));
  _mm_storeu_pd(next + to, d.best);
  rank[to] = Rank(d.won & 1);
  rank[to + 1] = Rank(d.won >> 1);
}

// Butterflies: when state s' and s' + S/2 have the same two predecessors
// (every shift-register code with one input bit), one pair of doubles holds
// the two states, each predecessor's metric is loaded once and broadcast,
// and the label metrics of the two states come as one pair from a table of
// every label pair, made once per step. The lanes make the same sums and
// comparisons as two_states.
struct Butterflies {
  Block<int> pair0, pair1;  // label pair index l * L + l' of slot 0 and 1
  Block<double> metrics;    // L * L pairs mt[l], mt[l'], per step
};

bool butterflies(const Slots &sl, idx_t S, idx_t L, Butterflies &bf) {
  if (S < 2 || S % 2 != 0 || std::size_t(L) * std::size_t(L) > std::size_t(S)) return false;
  const idx_t h = S / 2;
  const int *f0 = sl.from.get(), *f1 = f0 + S, *l0 = sl.label.get(), *l1 = l0 + S;
  for (idx_t a = 0; a < h; a++)
    if (f0[a] != f0[a + h] || f1[a] != f1[a + h]) return false;
  bf.pair0 = block<int>(std::size_t(h));
  bf.pair1 = block<int>(std::size_t(h));
  bf.metrics = block<double>(2 * std::size_t(L) * std::size_t(L));
  if (!bf.pair0 || !bf.pair1 || !bf.metrics) return false;
  for (idx_t a = 0; a < h; a++) {
    bf.pair0[a] = l0[a] * L + l0[a + h];
    bf.pair1[a] = l1[a] * L + l1[a + h];
  }
  return true;
}

template <class Rank>
void step_butterflies(const Slots &sl, const Butterflies &bf, const double *mt, idx_t L, const double *delta,
                      double *next, Rank *rank, idx_t S) {
  double *pairs = bf.metrics.get();
  for (idx_t l = 0; l < L; l++)
    for (idx_t m = 0; m < L; m++) pairs[2 * (l * L + m)] = mt[l], pairs[2 * (l * L + m) + 1] = mt[m];
  const idx_t h = S / 2;
  const int *f0 = sl.from.get(), *f1 = f0 + S, *p0 = bf.pair0.get(), *p1 = bf.pair1.get();
  for (idx_t a = 0; a < h; a++) {
    const Decision d = decide(_mm_add_pd(_mm_set1_pd(delta[f0[a]]), _mm_loadu_pd(pairs + 2 * p0[a])),
                              _mm_add_pd(_mm_set1_pd(delta[f1[a]]), _mm_loadu_pd(pairs + 2 * p1[a])));
    _mm_storel_pd(next + a, d.best);
    _mm_storeh_pd(next + a + h, d.best);
    rank[a] = Rank(d.won & 1);
    rank[a + h] = Rank(d.won >> 1);
  }
}

template <class Rank>
void step_two(const Slots &sl, const double *mt, const double *delta, double *next, Rank *rank, idx_t S,
              idx_t end) {
  const int *f0 = sl.from.get(), *f1 = f0 + S, *l0 = sl.label.get(), *l1 = l0 + S;
  idx_t to = 0;
  for (; to + 3 < end; to += 4) {
    two_states(f0, f1, l0, l1, mt, delta, next, rank, to);
    two_states(f0, f1, l0, l1, mt, delta, next, rank, to + 2);
  }
  for (; to + 1 < end; to += 2) two_states(f0, f1, l0, l1, mt, delta, next, rank, to);
}
#endif

// The weight every branch of label l has, in uniform[l], when that holds
// for every label (bit for bit); false otherwise.
bool uniform_weights(const Incoming &in, idx_t S, idx_t L, double *uniform) {
  Block<unsigned char> seen = block<unsigned char>(std::size_t(L));
  if (!seen) return false;
  std::fill(seen.get(), seen.get() + L, 0);
  const std::size_t n = std::size_t(in.first[S]);
  for (std::size_t i = 0; i < n; i++) {
    const Branch &b = in.branch[i];
    if (!seen[b.label]) {
      seen[b.label] = 1;
      uniform[b.label] = b.weight;
    } else if (std::memcmp(&uniform[b.label], &b.weight, sizeof(double)) != 0) {
      return false;
    }
  }
  for (idx_t l = 0; l < L; l++)
    if (!seen[l]) uniform[l] = 0.0;
  return true;
}

template <int Regular, class Domain, class Rank>
ivec decode_with(mat metrics, const Incoming &in, vec initial, Domain &domain, const Shape &sh) {
  const std::size_t S = std::size_t(sh.S), T = std::size_t(sh.T);
  Block<double> work = block<double>(2 * S + std::size_t(sh.L));
  Block<Rank> ranks = block<Rank>(S * T);
  ivec result = alloc<int>(sh.T);
  if (!work || !ranks || !result) {
    vec_free(result);
    return nullptr;
  }
  constexpr bool paired = Regular > 0 && std::is_same_v<Domain, LogDomain>;
  Slots slots;
  Block<double> label_weight = block<double>(std::size_t(sh.L) + 1);
  if (!label_weight || (paired && !slot_major(in, sh.S, slots))) {
    vec_free(result);
    return nullptr;
  }
  const bool uniform = paired && uniform_weights(in, sh.S, sh.L, label_weight.get());
#if defined(__SSE2__)
  Butterflies bf;
  const bool butterfly = Regular == 2 && uniform && butterflies(slots, sh.S, sh.L, bf);
#endif
  double *delta = work.get(), *next = delta + S, *mt = next + S;
  for (std::size_t s = 0; s < S; s++) delta[s] = Domain::start(initial[s]);
  for (idx_t t = 1; t <= sh.T; t++) {
    Rank *rank = ranks.get() + std::size_t(t - 1) * S;
    if constexpr (paired) {
      if (uniform) {
        // The scalar remainder of step_pairs reads the plain metrics.
        for (idx_t l = 0; l < sh.L; l++) mt[l] = label_weight[l] + metrics[l][t - 1];
#if defined(__SSE2__)
        if constexpr (Regular == 2) {
          if (butterfly)
            step_butterflies(slots, bf, mt, sh.L, delta, next, rank, sh.S);
          else
            step_two(slots, mt, delta, next, rank, sh.S, sh.S & ~1);
        } else
#endif
          step_pairs<Regular, true>(in, slots, mt, delta, next, rank, sh.S, sh.S & ~1);
        for (idx_t l = 0; l < sh.L; l++) mt[l] = metrics[l][t - 1];
        step<Regular, Domain>(in, mt, delta, next, rank, sh.S & ~1, sh.S);
      } else {
        for (idx_t l = 0; l < sh.L; l++) mt[l] = metrics[l][t - 1];
        step_pairs<Regular, false>(in, slots, mt, delta, next, rank, sh.S, sh.S);
      }
    } else {
      for (idx_t l = 0; l < sh.L; l++) mt[l] = metrics[l][t - 1];
      step<Regular, Domain>(in, mt, delta, next, rank, 0, sh.S);
    }
    domain.after_step(next, sh.S, t);
    std::swap(delta, next);
  }
  idx_t b = -1;
  double best = kMinusInf;
  for (idx_t s = 0; s < sh.S; s++) {
    const double v = domain.end(delta[s], s);
    if (v > best) {
      best = v;
      b = s;
    }
  }
  if (b < 0) {
    std::fill(result, result + sh.T, int(NULL_INDEX));
    return result;
  }
  for (idx_t t = sh.T; t >= 1; t--) {
    const Branch &w = in.branch[in.first[b] + ranks[std::size_t(t - 1) * S + std::size_t(b)]];
    result[t - 1] = w.label;
    b = w.from;
  }
  return result;
}

// The narrowest rank that holds every in-degree, and the fixed in-degree
// kernels for the common regular trellises.
template <class Domain, class Rank>
ivec decode_ranked(mat metrics, const Incoming &in, vec initial, Domain &domain, const Shape &sh) {
  switch (in.regular) {
    case 1: return decode_with<1, Domain, Rank>(metrics, in, initial, domain, sh);
    case 2: return decode_with<2, Domain, Rank>(metrics, in, initial, domain, sh);
    case 4: return decode_with<4, Domain, Rank>(metrics, in, initial, domain, sh);
    default: return decode_with<0, Domain, Rank>(metrics, in, initial, domain, sh);
  }
}

template <class Domain>
ivec decode(const char *name, mat metrics, imat trellis, mat weights, vec initial, Domain domain) {
  const Shape sh = shape_of(metrics, trellis);
  if (!usable(name, metrics, trellis, sh)) return no_path(sh.T);
  Incoming in;
  if (!gather_incoming(trellis, weights, sh, in)) return nullptr;
  if (in.most <= 256) return decode_ranked<Domain, std::uint8_t>(metrics, in, initial, domain, sh);
  if (in.most <= 65536) return decode_ranked<Domain, std::uint16_t>(metrics, in, initial, domain, sh);
  return decode_ranked<Domain, std::uint32_t>(metrics, in, initial, domain, sh);
}

}  // namespace
}  // namespace zu::trellis

extern "C" {

ivec viterbi(mat metrics, imat trellis, mat weights, vec initial, vec final) {
  return zu::trellis::decode("viterbi", metrics, trellis, weights, initial, zu::trellis::ProbabilityDomain{final});
}

ivec logviterbi(mat metrics, imat trellis, mat weights, vec initial, vec final) {
  return zu::trellis::decode("logviterbi", metrics, trellis, weights, initial, zu::trellis::LogDomain{final});
}

ivec viterbi_side(mat metrics, imat trellis, mat weights, vec initial, ivec positions, mat side) {
  return zu::trellis::decode("viterbi_side", metrics, trellis, weights, initial,
                             zu::trellis::SideInformation{positions, side});
}

}  // extern "C"
