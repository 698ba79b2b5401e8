// How a soft-in soft-out decode runs: the trellis of the code in the form
// the kernels walk it, the buffers of one call, and the kernels of every
// vector width. The kernels are written once in siso_kernels.hpp and
// compiled for each instruction set in a file of its own (siso_<set>.cpp);
// kernel() picks the widest one the machine and the trellis allow, and
// every width gives the same bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/cpu.hpp"
#include "core/work_block.hpp"
#include "zu/convcode.h"

namespace zu::siso {

using index = std::ptrdiff_t;

// The bits of a step, numbered j = 0 .. k+n-1: its k input bits, then its n
// coded bits, each in the order of the code's bit encoder.
//
// Every state has U = 2^k branches in and U out (a code's registers are
// shift registers: the oldest bit of each line drops out whatever it was,
// and the input bit is the one that makes the new newest bit), each held in
// a slot: slot q of state s at position q * S + s. from[q * S + s'] is the
// state the branch in slot q into s' leaves, to[q * S + s] the state the
// branch in slot q out of s enters, and the bits of those branches are
// into_bit[j * U * S + q * S + s'] and out_bit[j * U * S + q * S + s]: all
// ones where bit j of the branch is 1, zero where it is 0, so that a vector
// load gives a mask for a run of states.
//
// Shift registers with one input bit (`shift`): the branches into a and
// a + S/2 (a < S/2) leave 2a (slot 0) and 2a + 1 (slot 1), and those out of
// s enter s/2 (slot 0) and s/2 + S/2 (slot 1), so that the kernels find the
// metrics of a run of states by shuffling two vector loads instead of
// gathering them. Otherwise the branches out of s are in input order
// (slot u) and those into s' in the order of the states they leave and
// then of their inputs.
//
// into_word[q * S + s'] and out_word[q * S + s] hold the same bits as one
// number (bit j of the word is bit j of the step): with at most three bits
// a step's branch metrics are a table of eight, and a branch's word its
// index in the table.
struct Plan {
  int k = 0, n = 0, bits = 0;
  index S = 0, U = 0;
  bool shift = false;
  Block<int> from, to;
  Block<long long> into_bit, out_bit, into_word, out_word;
};

// Builds the plan of a code; false when memory runs out, or for a trellis
// that is not regular (which a code's never is, see above).
bool make_plan(zu_convolutional_code_t *code, Plan &plan);

// One decode. The channel holds n LLRs per step, the a-priori knowledge k
// per step or nothing. The LLRs asked for (outputs: ZU_SISO_INFORMATION,
// ZU_SISO_CODED) go to posterior (k per step) and coded_posterior (n per
// step). Work space, of work_doubles(plan, T) doubles: the forward metrics
// of the first half of the frame, the backward ones of the second half
// (T + 2 rows of S, or for log-MAP of S mantissas and S exponents), four
// rows the passes roll through, for each pass the values of the U x S
// branches of a step (twice that room, for log-MAP's exact pass), 24
// doubles a step for its tables, and a byte a step.
struct Frame {
  const double *channel = nullptr, *apriori = nullptr;
  index T = 0;
  bool terminated = false;
  int outputs = 0;
  double *posterior = nullptr, *coded_posterior = nullptr;
  double *work = nullptr;
};

inline std::size_t work_doubles(const Plan &p, index T) {
  return (2 * (std::size_t(T) + 6) + 4 * std::size_t(p.U)) * std::size_t(p.S) + 24 * std::size_t(T) + std::size_t(T) / 8 + 8;
}

// Work space for frames of up to T steps, made once and reused by every
// decode of them: work_doubles(plan, T) doubles whose rows start on 64-byte
// boundaries (a vector load that straddles two cache lines cannot take its
// data from the store that just wrote it). make() is false when memory
// runs out.
struct Work {
  Block<double> block;
  double *at = nullptr;
  bool make(const Plan &p, index T) {
    block = zu::block<double>(work_doubles(p, T) + 8);
    at = block ? reinterpret_cast<double *>((reinterpret_cast<std::uintptr_t>(block.get()) + 63) & ~std::uintptr_t(63))
               : nullptr;
    return at;
  }
};

using DecodeFn = void(const Plan &, const Frame &);

// The decoders of one vector width W: plain doubles (scalar), 2 (SSE2,
// every x86-64), 4 (AVX2) or 8 (AVX-512F). They run states W at a time,
// so a trellis of S states uses a width of at most S.
struct Kernel {
  const char *name;
  int width;
  DecodeFn *log_map;
  DecodeFn *max_log;
};

extern const Kernel scalar_kernel, sse2_kernel, avx2_kernel, avx512_kernel;

// The kernel of a level, whether or not the processor has it.
const Kernel &kernel_at(cpu::Level level);

// The one dispatch point: the widest kernel cpu::level() allows whose
// width the S states fill; recorded for last_kernel().
const Kernel &kernel(index S);

// The name of the kernel the latest kernel() call on this thread chose
// ("none" before any).
const char *last_kernel();

}  // namespace zu::siso
