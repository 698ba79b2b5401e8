// How a forward-backward decode runs: the branches listed once per call in
// the orders the sums are defined in, and the kernels chosen from them and
// from the machine.
//
// Every sum of the definition runs over the branches labels first, then
// states, each in increasing order. Restricted to one target state (the
// forward sums), one starting state (the backward sums) or one label (the
// a-posteriori sums), that order is kept here by listing, for each of them,
// its branches in that same order: every sum adds the same terms in the
// same sequence, so the results are bit for bit the definition's, while
// each state or label is written once per step and the states of a step
// can be handled side by side in vector registers.
#pragma once

#include "coding/trellis.hpp"
#include "core/cpu.hpp"

namespace zu::trellis::bcjr {

// Branches grouped by a key (a state or a label): those of key k are
// entries first[k] .. first[k+1]-1, in the defining order. `regular` is the
// common group size when every group has the same one (0 otherwise).
struct Groups {
  Block<idx_t> first;
  Block<int> state;     // the other state of the branch (from, or to)
  Block<int> label;
  Block<double> weight;
  idx_t regular = 0;
};

struct Plan {
  Shape sh;
  Groups into;    // per target state: the branches into it
  Groups out;     // per starting state: the branches out of it
  // Per label: where each of its branches sits among the products of a
  // step, which are laid out slot-major by starting state (slot q of state
  // s at q * S + s) when the out-degree is regular, else in `out` order.
  Block<idx_t> label_first;
  Block<int> product_at;
  // Slot-major copies of `into` and `out` for regular trellises.
  Block<int> into_from, into_label, out_to, out_label;
  Block<double> into_weight, out_weight;
  Block<long long> into_label64, out_label64;
  idx_t terms_length = 0;  // per-step label metrics, padded to 8
  bool wide = false;       // the AVX-512 kernels run
  // Shift registers (states a and a + S/2 reached from 2a and 2a + 1, and
  // S a multiple of 16): the predecessors and successors of eight states
  // come from two loads and a permutation, no gather. Four tables of S
  // labels and weights: the branch into state s' from its even and from its
  // odd predecessor, the branch out of s to s/2 (low) and to s/2 + S/2
  // (high); and per eight states the lanes whose odd (high) branch comes
  // first in the defining order. Products are then laid out low, high.
  bool shift = false;
  Block<long long> shift_label;
  Block<double> shift_weight;
  Block<unsigned char> odd_first, high_first;
};

bool make_plan(imat trellis, mat weights, const Shape &sh, cpu::Level level, Plan &plan);

// One step of each pass for the states first .. last-1; m: the step's
// label metrics (terms_length long).
// now[s'] = sum over the branches into s' of before[s] x (m[l] x w).
void forward_scalar(const Plan &, const double *m, const double *before, double *now, idx_t first, idx_t last);
// earlier[s] = sum over the branches out of s of later[s'] x (m[l] x w);
// the product before[s] x later[s'] x (m[l] x w) of each of those branches
// goes to its place among the products, unless products is null.
void backward_scalar(const Plan &, const double *m, const double *before, const double *later, double *earlier,
                     double *products, idx_t first, idx_t last);
#if ZU_X86_KERNELS
// p[s] /= sum for every state.
void divide_avx512(double *p, idx_t S, double sum);
void forward_avx512(const Plan &, const double *m, const double *before, double *now);
void forward_shift_avx512(const Plan &, const double *m, const double *before, double *now);
void backward_shift_avx512(const Plan &, const double *m, const double *before, const double *later,
                           double *earlier, double *products);
void backward_avx512(const Plan &, const double *m, const double *before, const double *later, double *earlier,
                     double *products);
#endif

}  // namespace zu::trellis::bcjr
