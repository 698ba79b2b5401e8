// The Viterbi kernels on SSE2, which every x86-64 processor has: two states
// per pair of doubles. Each lane makes the scalar step's additions in the
// same order with the same strict comparison, so the results are identical.
#include "coding/viterbi_scalar.hpp"

#if ZU_X86_KERNELS
#include <emmintrin.h>

#include <cstring>

namespace zu::trellis {
namespace {

typedef double Pair __attribute__((vector_size(16)));
typedef long long PairMask __attribute__((vector_size(16)));

template <bool PerLabel>
void regular_pairs(const Plan &p, const double *term, const double *delta, double *next, Rank *rank) {
  const idx_t S = p.sh.S, d = p.in.regular;
  idx_t to = 0;
  for (; to + 1 < S; to += 2) {
    Pair best = {kMinusInf, kMinusInf};
    PairMask won = {0, 0};
    for (idx_t q = 0; q < d; q++) {
      const std::size_t at = std::size_t(q) * std::size_t(S) + std::size_t(to);
      const Pair dv = {delta[p.from[at]], delta[p.from[at + 1]]};
      const Pair m = {term[p.label[at]], term[p.label[at + 1]]};
      Pair c;
      if constexpr (PerLabel) {
        c = dv + m;
      } else {
        Pair w;
        std::memcpy(&w, p.weight.get() + at, sizeof w);
        c = dv + (w + m);
      }
      const PairMask better = c > best;
      best = (Pair)(((PairMask)c & better) | ((PairMask)best & ~better));
      won = (won & ~better) | (better & PairMask{q, q});
    }
    std::memcpy(next + to, &best, sizeof best);
    rank[to] = Rank(won[0]);
    rank[to + 1] = Rank(won[1]);
  }
  regular_states<PerLabel>(p, term, delta, next, rank, to, S);
}

// maxpd(a, b) is exactly "a > b ? a : b", NaN and ties giving b, so
// maxpd(c0, -inf) is the first candidate's strict test against -infinity
// and maxpd(c1, best) the second's, and the mask of the second test is the
// rank.
__attribute__((always_inline)) inline __m128d gather(const double *v, const int *i, idx_t to) {
  return _mm_setr_pd(v[i[to]], v[i[to + 1]]);
}

// Both candidates of two states: the better one per lane, and the lanes
// where the second won (its rank, 1).
struct Decision {
  __m128d best;
  int won;
};
__attribute__((always_inline)) inline Decision decide(__m128d c0, __m128d c1) {
  const __m128d first = _mm_max_pd(c0, _mm_set1_pd(kMinusInf));
  return {_mm_max_pd(c1, first), _mm_movemask_pd(_mm_cmpgt_pd(c1, first))};
}

__attribute__((always_inline)) inline void two_states(const int *f0, const int *f1, const int *l0, const int *l1,
                                                      const double *term, const double *delta, double *next,
                                                      Rank *rank, idx_t to) {
  const Decision d = decide(_mm_add_pd(gather(delta, f0, to), gather(term, l0, to)),
                            _mm_add_pd(gather(delta, f1, to), gather(term, l1, to)));
  _mm_storeu_pd(next + to, d.best);
  rank[to] = Rank(d.won & 1);
  rank[to + 1] = Rank(d.won >> 1);
}

// In-degree 2 with per-label terms (one input bit per step); four states per
// round keep two independent chains in flight.
void two(const Plan &p, const double *term, const double *delta, double *next, Rank *rank) {
  const idx_t S = p.sh.S;
  const int *f0 = p.from.get(), *f1 = f0 + S, *l0 = p.label.get(), *l1 = l0 + S;
  idx_t to = 0;
  for (; to + 3 < S; to += 4) {
    two_states(f0, f1, l0, l1, term, delta, next, rank, to);
    two_states(f0, f1, l0, l1, term, delta, next, rank, to + 2);
  }
  for (; to + 1 < S; to += 2) two_states(f0, f1, l0, l1, term, delta, next, rank, to);
  regular_states<true>(p, term, delta, next, rank, to, S);
}

// Butterflies: states a and a + S/2 in one pair of doubles; each
// predecessor's metric is loaded once and broadcast, and the terms of the
// two states come as one pair from a table of every label pair, made once
// per step. The lanes make the same sums and comparisons as two_states.
void butterflies(const Plan &p, const double *term, const double *delta, double *next, Rank *rank) {
  const idx_t S = p.sh.S, L = p.sh.L, h = S / 2;
  double *pairs = p.pair_terms.get();
  for (idx_t l = 0; l < L; l++)
    for (idx_t m = 0; m < L; m++) pairs[2 * (l * L + m)] = term[l], pairs[2 * (l * L + m) + 1] = term[m];
  const int *f0 = p.from.get(), *f1 = f0 + S, *p0 = p.pair0.get(), *p1 = p.pair1.get();
  for (idx_t a = 0; a < h; a++) {
    const Decision d = decide(_mm_add_pd(_mm_set1_pd(delta[f0[a]]), _mm_loadu_pd(pairs + 2 * p0[a])),
                              _mm_add_pd(_mm_set1_pd(delta[f1[a]]), _mm_loadu_pd(pairs + 2 * p1[a])));
    _mm_storel_pd(next + a, d.best);
    _mm_storeh_pd(next + a + h, d.best);
    rank[a] = Rank(d.won & 1);
    rank[a + h] = Rank(d.won >> 1);
  }
}

}  // namespace

void regular_sse2_per_label(const Plan &p, const double *terms, idx_t n, double *delta, double *spare, Rank *rank) {
  each_step<regular_pairs<true>>(p, terms, n, delta, spare, rank);
}
void regular_sse2_per_branch(const Plan &p, const double *terms, idx_t n, double *delta, double *spare, Rank *rank) {
  each_step<regular_pairs<false>>(p, terms, n, delta, spare, rank);
}
void two_sse2(const Plan &p, const double *terms, idx_t n, double *delta, double *spare, Rank *rank) {
  each_step<two>(p, terms, n, delta, spare, rank);
}
void butterflies_sse2(const Plan &p, const double *terms, idx_t n, double *delta, double *spare, Rank *rank) {
  each_step<butterflies>(p, terms, n, delta, spare, rank);
}

}  // namespace zu::trellis

#endif  // ZU_X86_KERNELS
