// Distance properties of a convolutional code, found on its trellis: the
// catastrophic check, the free distance, the distance spectrum and the
// union bound built on it.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/work_block.hpp"
#include "zu/convcode_distance.h"
#include "zu/diagnostics.h"
#include "zu/mat_storage.h"

namespace {

using zu::Block;
using zu::block;

// The search visits at most this many branches.
constexpr std::int64_t kSpectrumBudget = std::int64_t(1) << 30;

// Every branch of the trellis, branch b = s * inputs + u for state s and
// input u: where it goes and its output weight. Gathered once, so that the
// searches read two small arrays instead of the code's label-indexed tables.
struct Branches {
  int states = 0, inputs = 0;
  Block<int> to;
  Block<unsigned char> weight;

  bool make(zu_convolutional_code_t *c) {
    states = c->nb_states;
    inputs = c->nb_inputs;
    const std::size_t count = std::size_t(states) * std::size_t(inputs);
    to = block<int>(count);
    weight = block<unsigned char>(count);
    if (!to || !weight) return false;
    for (int s = 0; s < states; s++)
      for (int u = 0; u < inputs; u++) {
        const std::size_t b = at(s, u);
        weight[b] = static_cast<unsigned char>(std::popcount(unsigned(c->output[u][s])));
        to[b] = zu_convolutional_code_trellis_next(c, s, u);
      }
    return true;
  }
  std::size_t at(int s, int u) const { return std::size_t(s) * std::size_t(inputs) + std::size_t(u); }
};

inline int input_weight(int u) { return std::popcount(unsigned(u)); }

// A branch of output weight 0 that is not the all-zero path's own.
inline bool silent(const Branches &br, int s, int u) { return br.weight[br.at(s, u)] == 0 && (s != 0 || u != 0); }

// The strongly connected components of the silent branches, in comp[]
// (Tarjan's algorithm with its recursion kept in arrays: a trellis may have
// more states than the call stack has room for frames). False when memory
// fails.
bool silent_components(const Branches &br, int *comp) {
  const int S = br.states, K = br.inputs;
  Block<int> index = block<int>(std::size_t(S)), low = block<int>(std::size_t(S)),
             stack = block<int>(std::size_t(S)), call_state = block<int>(std::size_t(S)),
             call_input = block<int>(std::size_t(S));
  if (!index || !low || !stack || !call_state || !call_input) return false;
  std::fill(index.get(), index.get() + S, -1);
  std::fill(comp, comp + S, -1);
  int visited = 0, stacked = 0, calls = 0, components = 0;
  auto enter = [&](int s) {
    index[s] = low[s] = visited++;
    stack[stacked++] = s;
    call_state[calls] = s;
    call_input[calls++] = 0;
  };
  for (int root = 0; root < S; root++) {
    if (index[root] >= 0) continue;
    enter(root);
    while (calls > 0) {
      const int s = call_state[calls - 1];
      if (call_input[calls - 1] < K) {
        const int u = call_input[calls - 1]++;
        if (!silent(br, s, u)) continue;
        const int t = br.to[br.at(s, u)];
        if (index[t] < 0) enter(t);
        else if (comp[t] < 0) low[s] = std::min(low[s], index[t]);  // t is on the stack
        continue;
      }
      calls--;
      if (low[s] == index[s]) {
        int t;
        do comp[t = stack[--stacked]] = components;
        while (t != s);
        components++;
      }
      if (calls > 0) low[call_state[calls - 1]] = std::min(low[call_state[calls - 1]], low[s]);
    }
  }
  return true;
}

// 1 catastrophic, 0 not, -1 after a warning naming `me`. An input of
// infinite weight with an output of finite weight ends in a path of silent
// branches that takes some branch of non-zero input infinitely often: that
// branch lies on a cycle, so its ends share a component. And such a cycle,
// repeated, is such an input.
int catastrophic(const char *me, zu_convolutional_code_t *c, const Branches &br) {
  Block<int> comp = block<int>(std::size_t(br.states));
  if (!comp || !silent_components(br, comp.get())) {
    zu_warning("%s: out of memory for the search over %d states", me, c->nb_states);
    return -1;
  }
  for (int s = 0; s < br.states; s++)
    for (int u = 1; u < br.inputs; u++)
      if (silent(br, s, u) && comp[br.to[br.at(s, u)]] == comp[s]) return 1;
  return 0;
}

// The states in an order in which every silent branch goes forward
// (Kahn's topological sort). Returns how many states it could order: fewer
// than all of them when the silent branches hold a cycle. -1 when memory
// fails.
int order_silent(const Branches &br, int *order) {
  const int S = br.states;
  Block<int> pending = block<int>(std::size_t(S));  // silent branches into each state not yet ordered
  if (!pending) return -1;
  std::fill(pending.get(), pending.get() + S, 0);
  for (int s = 0; s < S; s++)
    for (int u = 0; u < br.inputs; u++)
      if (silent(br, s, u)) pending[br.to[br.at(s, u)]]++;
  int placed = 0;
  for (int s = 0; s < S; s++)
    if (pending[s] == 0) order[placed++] = s;
  // order[] doubles as the queue: the states from `next` on are ordered but
  // their branches not yet followed.
  for (int next = 0; next < placed; next++) {
    const int s = order[next];
    for (int u = 0; u < br.inputs; u++)
      if (silent(br, s, u) && --pending[br.to[br.at(s, u)]] == 0) order[placed++] = br.to[br.at(s, u)];
  }
  return placed;
}

bool usable(const char *me, zu_convolutional_code_t *c, Branches &br) {
  if (!c) {
    zu_warning("%s: the code is NULL", me);
    return false;
  }
  if (!br.make(c)) {
    zu_warning("%s: out of memory for the branches of %d states", me, c->nb_states);
    return false;
  }
  return true;
}

bool refuse_catastrophic(const char *me, zu_convolutional_code_t *c, const Branches &br) {
  const int verdict = catastrophic(me, c, br);
  if (verdict == 1)
    zu_warning("%s: the code is catastrophic (a cycle of zero-weight branches with non-zero inputs: finitely many "
               "channel errors can cause infinitely many bit errors)", me);
  return verdict != 0;
}

// The least output weight of an error event: Dial's shortest-path search
// from state 0 with one bucket per weight modulo n + 1 (no branch weighs
// more than n). State 0 is the goal, never expanded again: an event ends at
// its first return. -1 when memory fails.
int least_event_weight(zu_convolutional_code_t *c, const Branches &br) {
  const int S = br.states, R = c->n + 1;
  constexpr int kUnseen = std::numeric_limits<int>::max();
  Block<int> dist = block<int>(std::size_t(S)), prev = block<int>(std::size_t(S)),
             next = block<int>(std::size_t(S)), head = block<int>(std::size_t(R));
  if (!dist || !prev || !next || !head) return -1;
  std::fill(dist.get(), dist.get() + S, kUnseen);
  std::fill(head.get(), head.get() + R, -1);
  // The buckets are doubly linked lists, so that a state whose distance
  // drops moves to its new bucket at once.
  auto unlink = [&](int s) {
    if (prev[s] >= 0) next[prev[s]] = next[s];
    else head[dist[s] % R] = next[s];
    if (next[s] >= 0) prev[next[s]] = prev[s];
  };
  auto push = [&](int s, int d) {
    if (dist[s] != kUnseen) unlink(s);
    dist[s] = d;
    prev[s] = -1;
    next[s] = head[d % R];
    if (next[s] >= 0) prev[next[s]] = s;
    head[d % R] = s;
  };
  int best = kUnseen, queued = 0;
  auto relax = [&](int from_weight, int s, int u) {
    const std::size_t b = br.at(s, u);
    const int d = from_weight + br.weight[b], to = br.to[b];
    if (to == 0) best = std::min(best, d);
    else if (d < dist[to]) {
      if (dist[to] == kUnseen) queued++;
      push(to, d);
    }
  };
  for (int u = 1; u < br.inputs; u++) relax(0, 0, u);
  for (int w = 0; queued > 0 && w < best; w++) {
    while (head[w % R] >= 0) {
      const int s = head[w % R];
      unlink(s);
      queued--;
      dist[s] = -1;  // settled: below any weight a relaxation can offer
      for (int u = 0; u < br.inputs; u++) relax(w, s, u);
    }
  }
  return best == kUnseen ? -1 : best;
}

// The paths that left state 0 and have not come back yet, at one state
// and one output weight: how many, and the sum of their input weights.
struct Paths {
  double count, bits;
};

// Adds the events of output weight d_free .. top to rows 1 and 2 of
// `spectrum`, in column d - d_free: a dynamic programme over the output
// weight. `levels` has R = n + 1 rows of one Paths per state, row w % R
// for weight w: a branch adds at most n, so only the weights w .. w + n
// are alive at once. `feeders` lists the states other than 0 with silent
// branches, which feed states of their own weight, in an order in which
// those branches go forward.
void count_events(const Branches &br, const int *feeders, int nb_feeders, int R, int d_free, std::int64_t top,
                  Paths *levels, mat spectrum) {
  const int S = br.states, K = br.inputs;
  std::fill(levels, levels + std::size_t(R) * std::size_t(S), Paths{0.0, 0.0});
  auto level = [&](std::int64_t w) { return levels + std::size_t(w % R) * std::size_t(S); };
  auto extend = [&](std::int64_t w, const Paths &p, std::size_t b, int u) {
    const std::int64_t d = w + br.weight[b];
    if (d > top) return;
    const Paths q{p.count, p.bits + p.count * input_weight(u)};
    if (br.to[b] == 0) {
      if (d >= d_free) {
        spectrum[1][d - d_free] += q.count;
        spectrum[2][d - d_free] += q.bits;
      }
      return;
    }
    Paths &to = level(d)[br.to[b]];
    to.count += q.count;
    to.bits += q.bits;
  };
  for (int u = 1; u < K; u++) extend(0, Paths{1.0, 0.0}, br.at(0, u), u);
  for (std::int64_t w = 0; w <= top; w++) {
    Paths *at = level(w);
    // The silent branches first, in topological order: each state's paths
    // of this weight are complete before they are passed on.
    for (int i = 0; i < nb_feeders; i++) {
      const int s = feeders[i];
      if (at[s].count == 0.0) continue;
      for (int u = 0; u < K; u++)
        if (br.weight[br.at(s, u)] == 0) extend(w, at[s], br.at(s, u), u);
    }
    // Then the heavier ones in the order of the states, whose targets lie
    // close together for a shift register.
    for (int s = 1; s < S; s++) {
      if (at[s].count == 0.0) continue;
      for (int u = 0; u < K; u++)
        if (br.weight[br.at(s, u)] != 0) extend(w, at[s], br.at(s, u), u);
    }
    std::fill(at, at + S, Paths{0.0, 0.0});
  }
}

}  // namespace

extern "C" {

int zu_convolutional_code_is_catastrophic(zu_convolutional_code_t *code) {
  const char *me = "zu_convolutional_code_is_catastrophic";
  Branches br;
  if (!usable(me, code, br)) return -1;
  return catastrophic(me, code, br);
}

int zu_convolutional_code_free_distance(zu_convolutional_code_t *code) {
  const char *me = "zu_convolutional_code_free_distance";
  Branches br;
  if (!usable(me, code, br) || refuse_catastrophic(me, code, br)) return -1;
  const int d = least_event_weight(code, br);
  if (d < 0) zu_warning("%s: out of memory for the search over %d states", me, code->nb_states);
  return d;
}

mat zu_convolutional_code_distance_spectrum(zu_convolutional_code_t *code, int terms) {
  const char *me = "zu_convolutional_code_distance_spectrum";
  if (terms < 1) {
    zu_warning("%s: %d terms asked, where at least 1 is needed", me, terms);
    return nullptr;
  }
  Branches br;
  if (!usable(me, code, br)) return nullptr;
  const int S = br.states, K = br.inputs, R = code->n + 1;
  Block<int> order = block<int>(std::size_t(S));
  if (!order) {
    zu_warning("%s: out of memory for the search over %d states", me, S);
    return nullptr;
  }
  if (refuse_catastrophic(me, code, br)) return nullptr;
  const int placed = order_silent(br, order.get());
  if (placed < 0) {
    zu_warning("%s: out of memory for the search over %d states", me, S);
    return nullptr;
  }
  if (placed < S) {
    // Only zero inputs on the cycle (the code is not catastrophic): states
    // that the outputs do not tell apart, between which an event can turn
    // for free.
    zu_warning("%s: the encoder has a cycle of zero-weight branches with zero inputs through states other than 0 "
               "(states its outputs do not tell apart): error events of unbounded length share their weights, so "
               "the counts are infinite", me);
    return nullptr;
  }
  const int d_free = least_event_weight(code, br);
  if (d_free < 0) {
    zu_warning("%s: out of memory for the search over %d states", me, S);
    return nullptr;
  }
  const std::int64_t top = std::int64_t(d_free) + terms - 1;  // the heaviest weight counted
  const std::int64_t visits = (top + 1) * S * K;
  if (visits > kSpectrumBudget) {
    zu_warning("%s: %d terms from d_free %d over %d states of %d inputs pass the budget of 2^30 branch visits "
               "((d_free + terms) x states x inputs)",
               me, terms, d_free, S, K);
    return nullptr;
  }
  Block<Paths> levels = block<Paths>(std::size_t(R) * std::size_t(S));
  mat spectrum = mat_new_zeros(3, terms);
  if (!levels || !spectrum) {
    mat_delete(spectrum);
    zu_warning("%s: out of memory for %d terms over %d states", me, terms, S);
    return nullptr;
  }
  // The states other than 0 with silent branches, kept in their order.
  int nb_feeders = 0;
  for (int i = 0; i < S; i++) {
    const int s = order[i];
    bool feeds = false;
    for (int u = 0; u < K; u++) feeds |= silent(br, s, u);
    if (s != 0 && feeds) order[nb_feeders++] = s;
  }
  count_events(br, order.get(), nb_feeders, R, d_free, top, levels.get(), spectrum);
  for (int j = 0; j < terms; j++) spectrum[0][j] = double(d_free + j);
  return spectrum;
}

double zu_convolutional_code_union_bound(zu_convolutional_code_t *code, mat spectrum, double ebn0_db) {
  const char *me = "zu_convolutional_code_union_bound";
  if (!code) {
    zu_warning("%s: the code is NULL", me);
    return std::nan("");
  }
  if (!spectrum || mat_height(spectrum) != 3) {
    zu_warning("%s: the spectrum must be a matrix of 3 rows (d, a_d, c_d)", me);
    return std::nan("");
  }
  const double rate = double(code->k) / code->n, ebn0 = std::pow(10.0, ebn0_db / 10.0);
  double sum = 0.0;
  // Q(sqrt(2 d R Eb/N0)) = erfc(sqrt(d R Eb/N0)) / 2.
  for (idx_t j = 0; j < mat_width(spectrum); j++)
    sum += spectrum[2][j] * 0.5 * std::erfc(std::sqrt(spectrum[0][j] * rate * ebn0));
  return sum / code->k;
}

}  // extern "C"
