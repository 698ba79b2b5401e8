// The Viterbi kernels on AVX-512: eight states per vector, with the same
// sums and strict comparisons per lane as the general kernel (no fused
// multiply-add, nothing reassociated), so the metrics and the ranks are
// identical. Compiled for AVX-512F function by function; the plan chooses
// them only where the processor has it.
#include "coding/viterbi_scalar.hpp"

#if ZU_X86_KERNELS
#include <immintrin.h>

#include <cstring>

// GCC 12 warns that the gather intrinsics read their own uninitialised
// source operand; the intrinsics' headers do that on purpose.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define ZU_AVX512 __attribute__((target("avx512f")))
#define ZU_AVX512_INLINE __attribute__((target("avx512f"), always_inline)) inline

namespace zu::trellis {
namespace {

// The terms of eight states' branches in one slot (`labels`: the 64-bit
// labels of the first, slot-major): with at most eight labels a
// permutation of the terms held in a register, otherwise a gather.
template <bool Small>
ZU_AVX512_INLINE __m512d terms_at(const long long *labels, const double *term, __m512d terms8) {
  const __m512i l = _mm512_loadu_si512(labels);
  if constexpr (Small)
    return _mm512_permutexvar_pd(l, terms8);
  else
    return _mm512_i64gather_pd(l, term, 8);
}

template <bool PerLabel, bool Small>
ZU_AVX512 void regular(const Plan &p, const double *term, const double *delta, double *next, Rank *rank) {
  const idx_t S = p.sh.S, d = p.in.regular;
  const __m512d terms8 = _mm512_loadu_pd(term);
  idx_t to = 0;
  for (; to + 8 <= S; to += 8) {
    __m512d best = _mm512_set1_pd(kMinusInf);
    __m512i won = _mm512_setzero_si512();
    for (idx_t q = 0; q < d; q++) {
      const std::size_t at = std::size_t(q) * std::size_t(S) + std::size_t(to);
      const __m512d from =
          _mm512_i32gather_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p.from.get() + at)), delta, 8);
      const __m512d m = terms_at<Small>(p.label64.get() + at, term, terms8);
      const __m512d c =
          PerLabel ? _mm512_add_pd(from, m) : _mm512_add_pd(from, _mm512_add_pd(_mm512_loadu_pd(p.weight.get() + at), m));
      const __mmask8 k = _mm512_cmp_pd_mask(c, best, _CMP_GT_OQ);
      best = _mm512_mask_blend_pd(k, best, c);
      won = _mm512_mask_set1_epi64(won, k, q);
    }
    _mm512_storeu_pd(next + to, best);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(rank + to), _mm512_cvtepi64_epi8(won));
  }
  regular_states<PerLabel>(p, term, delta, next, rank, to, S);
}

// Shift-register butterflies, eight per vector: the metrics of states
// 2a .. 2a+15 split into the even and the odd ones (the two predecessors of
// states a .. a+7 and a+S/2 .. a+S/2+7), no gather.
// One block: the two candidates of the eight states at `to`, from the
// metrics of their predecessors in slot 0 and 1; the better one per lane,
// and in `won` the lanes where the second candidate won. vmaxpd(a, b) is
// exactly "a > b ? a : b", NaN giving b, so the first candidate's strict
// test against -infinity is one instruction, and so is the choice between
// the two.
template <bool Small>
ZU_AVX512_INLINE __m512d butterfly_block(const long long *labels, idx_t S, const double *term, __m512d terms8,
                                         __m512d from0, __m512d from1, idx_t to, unsigned &won) {
  const __m512d c0 = _mm512_add_pd(from0, terms_at<Small>(labels + to, term, terms8));
  const __m512d c1 = _mm512_add_pd(from1, terms_at<Small>(labels + S + to, term, terms8));
  const __m512d first = _mm512_max_pd(c0, _mm512_set1_pd(kMinusInf));
  won = _cvtmask16_u32(_mm512_cmp_pd_mask(c1, first, _CMP_GT_OQ));
  return _mm512_max_pd(c1, first);
}

ZU_AVX512_INLINE void split(__m512d x0, __m512d x1, __m512d &even, __m512d &odd) {
  even = _mm512_permutex2var_pd(x0, _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), x1);
  odd = _mm512_permutex2var_pd(x0, _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15), x1);
}

// Shift-register butterflies, eight per vector: the metrics of states
// 2a .. 2a+15 split into the even and the odd ones (the two predecessors of
// states a .. a+7 and a+S/2 .. a+S/2+7), no gather. Ranks are bits.
template <bool Small>
ZU_AVX512 void shift_register(const Plan &p, const double *term, const double *delta, double *next, Rank *rank) {
  const idx_t S = p.sh.S, h = S / 2;
  const long long *labels = p.label64.get();
  const __m512d terms8 = _mm512_loadu_pd(term);
  for (idx_t a = 0; a < h; a += 8) {
    __m512d from0, from1;
    unsigned low, high;
    split(_mm512_loadu_pd(delta + 2 * a), _mm512_loadu_pd(delta + 2 * a + 8), from0, from1);
    _mm512_storeu_pd(next + a, butterfly_block<Small>(labels, S, term, terms8, from0, from1, a, low));
    _mm512_storeu_pd(next + a + h, butterfly_block<Small>(labels, S, term, terms8, from0, from1, a + h, high));
    rank[a >> 3] = Rank(low);
    rank[(a + h) >> 3] = Rank(high);
  }
}

// The same for S = 8V states up to 64, the metrics kept in V registers from
// the first step of the run to the last and the ranks of a step gathered in
// one word.
template <int V, bool Small>
ZU_AVX512 void shift_register_resident(const Plan &p, const double *terms, idx_t n, double *delta, double *,
                                       Rank *rank) {
  constexpr idx_t S = 8 * V, h = S / 2;
  const long long *labels = p.label64.get();
  const std::size_t width = std::size_t(p.terms_length);
  __m512d x[V], y[V];
#pragma GCC unroll 8
  for (int i = 0; i < V; i++) x[i] = _mm512_loadu_pd(delta + 8 * i);
  for (idx_t i = 0; i < n; i++) {
    const double *term = terms + std::size_t(i) * width;
    const __m512d terms8 = _mm512_loadu_pd(term);
    std::uint64_t bits = 0;
#pragma GCC unroll 4
    for (int j = 0; j < V / 2; j++) {
      __m512d from0, from1;
      unsigned low, high;
      split(x[2 * j], x[2 * j + 1], from0, from1);
      y[j] = butterfly_block<Small>(labels, S, term, terms8, from0, from1, 8 * j, low);
      y[j + V / 2] = butterfly_block<Small>(labels, S, term, terms8, from0, from1, 8 * j + h, high);
      bits |= std::uint64_t(low) << (8 * j) | std::uint64_t(high) << (8 * j + h);
    }
    std::memcpy(rank + std::size_t(i) * std::size_t(S / 8), &bits, S / 8);
#pragma GCC unroll 8
    for (int k = 0; k < V; k++) x[k] = y[k];
  }
#pragma GCC unroll 8
  for (int i = 0; i < V; i++) _mm512_storeu_pd(delta + 8 * i, x[i]);
}

}  // namespace

// With at most eight labels the terms of a step fit one register.
void regular_avx512_per_label(const Plan &p, const double *terms, idx_t n, double *delta, double *spare, Rank *rank) {
  (p.sh.L <= 8 ? each_step<regular<true, true>> : each_step<regular<true, false>>)(p, terms, n, delta, spare, rank);
}
void regular_avx512_per_branch(const Plan &p, const double *terms, idx_t n, double *delta, double *spare,
                               Rank *rank) {
  (p.sh.L <= 8 ? each_step<regular<false, true>> : each_step<regular<false, false>>)(p, terms, n, delta, spare, rank);
}
void shift_register_avx512(const Plan &p, const double *terms, idx_t n, double *delta, double *spare, Rank *rank) {
  const bool small = p.sh.L <= 8;
  switch (p.sh.S) {
    case 16: return (small ? shift_register_resident<2, true> : shift_register_resident<2, false>)(p, terms, n, delta, spare, rank);
    case 32: return (small ? shift_register_resident<4, true> : shift_register_resident<4, false>)(p, terms, n, delta, spare, rank);
    case 64: return (small ? shift_register_resident<8, true> : shift_register_resident<8, false>)(p, terms, n, delta, spare, rank);
    default: return (small ? each_step<shift_register<true>> : each_step<shift_register<false>>)(p, terms, n, delta, spare, rank);
  }
}

}  // namespace zu::trellis

#endif  // ZU_X86_KERNELS
