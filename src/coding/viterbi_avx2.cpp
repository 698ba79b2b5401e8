// The Viterbi kernels on AVX2: four states per vector. Each lane makes the
// scalar step's additions in the same order with the same strict
// comparison (no fused multiply-add, nothing reassociated), so the metrics
// and the ranks are identical to the general kernel's. Compiled for AVX2
// function by function; the plan chooses them only where the processor has
// it.
#include "coding/viterbi_scalar.hpp"

#if ZU_X86_KERNELS
#include <immintrin.h>

#include <cstring>

// GCC 12 warns that the gather intrinsics read their own uninitialised
// source operand; the intrinsics' headers do that on purpose.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define ZU_AVX2 __attribute__((target("avx2")))
#define ZU_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace zu::trellis {
namespace {

// The terms of four states' branches in one slot, from the slot-major
// tables at the first of them: with at most four labels a permutation of
// the terms held in a register (each double moved as two floats, by
// `pairs`: 2l, 2l + 1 per branch), otherwise a gather (by `labels`).
template <bool Small>
ZU_AVX2_INLINE __m256d terms_at(const int *pairs, const int *labels, const double *term, __m256 terms4) {
  if constexpr (Small)
    return _mm256_castps_pd(
        _mm256_permutevar8x32_ps(terms4, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pairs))));
  else
    return _mm256_i32gather_pd(term, _mm_loadu_si128(reinterpret_cast<const __m128i *>(labels)), 8);
}

// "c > best ? c : best" per lane, and the lanes where c won.
struct Better {
  __m256d best;
  __m256d won;
};
ZU_AVX2_INLINE Better better(__m256d c, __m256d best) {
  const __m256d mask = _mm256_cmp_pd(c, best, _CMP_GT_OQ);
  return {_mm256_blendv_pd(best, c, mask), mask};
}

template <bool PerLabel, bool Small>
ZU_AVX2 void regular(const Plan &p, const double *term, const double *delta, double *next, Rank *rank) {
  const idx_t S = p.sh.S, d = p.in.regular;
  const __m256 terms4 = _mm256_castpd_ps(_mm256_loadu_pd(term));
  idx_t to = 0;
  for (; to + 4 <= S; to += 4) {
    __m256d best = _mm256_set1_pd(kMinusInf);
    __m256d won = _mm256_setzero_pd();
    for (idx_t q = 0; q < d; q++) {
      const std::size_t at = std::size_t(q) * std::size_t(S) + std::size_t(to);
      // Four loads beat a gather instruction on the processors measured.
      const int *f = p.from.get() + at;
      const __m256d from = _mm256_setr_pd(delta[f[0]], delta[f[1]], delta[f[2]], delta[f[3]]);
      const __m256d m = terms_at<Small>(p.label_pair.get() + 2 * at, p.label.get() + at, term, terms4);
      const __m256d c =
          PerLabel ? _mm256_add_pd(from, m) : _mm256_add_pd(from, _mm256_add_pd(_mm256_loadu_pd(p.weight.get() + at), m));
      const Better b = better(c, best);
      best = b.best;
      won = _mm256_blendv_pd(won, _mm256_castsi256_pd(_mm256_set1_epi64x(q)), b.won);
    }
    _mm256_storeu_pd(next + to, best);
    alignas(32) long long w[4];
    _mm256_store_si256(reinterpret_cast<__m256i *>(w), _mm256_castpd_si256(won));
    for (int i = 0; i < 4; i++) rank[to + i] = Rank(w[i]);
  }
  regular_states<PerLabel>(p, term, delta, next, rank, to, S);
}

// Shift-register butterflies, four per vector: the metrics of states
// 2a .. 2a+7 split into the even and the odd ones (the two predecessors of
// states a .. a+3 and a+S/2 .. a+S/2+3), no gather. Ranks are bits.
template <bool Small>
ZU_AVX2 void shift_register(const Plan &p, const double *term, const double *delta, double *next, Rank *rank) {
  const idx_t S = p.sh.S, h = S / 2;
  const int *pairs = p.label_pair.get(), *labels = p.label.get();
  std::memset(rank, 0, std::size_t(S / 8));
  const __m256 terms4 = _mm256_castpd_ps(_mm256_loadu_pd(term));
  const __m256d minus_inf = _mm256_set1_pd(kMinusInf);
  for (idx_t a = 0; a < h; a += 4) {
    const __m256d x0 = _mm256_loadu_pd(delta + 2 * a), x1 = _mm256_loadu_pd(delta + 2 * a + 4);
    const __m256d even = _mm256_permute4x64_pd(_mm256_unpacklo_pd(x0, x1), _MM_SHUFFLE(3, 1, 2, 0));
    const __m256d odd = _mm256_permute4x64_pd(_mm256_unpackhi_pd(x0, x1), _MM_SHUFFLE(3, 1, 2, 0));
    for (const idx_t to : {a, a + h}) {
      const __m256d c0 = _mm256_add_pd(even, terms_at<Small>(pairs + 2 * to, labels + to, term, terms4));
      const __m256d c1 = _mm256_add_pd(odd, terms_at<Small>(pairs + 2 * (S + to), labels + S + to, term, terms4));
      const Better b = better(c1, better(c0, minus_inf).best);
      _mm256_storeu_pd(next + to, b.best);
      rank[to >> 3] |= Rank(_mm256_movemask_pd(b.won) << (to & 7));
    }
  }
}

}  // namespace

// With at most four labels the terms of a step fit one register.
void regular_avx2_per_label(const Plan &p, const double *terms, idx_t n, double *delta, double *spare, Rank *rank) {
  (p.sh.L <= 4 ? each_step<regular<true, true>> : each_step<regular<true, false>>)(p, terms, n, delta, spare, rank);
}
void regular_avx2_per_branch(const Plan &p, const double *terms, idx_t n, double *delta, double *spare, Rank *rank) {
  (p.sh.L <= 4 ? each_step<regular<false, true>> : each_step<regular<false, false>>)(p, terms, n, delta, spare, rank);
}
void shift_register_avx2(const Plan &p, const double *terms, idx_t n, double *delta, double *spare, Rank *rank) {
  (p.sh.L <= 4 ? each_step<shift_register<true>> : each_step<shift_register<false>>)(p, terms, n, delta, spare, rank);
}

}  // namespace zu::trellis

#endif  // ZU_X86_KERNELS
