// How a Viterbi decode runs its steps: the tables made once per call from
// the trellis, and the one kernel chosen from them and from the machine.
//
// The recursion is defined by pushing every branch (s, l) into its target
// state, states in increasing order and labels within them, keeping a
// candidate only when it is strictly better. The kernels instead let each
// state pull its incoming branches, listed in that same order: the
// candidates into a state are compared in the same sequence with the same
// sums, so every metric and every decision is bit for bit the same, while
// each state's metric is written once per step and the back-pointer
// becomes the rank of the winner among the state's incoming branches.
//
// Every kernel has one signature: it runs a run of consecutive steps, from
// the label terms of each step, the metrics before the first and the
// tables, and leaves the metrics after the last and the ranks of every
// state at every step. What the terms hold depends on the plan:
//   per label:  every branch of a label has the same weight, and term[l] is
//               that weight combined with the label's metric (w + m in the
//               log domain, log(w x m) in the probability domain), the very
//               sum the recursion makes per branch; a candidate is
//               delta[from] + term[label];
//   per branch: term[l] is the label's metric and a candidate is
//               delta[from] + (weight + term[label]) (log domain), or the
//               domain's own combination (general kernel).
#pragma once

#include <cstdint>

#include "coding/trellis.hpp"
#include "core/cpu.hpp"

namespace zu::trellis {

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

struct Plan;
using Rank = std::uint8_t;
// Runs n steps: the terms of step i at terms + i * terms_length, its ranks
// at rank + i * rank_stride; delta holds the metrics before the first step and
// receives those after the last; spare is S doubles of room.
using Steps = void (*)(const Plan &, const double *terms, idx_t n, double *delta, double *spare, Rank *rank);

// The kernels. `regular` kernels need a fixed in-degree (slot-major
// tables); `butterflies` need in-degree 2 with states a and a + S/2 sharing
// their two predecessors; `shift register` butterflies have them at 2a and
// 2a + 1 (every code with one input bit per step).
enum class Kernel {
  general,                 // any trellis, any domain, one state at a time
  regular_sse2,            // two states per pair of doubles, gathered
  two_sse2,                // in-degree 2, per-label terms
  butterflies_sse2,        // one butterfly per pair of doubles
  regular_avx2,            // four states per vector, gathered
  shift_register_avx2,     // four butterflies per vector, no gathers of metrics
  regular_avx512,          // eight states per vector, gathered
  shift_register_avx512,   // eight butterflies per vector
};
const char *name(Kernel k);

struct Plan {
  Shape sh;
  Incoming in;
  bool per_label = false;   // terms per label (see above)
  Block<double> label_weight;
  // Slot-major tables of a regular trellis: slot p of state s' at p * S + s'.
  Block<int> from, label;
  Block<long long> label64;  // the labels again, as 64-bit lanes
  Block<int> label_pair;     // 2l, 2l + 1 per slot: a double as two floats
  Block<double> weight;
  // Butterflies: label pair indices l * L + l' of slot 0 and 1 of state a
  // and a + S/2, and the table of label term pairs filled per step.
  Block<int> pair0, pair1;
  Block<double> pair_terms;
  idx_t terms_length = 0;    // terms are padded to this length with zeros
  // The shift-register kernels store the rank of state s (0 or 1) as bit
  // s % 8 of byte s / 8: S / 8 bytes per step. The others store a byte per
  // state.
  bool bit_ranks = false;
  idx_t rank_stride = 0;
  Kernel kernel = Kernel::general;
  Steps steps = nullptr;     // null: the general kernel of the caller's domain
};

// Builds the plan of a decode at the given level: the incoming branches,
// then for byte ranks (in-degree up to 256) the tables and the widest kernel
// that fits the trellis. Per-label terms serve every domain; per-branch
// terms are vectorised in the log domain only (`log_domain`), the others
// taking the general kernel. False when memory runs out.
bool make_plan(imat trellis, mat weights, const Shape &sh, bool log_domain, cpu::Level level, Plan &plan);

// The name of the kernel the latest decode on this thread used.
const char *last_kernel();
void set_last_kernel(Kernel k);

// The kernels of each instruction set (the scalar ones in viterbi_scalar.hpp).
#if ZU_X86_KERNELS
void regular_sse2_per_label(const Plan &, const double *, idx_t, double *, double *, Rank *);
void regular_sse2_per_branch(const Plan &, const double *, idx_t, double *, double *, Rank *);
void two_sse2(const Plan &, const double *, idx_t, double *, double *, Rank *);
void butterflies_sse2(const Plan &, const double *, idx_t, double *, double *, Rank *);
void regular_avx2_per_label(const Plan &, const double *, idx_t, double *, double *, Rank *);
void regular_avx2_per_branch(const Plan &, const double *, idx_t, double *, double *, Rank *);
void shift_register_avx2(const Plan &, const double *, idx_t, double *, double *, Rank *);
void regular_avx512_per_label(const Plan &, const double *, idx_t, double *, double *, Rank *);
void regular_avx512_per_branch(const Plan &, const double *, idx_t, double *, double *, Rank *);
void shift_register_avx512(const Plan &, const double *, idx_t, double *, double *, Rank *);
#endif

}  // namespace zu::trellis
