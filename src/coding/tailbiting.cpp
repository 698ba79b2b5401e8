// Tail-biting codes: the encoder that starts in the state its frame's last
// inputs leave, and the decoders of the best path that starts and ends in
// one state, by a bounded search over start states or by wrap-around
// passes.
//
// Both begin with the library's Viterbi decoder open at both ends, whose
// best path, when it is tail-biting, is the answer. Otherwise they run open
// passes of the recursion that carry, for every state, the start state of
// its survivor (the survivor into s is tail-biting when that origin is s),
// and decode the chosen paths with logviterbi from s to s (initial and final
// metrics 0 at s, -infinity elsewhere). Path metrics are summed along the
// path in the order logviterbi sums them, so that the bounds of the open
// pass and the metrics of the decoded paths compare exactly.
#include "zu/tailbiting.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "coding/convcode.hpp"
#include "coding/trellis.hpp"
#include "core/storage.hpp"
#include "zu/diagnostics.h"

namespace zu::tailbiting {
namespace {

constexpr double kImpossible = -std::numeric_limits<double>::infinity();

// The symbols of a step: the bit encoder's reading of k bits.
int symbol_at(const byte *bits, idx_t t, int k) {
  int u = 0;
  for (int i = 0; i < k; i++) u = (u << 1) | (bits[std::int64_t(t) * k + i] != 0);
  return u;
}

bool feedforward(const char *me, zu_convolutional_code_t *c) {
  if (!c) {
    zu_warning("%s: no code", me);
    return false;
  }
  if (c->feedback != 0) {
    zu_warning("%s: the code has feedback %d: tail-biting encoding is offered for feedforward codes only", me,
               c->feedback);
    return false;
  }
  return true;
}

// The state the frame leaves when run from state 0 often enough that every
// register has been filled by it: after max(m_i) steps a feedforward
// encoder's state depends on its last inputs only, and after a whole number
// of frames those are the frame's own last inputs.
int start_state(zu_convolutional_code_t *c, const byte *bits, idx_t T) {
  if (T == 0) return 0;
  int longest = 0;
  for (int i = 0; i < c->k; i++) longest = std::max(longest, zu::convcode::line_memory(c->generators, i, 0, c->n));
  const idx_t rounds = std::max<idx_t>(1, (longest + T - 1) / T);
  int state = 0;
  for (idx_t r = 0; r < rounds; r++)
    for (idx_t t = 0; t < T; t++) state = zu_convolutional_code_trellis_next(c, state, symbol_at(bits, t, c->k));
  return state;
}

// The code's branches, from state s on input u: branch b = s U + u goes
// to next[b] with label label[b] and weight weight[b]; into[first[s] ..
// first[s + 1]) lists the branches into state s, from the lowest state.
struct Branches {
  idx_t S, U, L;
  std::vector<int> next, label, from, into, first;
  std::vector<double> weight;
  explicit Branches(zu_convolutional_code_t *c) : S(c->nb_states), U(c->nb_inputs), L(c->nb_outputs) {
    const std::size_t B = std::size_t(S) * std::size_t(U);
    next.resize(B);
    label.resize(B);
    from.resize(B);
    weight.resize(B);
    first.assign(std::size_t(S) + 1, 0);
    for (idx_t s = 0; s < S; s++)
      for (idx_t u = 0; u < U; u++) {
        const std::size_t b = std::size_t(s * U + u);
        next[b] = zu_convolutional_code_trellis_next(c, s, u);
        label[b] = c->output[u][s];
        from[b] = int(s);
        weight[b] = c->branch_weights[label[b]][s];
        first[std::size_t(next[b]) + 1]++;
      }
    for (std::size_t s = 0; s < std::size_t(S); s++) first[s + 1] += first[s];
    into.resize(B);
    std::vector<int> fill(first.begin(), first.end() - 1);
    for (std::size_t b = 0; b < B; b++) into[std::size_t(fill[std::size_t(next[b])]++)] = int(b);
  }
};

// One open pass from the state metrics `delta`: on return delta holds the
// final metrics and origin[s] the start state of the survivor into s. A
// candidate is delta[from] + (weight + metric), as logviterbi adds it, and
// replaces the survivor only when strictly better (the selects compile to
// conditional moves: which branch wins is as good as random).
void open_pass(const Branches &br, mat metrics, idx_t T, std::vector<double> &delta, std::vector<int> &origin) {
  const std::size_t S = std::size_t(br.S), U = std::size_t(br.U);
  std::vector<double> next(S), column(std::size_t(br.L)), branch(S * U);
  std::vector<int> next_origin(S);
  std::iota(origin.begin(), origin.end(), 0);
  for (idx_t t = 0; t < T; t++) {
    for (idx_t l = 0; l < br.L; l++) column[std::size_t(l)] = metrics[l][t];
    for (std::size_t b = 0; b < S * U; b++)
      branch[b] = delta[std::size_t(br.from[b])] + (br.weight[b] + column[std::size_t(br.label[b])]);
    for (std::size_t s = 0; s < S; s++) {
      double best = kImpossible;
      int start = 0;
      for (int i = br.first[s]; i < br.first[s + 1]; i++) {
        const std::size_t b = std::size_t(br.into[std::size_t(i)]);
        const bool better = branch[b] > best;
        best = better ? branch[b] : best;
        start = better ? origin[std::size_t(br.from[b])] : start;
      }
      next[s] = best;
      next_origin[s] = start;
    }
    delta.swap(next);
    origin.swap(next_origin);
  }
}

// The best path from s back to s: its symbols (NULL when memory runs out),
// with its metric, -infinity when there is none.
struct Path {
  ivec symbols = nullptr;
  double metric = kImpossible;
};

// The labels of a path from `start` turned into its inputs in place; its
// metric summed as logviterbi sums it; the state it ends in.
int to_inputs(zu_convolutional_code_t *c, mat metrics, int start, Path &p) {
  double m = 0.0;
  int state = start;
  for (idx_t t = 0; t < zu::length(p.symbols); t++) {
    const int l = p.symbols[t];
    m = m + (c->branch_weights[l][state] + metrics[l][t]);
    p.symbols[t] = c->input[l][state];
    state = c->next_state[l][state];
  }
  p.metric = m;
  return state;
}

Path decode_from(zu_convolutional_code_t *c, mat metrics, int s, vec ends) {
  ends[s] = 0.0;
  int start = NULL_INDEX;
  Path p;
  p.symbols = zu::trellis::logviterbi_path(metrics, c->next_state, c->branch_weights, ends, ends, nullptr, &start);
  ends[s] = kImpossible;
  if (p.symbols && start == s) to_inputs(c, metrics, s, p);
  return p;
}

// The best path of all, open at both ends, when it starts where it ends:
// then no tail-biting path is better. Otherwise a path without symbols.
Path best_if_tailbiting(zu_convolutional_code_t *c, mat metrics, vec open) {
  int start = NULL_INDEX;
  Path p;
  p.symbols = zu::trellis::logviterbi_path(metrics, c->next_state, c->branch_weights, open, open, nullptr, &start);
  if (p.symbols && start != NULL_INDEX && to_inputs(c, metrics, start, p) == start) return p;
  vec_free(p.symbols);
  return Path{};
}

// Every state from the highest bound down; a state whose survivor is
// tail-biting has its bound as its metric and needs no decode until it wins.
Path exact(zu_convolutional_code_t *c, const Branches &br, mat metrics, idx_t T, vec ends) {
  const idx_t S = br.S;
  std::vector<double> bound(std::size_t(S), 0.0);
  std::vector<int> origin(static_cast<std::size_t>(S));
  open_pass(br, metrics, T, bound, origin);
  std::vector<int> order(static_cast<std::size_t>(S));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&bound](int a, int b) { return bound[std::size_t(a)] > bound[std::size_t(b)]; });
  Path best;
  int best_state = -1;
  for (int s : order) {
    const double ub = bound[std::size_t(s)];
    if (ub == kImpossible || (best_state >= 0 && ub <= best.metric)) break;
    if (origin[std::size_t(s)] == s) {
      if (ub > best.metric) {
        vec_free(best.symbols);
        best = Path{nullptr, ub};
        best_state = s;
      }
      continue;
    }
    Path p = decode_from(c, metrics, s, ends);
    if (!p.symbols) {
      vec_free(best.symbols);
      return Path{};
    }
    if (p.metric > best.metric) {
      vec_free(best.symbols);
      best = p;
      best_state = s;
    } else {
      vec_free(p.symbols);
    }
  }
  if (best_state >= 0 && !best.symbols) best = decode_from(c, metrics, best_state, ends);
  return best;
}

// Wrap-around passes choose a start state; the path is decoded from it.
Path wrap_around(zu_convolutional_code_t *c, const Branches &br, mat metrics, idx_t T, int passes, vec ends) {
  const idx_t S = br.S;
  std::vector<double> delta(std::size_t(S), 0.0), start(static_cast<std::size_t>(S));
  std::vector<int> origin(static_cast<std::size_t>(S));
  int chosen = -1, best_end = 0;
  double chosen_gain = kImpossible;
  for (int pass = 0; pass < passes; pass++) {
    start = delta;
    open_pass(br, metrics, T, delta, origin);
    best_end = int(std::max_element(delta.begin(), delta.end()) - delta.begin());
    if (delta[std::size_t(best_end)] == kImpossible) break;
    if (origin[std::size_t(best_end)] == best_end) {
      chosen = best_end;
      break;
    }
    // The best tail-biting survivor so far, by what its own steps add.
    for (idx_t s = 0; s < S; s++)
      if (origin[std::size_t(s)] == s && delta[std::size_t(s)] != kImpossible &&
          delta[std::size_t(s)] - start[std::size_t(s)] > chosen_gain) {
        chosen_gain = delta[std::size_t(s)] - start[std::size_t(s)];
        chosen = int(s);
      }
    // The next pass starts from these metrics, shifted to keep them near 0.
    const double top = delta[std::size_t(best_end)];
    for (double &d : delta) d -= top;
  }
  if (chosen < 0) chosen = best_end;
  Path p = decode_from(c, metrics, chosen, ends);
  // A frame shorter than the memory may have no tail-biting path through
  // the chosen state: the exact search then finds one if there is any.
  if (p.symbols && p.metric == kImpossible) {
    vec_free(p.symbols);
    p = exact(c, br, metrics, T, ends);
  }
  return p;
}

// The decoded symbols (a frame with no tail-biting path gives NULL_INDEX
// symbols and -infinity), after the decoders' checks.
ivec decode(const char *me, zu_convolutional_code_t *c, mat metrics, zu_tailbiting_search_t search, int passes,
            double *metric) {
  if (metric) *metric = kImpossible;
  if (!c || !metrics) {
    zu_warning("%s: the code and the metrics must be given", me);
    return nullptr;
  }
  const trellis::Shape sh = trellis::shape_of(metrics, c->next_state);
  const trellis::Inputs tables{c->branch_weights, c->start_metrics, c->end_metrics, nullptr, nullptr};
  if (!trellis::usable(me, metrics, c->next_state, tables, sh)) return convcode::unknown_symbols(sh.T);
  if (search != ZU_TAILBITING_EXACT && search != ZU_TAILBITING_WRAP) {
    zu_warning("%s: %d is not a search (ZU_TAILBITING_EXACT or ZU_TAILBITING_WRAP)", me, int(search));
    return convcode::unknown_symbols(sh.T);
  }
  if (search == ZU_TAILBITING_WRAP && passes < 1) {
    zu_warning("%s: %d wrap-around passes, where at least 1 is needed", me, passes);
    return convcode::unknown_symbols(sh.T);
  }
  if (sh.T == 0) {
    if (metric) *metric = 0.0;
    return alloc<int>(0);
  }
  vec ends = vec_new_set(kImpossible, sh.S), open = vec_new_zeros(sh.S);
  if (!ends || !open) {
    vec_free(ends);
    vec_free(open);
    return nullptr;
  }
  // Both searches begin with the best open path, which is the answer when
  // it is tail-biting (the first wrap-around pass is that same path).
  Path p = best_if_tailbiting(c, metrics, open);
  if (!p.symbols) {
    const Branches br(c);
    p = search == ZU_TAILBITING_EXACT ? exact(c, br, metrics, sh.T, ends)
                                      : wrap_around(c, br, metrics, sh.T, passes, ends);
  }
  vec_free(ends);
  vec_free(open);
  if (p.symbols && p.metric == kImpossible) {
    vec_free(p.symbols);
    p.symbols = nullptr;
  }
  if (!p.symbols) {
    if (p.metric == kImpossible) zu_warning("%s: every tail-biting path through the trellis has likelihood 0", me);
    return convcode::unknown_symbols(sh.T);
  }
  if (metric) *metric = p.metric;
  return p.symbols;
}

}  // namespace
}  // namespace zu::tailbiting

extern "C" {

int zu_tailbiting_state(zu_convolutional_code_t *code, bvec bits) {
  const char *me = "zu_tailbiting_state";
  if (!zu::tailbiting::feedforward(me, code)) return -1;
  if (!bits) {
    zu_warning("%s: no bits", me);
    return -1;
  }
  return zu::tailbiting::start_state(code, bits, bvec_length(bits) / code->k);
}

bvec zu_tailbiting_encode(zu_convolutional_code_t *code, bvec bits) {
  const char *me = "zu_tailbiting_encode";
  if (!zu::tailbiting::feedforward(me, code)) return nullptr;
  if (!bits) {
    zu_warning("%s: no bits", me);
    return nullptr;
  }
  const int state = zu::tailbiting::start_state(code, bits, bvec_length(bits) / code->k);
  return zu::convcode::encode_from(me, code, bits, state);
}

ivec zu_tailbiting_decode_symbolic(zu_convolutional_code_t *code, mat metrics, zu_tailbiting_search_t search,
                                   int passes, double *metric) {
  return zu::tailbiting::decode("zu_tailbiting_decode_symbolic", code, metrics, search, passes, metric);
}

bvec zu_tailbiting_decode(zu_convolutional_code_t *code, mat metrics, zu_tailbiting_search_t search, int passes,
                          double *metric) {
  const char *me = "zu_tailbiting_decode";
  if (code && metrics && std::int64_t(mat_width(metrics)) * code->k > INT32_MAX) {
    zu_warning("%s: %d steps of %d bits do not fit in one vector", me, int(mat_width(metrics)), code->k);
    return nullptr;
  }
  ivec symbols = zu::tailbiting::decode(me, code, metrics, search, passes, metric);
  if (!symbols) return nullptr;
  const int k = code->k;
  const idx_t T = zu::length(symbols);
  bvec bits = zu::alloc<byte>(T * k);
  if (bits) zu::convcode::to_bits(symbols, T, k, bits);
  zu::vec_free(symbols);
  return bits;
}

}  // extern "C"
