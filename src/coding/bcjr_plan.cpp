// The branch lists of a forward-backward decode, its scalar kernels and the
// choice of its kernels.
#include <algorithm>

#include "coding/bcjr_plan.hpp"

namespace zu::trellis::bcjr {
namespace {

// Groups of the branches, taken in the defining order (labels, then
// states), by the key each gets from `key`; `other` is the state kept.
template <class Key, class Other>
bool group(imat trellis, mat weights, const Shape &sh, std::size_t count, Groups &g, Key key, Other other,
           Block<int> *slot_of = nullptr) {
  const idx_t S = sh.S;
  g.first = block<idx_t>(std::size_t(S) + 1);
  // Serves twice: first as the branch count of each key, then, after being zeroed, as the number
  // of branches already placed in that key's group.
  Block<idx_t> fill = block<idx_t>(std::size_t(S) + 1);
  g.state = block<int>(count);
  g.label = block<int>(count);
  g.weight = block<double>(count);
  if (!g.first || !fill || !g.state || !g.label || !g.weight) return false;
  std::fill(fill.get(), fill.get() + S, 0);
  for (idx_t l = 0; l < sh.L; l++)
    for (idx_t s = 0; s < S; s++)
      if (trellis[l][s] != NULL_INDEX) fill[key(l, s)]++;
  g.first[0] = 0;
  // Running totals of the counts: sizes 2, 1, 3 give first = 0, 2, 3, 6, so key 1 owns only entry
  // 2 and the last element is the branch total.
  for (idx_t k = 0; k < S; k++) g.first[k + 1] = g.first[k] + fill[k];
  g.regular = S > 0 ? fill[0] : 0;
  for (idx_t k = 0; k < S; k++)
    if (fill[k] != g.regular) g.regular = 0;
  std::fill(fill.get(), fill.get() + S, 0);
  std::size_t b = 0;
  for (idx_t l = 0; l < sh.L; l++)
    for (idx_t s = 0; s < S; s++)
      if (trellis[l][s] != NULL_INDEX) {
        // j is the branch's rank within its group. Since this scan visits labels first, then
        // states, ranks follow the defining order, which the sums rely on for identical rounding.
        const idx_t k = key(l, s), j = fill[k]++;
        const idx_t at = g.first[k] + j;
        g.state[at] = other(l, s);
        g.label[at] = int(l);
        g.weight[at] = weights[l][s];
        // Indexed by the branch's position in the whole scan, not in the grouped lists, so a later
        // scan in the same order can pair each branch with its rank.
        if (slot_of) (*slot_of)[b++] = int(j);
      }
  return true;
}

// Slot-major copies (slot q of key k at q * S + k) of a regular group.
bool slot_major(const Groups &g, idx_t S, Block<int> &state, Block<long long> &label, Block<double> &weight) {
  const std::size_t n = std::size_t(S) * std::size_t(g.regular);
  state = block<int>(n);
  label = block<long long>(n);
  weight = block<double>(n);
  if (!state || !label || !weight) return false;
  for (idx_t k = 0; k < S; k++)
    for (idx_t q = 0; q < g.regular; q++) {
      // With S = 4 and two branches per key, branch 1 of key 1 moves from entry 3 to 1 * 4 + 1 =
      // 5. Neighbouring keys of one slot become adjacent, ready for a single vector load.
      const std::size_t from = std::size_t(g.first[k] + q), at = std::size_t(q) * std::size_t(S) + std::size_t(k);
      state[at] = g.state[from];
      label[at] = g.label[from];
      weight[at] = g.weight[from];
    }
  return true;
}

// The shift-register tables, when the trellis is one (see Plan).
bool shift_register(imat trellis, Plan &p) {
  const idx_t S = p.sh.S, h = S / 2;
  // True here means no failure; `shift` just stays false. A multiple of 16 makes h a multiple of
  // 8, so the shift kernels cover all states at any width up to 8 without a scalar tail.
  if (p.into.regular != 2 || S % 16 != 0) return true;
  for (idx_t to = 0; to < S; to++) {
    const idx_t a = to % h, i = p.into.first[to];
    const int f0 = p.into.state[i], f1 = p.into.state[i + 1];
    // Either order of the two predecessors is accepted. For S = 16, state 11 has a = 3 and must be
    // reached from 6 and 7. Passing for every state also means each state s has exactly two
    // branches out, to s/2 and s/2 + h, which the loop over `out` below relies on.
    if (!((f0 == 2 * a && f1 == 2 * a + 1) || (f0 == 2 * a + 1 && f1 == 2 * a))) return true;
  }
  const std::size_t n = std::size_t(S);
  p.shift_label = block<long long>(4 * n);
  p.shift_weight = block<double>(4 * n);
  p.shift_first = block<long long>(2 * n);
  if (!p.shift_label || !p.shift_weight || !p.shift_first) return false;
  long long *odd_first = p.shift_first.get(), *high_first = odd_first + n;
  std::fill(odd_first, odd_first + 2 * n, 0);
  for (idx_t to = 0; to < S; to++)
    for (idx_t j = 0; j < 2; j++) {
      const idx_t i = p.into.first[to] + j;
      const std::size_t parity = std::size_t(p.into.state[i] & 1);
      p.shift_label[parity * n + std::size_t(to)] = p.into.label[i];
      p.shift_weight[parity * n + std::size_t(to)] = p.into.weight[i];
      // -1 sets every bit of the lane, as the bitwise selection in the kernels requires.
      if (j == 0 && parity == 1) odd_first[to] = -1;
    }
  for (idx_t s = 0; s < S; s++)
    for (idx_t j = 0; j < 2; j++) {
      const idx_t i = p.out.first[s] + j;
      const std::size_t high = p.out.state[i] >= h;
      p.shift_label[(2 + high) * n + std::size_t(s)] = p.out.label[i];
      p.shift_weight[(2 + high) * n + std::size_t(s)] = p.out.weight[i];
      if (j == 0 && high) high_first[s] = -1;
    }
  // Products of the branches out of s: low at s, high at S + s.
  std::size_t b = 0;
  // Replaces the positions make_plan stored, because backward_shift writes products by low or high
  // target, not by rank. With S = 16, a branch from state 5 to state 10 has its product at 16 + 5
  // = 21.
  for (idx_t l = 0; l < p.sh.L; l++)
    for (idx_t s = 0; s < S; s++)
      if (trellis[l][s] != NULL_INDEX) p.product_at[b++] = int(trellis[l][s] >= h) * int(S) + int(s);
  p.shift = true;
  return true;
}

}  // namespace

// Returns false only when a block can't be allocated; a trellis unsuited to vectors gets the
// scalar kernel and true. Expects a fresh Plan, since `shift` is never reset here.
bool make_plan(imat trellis, mat weights, const Shape &sh, cpu::Level level, Plan &p) {
  p.sh = sh;
  // The vector kernels load a full register of metrics whatever the number of labels, hence at
  // least 8.
  p.terms_length = std::max<idx_t>(sh.L, 8);
  std::size_t count = 0;
  for (idx_t l = 0; l < sh.L; l++)
    for (idx_t s = 0; s < sh.S; s++) count += trellis[l][s] != NULL_INDEX;
  Block<int> slot = block<int>(count);
  if (!slot) return false;
  if (!group(trellis, weights, sh, count, p.into, [&](idx_t l, idx_t s) { return idx_t(trellis[l][s]); },
             [](idx_t, idx_t s) { return int(s); }) ||
      !group(trellis, weights, sh, count, p.out, [](idx_t, idx_t s) { return s; },
             [&](idx_t l, idx_t s) { return trellis[l][s]; }, &slot))
    return false;
  // The labels' lists: branch b of the defining order is slot[b] of its
  // starting state.
  p.label_first = block<idx_t>(std::size_t(sh.L) + 1);
  p.product_at = block<int>(count);
  if (!p.label_first || !p.product_at) return false;
  std::size_t b = 0;
  for (idx_t l = 0; l < sh.L; l++) {
    p.label_first[l] = idx_t(b);
    for (idx_t s = 0; s < sh.S; s++)
      if (trellis[l][s] != NULL_INDEX) {
        // Must match the index backward_scalar writes to. It depends on the out-degree alone, so
        // it still holds if the kernel falls back to scalar below.
        p.product_at[b] = p.out.regular > 0 ? slot[b] * sh.S + int(s) : int(p.out.first[s]) + slot[b];
        b++;
      }
  }
  p.label_first[sh.L] = idx_t(b);
  p.kernel = &kernel_at(level);
  if (p.kernel->width == 1) return true;
  if (p.into.regular == 0 || p.out.regular == 0 || sh.S < p.kernel->width) {
    p.kernel = &scalar_kernel;
    return true;
  }
  if (!shift_register(trellis, p)) return false;
  // The shift kernels read only their own tables, so the slot-major copies are built just for the
  // other vector kernels.
  return p.shift || (slot_major(p.into, sh.S, p.into_from, p.into_label, p.into_weight) &&
                     slot_major(p.out, sh.S, p.out_to, p.out_label, p.out_weight));
}

void forward_scalar(const Plan &p, const double *m, const double *before, double *now, idx_t first, idx_t last) {
  const Groups &g = p.into;
  for (idx_t to = first; to < last; to++) {
    double sum = 0.0;
    // Metric times weight is formed first, as in the vector kernels; another grouping could round
    // differently. A state with no branches in gets 0.
    for (idx_t i = g.first[to]; i < g.first[to + 1]; i++) sum += before[g.state[i]] * (m[g.label[i]] * g.weight[i]);
    now[to] = sum;
  }
}

void backward_scalar(const Plan &p, const double *m, const double *before, const double *later, double *earlier,
                     double *products, idx_t first, idx_t last) {
  const Groups &g = p.out;
  const idx_t S = p.sh.S;
  for (idx_t s = first; s < last; s++) {
    double sum = 0.0;
    for (idx_t i = g.first[s]; i < g.first[s + 1]; i++) {
      const double mw = m[g.label[i]] * g.weight[i], b = later[g.state[i]];
      sum += b * mw;
      const idx_t j = i - g.first[s];
      // `before` is read only when products are wanted. The multiplication runs left to right,
      // matching a * b * mw in the vector code.
      if (products) products[g.regular > 0 ? j * S + s : i] = before[s] * b * mw;
    }
    earlier[s] = sum;
  }
}

namespace {

void divide_scalar(double *p, idx_t S, double sum) {
  // A true division per element: multiplying by 1 / sum would round twice and could differ from
  // the vector kernels.
  for (idx_t s = 0; s < S; s++) p[s] /= sum;
}
void forward_all(const Plan &p, const double *m, const double *before, double *now) {
  forward_scalar(p, m, before, now, 0, p.sh.S);
}
void backward_all(const Plan &p, const double *m, const double *before, const double *later, double *earlier,
                  double *products) {
  backward_scalar(p, m, before, later, earlier, products, 0, p.sh.S);
}

}  // namespace

// Plans of the scalar kernel never have `shift`.
const Kernel scalar_kernel = {"scalar", 1, divide_scalar, forward_all, backward_all, nullptr, nullptr};

// The only place where the machine decides how a step runs.
const Kernel &kernel_at(cpu::Level level) {
  // Without the x86 kernels every level ends at the scalar one. The result refers to a constant
  // with static lifetime, so a plan can keep its address.
  switch (level) {
#if ZU_X86_KERNELS
    case cpu::Level::avx512: return avx512_kernel;
    case cpu::Level::avx2: return avx2_kernel;
    case cpu::Level::sse2: return sse2_kernel;
#endif
    default: break;
  }
  return scalar_kernel;
}

}  // namespace zu::trellis::bcjr
