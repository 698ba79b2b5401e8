// The Viterbi decoders: log domain, probability domain, and the probability
// domain with side information about the states. A decode makes its plan
// (viterbi_plan.hpp) once, runs the plan's kernel over every step, then
// follows the ranks back from the best final state.
//
// A state nobody reaches ends a step at -infinity; its stored rank is never
// read, because the backtrack only visits states on a path of finite metric,
// and every such state was reached by a candidate that won.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "coding/viterbi_plan.hpp"
#include "coding/viterbi_scalar.hpp"

namespace zu::trellis {
namespace {

// How the three decoders differ: the starting metric, the increment of a
// branch, the term of a final state, and what happens after a step: the
// last step t >= t0 after which something happens (T if nothing does), and
// that something.
struct LogDomain {
  static constexpr bool log = true;
  static double start(double x) { return x; }
  static double branch(double weight, double metric) { return weight + metric; }
  double end(double delta, idx_t s) const { return delta + final[s]; }
  idx_t stop(idx_t, idx_t T) const { return T; }
  void after_step(double *, idx_t, idx_t) {}
  vec final;
};

struct ProbabilityDomain {
  static constexpr bool log = false;
  static double start(double x) { return std::log(x); }
  static double branch(double weight, double metric) { return std::log(weight * metric); }
  double end(double delta, idx_t s) const { return delta + std::log(final[s]); }
  idx_t stop(idx_t, idx_t T) const { return T; }
  void after_step(double *, idx_t, idx_t) {}
  vec final;
};

struct SideInformation {
  static constexpr bool log = false;
  static double start(double x) { return std::log(x); }
  static double branch(double weight, double metric) { return std::log(weight * metric); }
  double end(double delta, idx_t) const { return delta; }
  idx_t stop(idx_t t0, idx_t T) const { return next < length(positions) ? std::clamp(positions[next], t0, T) : T; }
  // The rows not used yet whose position has come, each added in log form.
  void after_step(double *delta, idx_t S, idx_t t) {
    for (; next < length(positions) && positions[next] <= t; next++)
      for (idx_t s = 0; s < S; s++) delta[s] += std::log(side[next][s]);
  }
  ivec positions;
  mat side;
  idx_t next = 0;
};

template <class Domain, class R>
using General = void (*)(const Incoming &, const double *, const double *, double *, R *, idx_t, idx_t);

// The general kernel with the in-degree fixed at compile time where the
// shift-register codes need it (2^k branches into every state).
template <class Domain, class R> General<Domain, R> general_for(idx_t regular) {
  switch (regular) {
    case 1: return general_step<1, Domain, R>;
    case 2: return general_step<2, Domain, R>;
    case 4: return general_step<4, Domain, R>;
    default: return general_step<0, Domain, R>;
  }
}

// Steps are run in runs of at most kRun, whose terms are made together.
constexpr idx_t kRun = 64;

// What the backtrack reports besides the labels: the state the path starts
// in, and in place of each label, optionally, relabel[label][from state].
struct Report {
  int *start = nullptr;
  imat relabel = nullptr;
};

template <class Domain, class R>
ivec run(mat metrics, const Plan &plan, vec initial, Domain &domain, const Report &report) {
  const Shape &sh = plan.sh;
  const Incoming &in = plan.in;
  const std::size_t S = std::size_t(sh.S), T = std::size_t(sh.T), width = std::size_t(plan.terms_length);
  // The two metric vectors start on 64-byte lines, where the wide kernels
  // store and load them.
  Block<double> work = block<double>(2 * S + 16 + kRun * width);
  const std::size_t stride = std::is_same_v<R, Rank> ? std::size_t(plan.rank_stride) : S;
  // Eight bytes of room: the backtrack of bit ranks reads whole words.
  Block<R> ranks = block<R>(stride * T + 8);
  ivec result = alloc<int>(sh.T);
  if (!work || !ranks || !result) {
    vec_free(result);
    return nullptr;
  }
  double *delta = work.get() + (8 - (reinterpret_cast<std::uintptr_t>(work.get()) / sizeof(double)) % 8) % 8;
  double *next = delta + (S + 7) / 8 * 8, *terms = next + S;
  std::fill(terms, terms + kRun * width, 0.0);
  for (std::size_t s = 0; s < S; s++) delta[s] = Domain::start(initial[s]);
  const General<Domain, R> general = general_for<Domain, R>(in.regular);
  for (idx_t t0 = 1; t0 <= sh.T;) {
    const idx_t t1 = std::min(t0 + kRun - 1, domain.stop(t0, sh.T)), n = t1 - t0 + 1;
    for (idx_t l = 0; l < sh.L; l++) {
      const double *row = metrics[l] + (t0 - 1), weight = plan.label_weight[l];
      double *term = terms + l;
      if (plan.per_label)
        for (idx_t i = 0; i < n; i++) term[std::size_t(i) * width] = Domain::branch(weight, row[i]);
      else
        for (idx_t i = 0; i < n; i++) term[std::size_t(i) * width] = row[i];
    }
    R *rank = ranks.get() + std::size_t(t0 - 1) * stride;
    bool done = false;
    if constexpr (std::is_same_v<R, Rank>) {
      if (plan.steps) {
        plan.steps(plan, terms, n, delta, next, rank);
        done = true;
      }
    }
    if (!done)
      for (idx_t i = 0; i < n; i++) {
        general(in, terms + std::size_t(i) * width, delta, next, rank + std::size_t(i) * S, 0, sh.S);
        std::swap(delta, next);
      }
    domain.after_step(delta, sh.S, t1);
    t0 = t1 + 1;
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
  if (plan.bit_ranks) {
    // Shift registers: the predecessor of state b in slot q is
    // 2 (b mod S/2) + q. With up to 64 states a step's ranks are one word whose
    // load does not wait for the state, so the chain from one state to the
    // one before is a few instructions long.
    const idx_t h = sh.S / 2;
    for (idx_t t = sh.T; t >= 1; t--) {
      std::uint64_t word;
      const std::size_t word_at = S <= 64 ? 0 : std::size_t(b >> 6) * 8;
      std::memcpy(&word, ranks.get() + std::size_t(t - 1) * stride + word_at, sizeof word);
      const std::size_t q = (word >> (b & 63)) & 1;
      const int label = plan.label[q * S + std::size_t(b)];
      b = 2 * (b >= h ? b - h : b) + idx_t(q);
      result[t - 1] = report.relabel ? report.relabel[label][b] : label;
    }
    if (report.start) *report.start = b;
    return result;
  }
  for (idx_t t = sh.T; t >= 1; t--) {
    const Branch &w = in.branch[in.first[b] + ranks[std::size_t(t - 1) * S + std::size_t(b)]];
    result[t - 1] = report.relabel ? report.relabel[w.label][w.from] : w.label;
    b = w.from;
  }
  // Where the backtrack ends is the path's start state.
  if (report.start) *report.start = b;
  return result;
}

template <class Domain>
ivec decode(const char *name, mat metrics, imat trellis, const Inputs &inputs, Domain domain,
            const Report &report = {}) {
  if (report.start) *report.start = NULL_INDEX;
  const Shape sh = shape_of(metrics, trellis);
  if (!usable(name, metrics, trellis, inputs, sh)) return no_path(sh.T);
  const mat weights = inputs.weights;
  const vec initial = inputs.initial;
  Plan plan;
  if (!make_plan(trellis, weights, sh, Domain::log, cpu::level(), plan)) return nullptr;
  set_last_kernel(plan.kernel);
  // The narrowest rank that holds every in-degree.
  if (plan.in.most <= 256) return run<Domain, std::uint8_t>(metrics, plan, initial, domain, report);
  if (plan.in.most <= 65536) return run<Domain, std::uint16_t>(metrics, plan, initial, domain, report);
  return run<Domain, std::uint32_t>(metrics, plan, initial, domain, report);
}

}  // namespace

ivec logviterbi_path(mat metrics, imat trellis, mat weights, vec initial, vec final, imat relabel, int *start) {
  return decode("logviterbi", metrics, trellis, {weights, initial, final, nullptr, nullptr}, LogDomain{final},
                Report{start, relabel});
}

}  // namespace zu::trellis

extern "C" {

ivec viterbi(mat metrics, imat trellis, mat weights, vec initial, vec final) {
  return zu::trellis::decode("viterbi", metrics, trellis, {weights, initial, final, nullptr, nullptr},
                             zu::trellis::ProbabilityDomain{final});
}

ivec logviterbi(mat metrics, imat trellis, mat weights, vec initial, vec final) {
  return zu::trellis::decode("logviterbi", metrics, trellis, {weights, initial, final, nullptr, nullptr},
                             zu::trellis::LogDomain{final});
}

ivec viterbi_side(mat metrics, imat trellis, mat weights, vec initial, ivec positions, mat side) {
  return zu::trellis::decode("viterbi_side", metrics, trellis, {weights, initial, nullptr, positions, side},
                             zu::trellis::SideInformation{positions, side});
}

}  // extern "C"
