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

struct Plan;

// The kernels of one vector width, each on every state of a step (see the
// scalar ones below); the shift ones only for plans with `shift`.
struct Kernel {
  const char *name;
  int width;  // doubles per vector register (1: scalar)
  // p[s] /= sum for every state.
  void (*divide)(double *p, idx_t S, double sum);
  void (*forward)(const Plan &, const double *m, const double *before, double *now);
  void (*backward)(const Plan &, const double *m, const double *before, const double *later, double *earlier,
                   double *products);
  void (*forward_shift)(const Plan &, const double *m, const double *before, double *now);
  void (*backward_shift)(const Plan &, const double *m, const double *before, const double *later,
                         double *earlier, double *products);
};

// The kernels of a level, whether or not the processor has it.
const Kernel &kernel_at(cpu::Level level);

// The kernels of each instruction set, one file each (bcjr_<set>.cpp, the
// vector ones from bcjr_kernels.hpp).
extern const Kernel scalar_kernel;
#if ZU_X86_KERNELS
extern const Kernel sse2_kernel, avx2_kernel, avx512_kernel;
#endif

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
  Block<int> into_from, out_to;
  Block<long long> into_label, out_label;
  Block<double> into_weight, out_weight;
  idx_t terms_length = 0;  // per-step label metrics, padded to 8
  // The kernels of the call: a vector one where the trellis is regular,
  // else the scalar one.
  const Kernel *kernel = nullptr;
  // Shift registers (states a and a + S/2 reached from 2a and 2a + 1, and
  // S a multiple of 16): the predecessors and successors of a vector of
  // states come from two loads and a permutation, no gather. Four tables of
  // S labels and weights: the branch into state s' from its even and from
  // its odd predecessor, the branch out of s to s/2 (low) and to s/2 + S/2
  // (high); and two of S lane masks: all ones for the states whose odd
  // (high) branch comes first in the defining order. Products are then laid
  // out low, high.
  bool shift = false;
  Block<long long> shift_label;
  Block<double> shift_weight;
  Block<long long> shift_first;
};

// The plan of a call at `level`: its kernels are the level's where the
// trellis is regular and has at least a vector of states.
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

}  // namespace zu::trellis::bcjr
