// The tables of a Viterbi decode and the choice of its kernel: the only
// place where the shape of the trellis and the machine decide how a step
// runs.
#include "coding/viterbi_plan.hpp"

#include <algorithm>
#include <cstring>

namespace zu::trellis {
namespace {

thread_local Kernel latest = Kernel::general;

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

bool slot_major(Plan &p) {
  const idx_t S = p.sh.S, d = p.in.regular;
  const std::size_t n = std::size_t(S) * std::size_t(d);
  p.from = block<int>(n);
  p.label = block<int>(n);
  p.label64 = block<long long>(n);
  p.label_pair = block<int>(2 * n);
  p.weight = block<double>(n);
  if (!p.from || !p.label || !p.label64 || !p.label_pair || !p.weight) return false;
  for (idx_t to = 0; to < S; to++)
    for (idx_t q = 0; q < d; q++) {
      const Branch &b = p.in.branch[std::size_t(to) * std::size_t(d) + std::size_t(q)];
      const std::size_t at = std::size_t(q) * std::size_t(S) + std::size_t(to);
      p.from[at] = b.from;
      p.label[at] = b.label;
      p.label64[at] = b.label;
      p.label_pair[2 * at] = 2 * b.label;
      p.label_pair[2 * at + 1] = 2 * b.label + 1;
      p.weight[at] = b.weight;
    }
  return true;
}

// When states a and a + S/2 have the same two predecessors and every label
// pair fits a table no longer than S pairs, the butterfly tables; false
// only when memory runs out.
bool butterflies(Plan &p) {
  const idx_t S = p.sh.S, L = p.sh.L;
  if (p.in.regular != 2 || S < 2 || S % 2 != 0 || std::size_t(L) * std::size_t(L) > std::size_t(S)) return true;
  const idx_t h = S / 2;
  const int *f0 = p.from.get(), *f1 = f0 + S, *l0 = p.label.get(), *l1 = l0 + S;
  for (idx_t a = 0; a < h; a++)
    if (f0[a] != f0[a + h] || f1[a] != f1[a + h]) return true;
  p.pair0 = block<int>(std::size_t(h));
  p.pair1 = block<int>(std::size_t(h));
  p.pair_terms = block<double>(2 * std::size_t(L) * std::size_t(L));
  if (!p.pair0 || !p.pair1 || !p.pair_terms) return false;
  for (idx_t a = 0; a < h; a++) {
    p.pair0[a] = l0[a] * L + l0[a + h];
    p.pair1[a] = l1[a] * L + l1[a + h];
  }
  return true;
}

// Butterflies whose predecessors are 2a and 2a + 1: the metrics of the
// previous step split into their even and odd states, with no gather.
bool shift_register(const Plan &p) {
  if (!p.pair0) return false;
  const idx_t h = p.sh.S / 2;
  const int *f0 = p.from.get(), *f1 = f0 + p.sh.S;
  for (idx_t a = 0; a < h; a++)
    if (f0[a] != 2 * a || f1[a] != 2 * a + 1) return false;
  return true;
}

// The widest kernel for the plan's tables at `level`.
Kernel choose(const Plan &p, bool log_domain, cpu::Level level) {
  const idx_t S = p.sh.S;
  if (level == cpu::Level::scalar || p.in.regular == 0 || p.in.most > 256) return Kernel::general;
  if (!p.per_label && !log_domain) return Kernel::general;
  const bool shift = p.per_label && shift_register(p);
  if (level >= cpu::Level::avx512 && shift && (S / 2) % 8 == 0) return Kernel::shift_register_avx512;
  if (level >= cpu::Level::avx2 && shift && (S / 2) % 4 == 0) return Kernel::shift_register_avx2;
  if (level >= cpu::Level::avx512 && S >= 8) return Kernel::regular_avx512;
  const bool butterfly = p.per_label && p.pair0;
  if (level >= cpu::Level::avx2 && S >= 4 && !butterfly) return Kernel::regular_avx2;
  if (butterfly) return Kernel::butterflies_sse2;
  if (p.per_label && p.in.regular == 2) return Kernel::two_sse2;
  return Kernel::regular_sse2;
}

Steps steps_of(Kernel k, [[maybe_unused]] bool per_label) {
  switch (k) {
    case Kernel::general: return nullptr;
#if ZU_X86_KERNELS
    case Kernel::regular_sse2: return per_label ? regular_sse2_per_label : regular_sse2_per_branch;
    case Kernel::two_sse2: return two_sse2;
    case Kernel::butterflies_sse2: return butterflies_sse2;
    case Kernel::regular_avx2: return per_label ? regular_avx2_per_label : regular_avx2_per_branch;
    case Kernel::shift_register_avx2: return shift_register_avx2;
    case Kernel::regular_avx512: return per_label ? regular_avx512_per_label : regular_avx512_per_branch;
    case Kernel::shift_register_avx512: return shift_register_avx512;
#else
    default: break;  // chosen only at levels above scalar
#endif
  }
  return nullptr;
}

}  // namespace

const char *name(Kernel k) {
  switch (k) {
    case Kernel::general: return "general";
    case Kernel::regular_sse2: return "regular_sse2";
    case Kernel::two_sse2: return "two_sse2";
    case Kernel::butterflies_sse2: return "butterflies_sse2";
    case Kernel::regular_avx2: return "regular_avx2";
    case Kernel::shift_register_avx2: return "shift_register_avx2";
    case Kernel::regular_avx512: return "regular_avx512";
    case Kernel::shift_register_avx512: return "shift_register_avx512";
  }
  return "?";
}

const char *last_kernel() { return name(latest); }
void set_last_kernel(Kernel k) { latest = k; }

bool make_plan(imat trellis, mat weights, const Shape &sh, bool log_domain, cpu::Level level, Plan &p) {
  p.sh = sh;
  if (!gather_incoming(trellis, weights, sh, p.in)) return false;
  // Padded so that a vector of 8 terms can always be loaded.
  p.terms_length = std::max<idx_t>(sh.L, 8);
  p.label_weight = block<double>(std::size_t(sh.L) + 1);
  if (!p.label_weight) return false;
  p.per_label = uniform_weights(p.in, sh.S, sh.L, p.label_weight.get());
  if (level != cpu::Level::scalar && p.in.regular > 0 && p.in.most <= 256) {
    if (!slot_major(p)) return false;
    if (p.per_label && !butterflies(p)) return false;
  }
  p.kernel = choose(p, log_domain, level);
  p.steps = steps_of(p.kernel, p.per_label);
  p.bit_ranks = p.kernel == Kernel::shift_register_avx2 || p.kernel == Kernel::shift_register_avx512;
  p.rank_stride = p.bit_ranks ? sh.S / 8 : sh.S;
  // The general kernel combines weights and metrics per branch itself.
  if (p.kernel == Kernel::general) p.per_label = false;
  return true;
}

}  // namespace zu::trellis
