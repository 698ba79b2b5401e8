// The trellis of a soft-in soft-out decode in the form its kernels walk,
// and the choice of the kernel: the only place where the code and the
// machine decide how a step runs.
#include <algorithm>
#include <cstdint>

#include "coding/siso.hpp"

namespace zu::siso {
namespace {

thread_local const char *latest = "none";

// The bits of the branch from s with input u (see Plan): bit j of the word
// is bit j of the step.
std::uint64_t branch_bits(zu_convolutional_code_t *code, int s, int u) {
  const int k = code->k, n = code->n, c = zu_convolutional_code_trellis_label(code, s, u);
  std::uint64_t word = 0;
  for (int j = 0; j < k; j++) word |= std::uint64_t((u >> (k - 1 - j)) & 1) << j;
  for (int j = 0; j < n; j++) word |= std::uint64_t((c >> (n - 1 - j)) & 1) << (k + j);
  return word;
}

void set_bits(Plan &p, bool into, index q, index s, std::uint64_t word) {
  long long *masks = (into ? p.into_bit : p.out_bit).get();
  for (int j = 0; j < p.bits; j++) masks[(j * p.U + q) * p.S + s] = (word >> j) & 1 ? -1 : 0;
  (into ? p.into_word : p.out_word)[q * p.S + s] = (long long)word;
}

// One input bit, and the successors of every s are s/2 and s/2 + S/2.
bool is_shift_register(zu_convolutional_code_t *code) {
  const int S = code->nb_states, h = S / 2;
  if (code->k != 1 || S < 2) return false;
  for (int s = 0; s < S; s++) {
    const int a = zu_convolutional_code_trellis_next(code, s, 0), b = zu_convolutional_code_trellis_next(code, s, 1);
    if (std::min(a, b) != s / 2 || std::max(a, b) != s / 2 + h) return false;
  }
  return true;
}

}  // namespace

bool make_plan(zu_convolutional_code_t *code, Plan &p) {
  p.k = code->k;
  p.n = code->n;
  p.bits = p.k + p.n;
  p.S = code->nb_states;
  p.U = code->nb_inputs;
  const index S = p.S, U = p.U;
  const std::size_t slots = std::size_t(U) * std::size_t(S);
  p.from = block<int>(slots);
  p.to = block<int>(slots);
  p.into_bit = block<long long>(slots * std::size_t(p.bits));
  p.out_bit = block<long long>(slots * std::size_t(p.bits));
  p.into_word = block<long long>(slots);
  p.out_word = block<long long>(slots);
  if (!p.from || !p.to || !p.into_bit || !p.out_bit || !p.into_word || !p.out_word) return false;
  auto next = [&](index s, index u) { return index(zu_convolutional_code_trellis_next(code, int(s), int(u))); };
  p.shift = is_shift_register(code);
  if (p.shift) {
    const index h = S / 2;
    for (index s = 0; s < S; s++)
      for (index u = 0; u < 2; u++) {
        const index to = next(s, u), q = to >= h;
        p.to[q * S + s] = int(to);
        set_bits(p, false, q, s, branch_bits(code, int(s), int(u)));
        // Into `to` from 2a (slot 0) or 2a + 1 (slot 1).
        p.from[(s % 2) * S + to] = int(s);
        set_bits(p, true, s % 2, to, branch_bits(code, int(s), int(u)));
      }
    return true;
  }
  Block<index> filled = block<index>(std::size_t(S));
  if (!filled) return false;
  std::fill(filled.get(), filled.get() + S, 0);
  for (index s = 0; s < S; s++)
    for (index u = 0; u < U; u++) {
      const index to = next(s, u), q = filled[to]++;
      p.to[u * S + s] = int(to);
      set_bits(p, false, u, s, branch_bits(code, int(s), int(u)));
      if (q >= U) return false;
      p.from[q * S + to] = int(s);
      set_bits(p, true, q, to, branch_bits(code, int(s), int(u)));
    }
  return std::all_of(filled.get(), filled.get() + S, [&](index f) { return f == U; });
}

const Kernel &kernel_at(cpu::Level level) {
  switch (level) {
    case cpu::Level::avx512: return avx512_kernel;
    case cpu::Level::avx2: return avx2_kernel;
    case cpu::Level::sse2: return sse2_kernel;
    case cpu::Level::scalar: break;
  }
  return scalar_kernel;
}

const Kernel &kernel(index S) {
  cpu::Level level = cpu::level();
  while (level > cpu::Level::scalar && kernel_at(level).width > S) level = cpu::Level(int(level) - 1);
  const Kernel &k = kernel_at(level);
  latest = k.name;
  return k;
}

const char *last_kernel() { return latest; }

}  // namespace zu::siso
