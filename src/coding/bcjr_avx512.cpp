// The forward-backward kernels on AVX-512, for trellises whose states all
// have the same number of branches in and out: eight states per vector,
// each lane making the scalar kernel's products and sums in the same order
// (no fused multiply-add, nothing reassociated). Compiled for AVX-512F
// function by function; the plan chooses them only where the processor
// has it.
#include "coding/bcjr_plan.hpp"

#if ZU_X86_KERNELS
#include <immintrin.h>

// GCC 12 warns that the gather intrinsics read their own uninitialised
// source operand; the intrinsics' headers do that on purpose.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define ZU_AVX512 __attribute__((target("avx512f")))
#define ZU_AVX512_INLINE __attribute__((target("avx512f"), always_inline)) inline

namespace zu::trellis::bcjr {
namespace {

// The label metrics of eight branches: with at most eight labels a
// permutation of the metrics held in a register, otherwise a gather.
ZU_AVX512_INLINE __m512d metrics_of(const long long *labels, const double *m, __m512d m8, bool small) {
  const __m512i l = _mm512_loadu_si512(labels);
  return small ? _mm512_permutexvar_pd(l, m8) : _mm512_i64gather_pd(l, m, 8);
}

ZU_AVX512_INLINE __m512d gather(const int *at, const double *v) {
  return _mm512_i32gather_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)), v, 8);
}

}  // namespace

ZU_AVX512 void divide_avx512(double *p, idx_t S, double sum) {
  const __m512d by = _mm512_set1_pd(sum);
  idx_t s = 0;
  for (; s + 8 <= S; s += 8) _mm512_storeu_pd(p + s, _mm512_div_pd(_mm512_loadu_pd(p + s), by));
  for (; s < S; s++) p[s] /= sum;
}

ZU_AVX512 void forward_avx512(const Plan &p, const double *m, const double *before, double *now) {
  const idx_t S = p.sh.S, d = p.into.regular;
  const bool small = p.sh.L <= 8;
  const __m512d m8 = _mm512_loadu_pd(m);
  idx_t to = 0;
  for (; to + 8 <= S; to += 8) {
    __m512d sum = _mm512_setzero_pd();
    for (idx_t q = 0; q < d; q++) {
      const std::size_t at = std::size_t(q) * std::size_t(S) + std::size_t(to);
      const __m512d mw = _mm512_mul_pd(metrics_of(p.into_label64.get() + at, m, m8, small),
                                       _mm512_loadu_pd(p.into_weight.get() + at));
      sum = _mm512_add_pd(sum, _mm512_mul_pd(gather(p.into_from.get() + at, before), mw));
    }
    _mm512_storeu_pd(now + to, sum);
  }
  forward_scalar(p, m, before, now, to, S);
}

ZU_AVX512 void backward_avx512(const Plan &p, const double *m, const double *before, const double *later,
                               double *earlier, double *products) {
  const idx_t S = p.sh.S, d = p.out.regular;
  const bool small = p.sh.L <= 8;
  const __m512d m8 = _mm512_loadu_pd(m);
  idx_t s = 0;
  for (; s + 8 <= S; s += 8) {
    const __m512d a = products ? _mm512_loadu_pd(before + s) : _mm512_setzero_pd();
    __m512d sum = _mm512_setzero_pd();
    for (idx_t q = 0; q < d; q++) {
      const std::size_t at = std::size_t(q) * std::size_t(S) + std::size_t(s);
      const __m512d mw = _mm512_mul_pd(metrics_of(p.out_label64.get() + at, m, m8, small),
                                       _mm512_loadu_pd(p.out_weight.get() + at));
      const __m512d b = gather(p.out_to.get() + at, later);
      sum = _mm512_add_pd(sum, _mm512_mul_pd(b, mw));
      if (products) _mm512_storeu_pd(products + at, _mm512_mul_pd(_mm512_mul_pd(a, b), mw));
    }
    _mm512_storeu_pd(earlier + s, sum);
  }
  backward_scalar(p, m, before, later, earlier, products, s, S);
}

// Shift registers, eight states at a time with no gather. Forward: states
// a .. a+7 and a+S/2 .. a+S/2+7 from the even and the odd states among
// 2a .. 2a+15. Backward: states s .. s+7 from s/2 .. s/2+3 (low) and the
// same plus S/2 (high), each taken twice. Each state has two terms, added
// to 0 in the defining order of their branches, lane by lane.
ZU_AVX512_INLINE __m512d in_order(__m512d a, __m512d b, unsigned b_first) {
  const __mmask8 k = __mmask8(b_first);
  return _mm512_add_pd(_mm512_add_pd(_mm512_setzero_pd(), _mm512_mask_blend_pd(k, a, b)), _mm512_mask_blend_pd(k, b, a));
}

ZU_AVX512 void forward_shift_avx512(const Plan &p, const double *m, const double *before, double *now) {
  const idx_t S = p.sh.S, h = S / 2;
  const bool small = p.sh.L <= 8;
  const long long *even_label = p.shift_label.get(), *odd_label = even_label + S;
  const double *even_weight = p.shift_weight.get(), *odd_weight = even_weight + S;
  const unsigned char *odd_first = p.odd_first.get();
  const __m512d m8 = _mm512_loadu_pd(m);
  const __m512i evens = _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), odds = _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15);
  for (idx_t a = 0; a < h; a += 8) {
    const __m512d x0 = _mm512_loadu_pd(before + 2 * a), x1 = _mm512_loadu_pd(before + 2 * a + 8);
    const __m512d even = _mm512_permutex2var_pd(x0, evens, x1), odd = _mm512_permutex2var_pd(x0, odds, x1);
    for (const idx_t to : {a, a + h}) {
      const __m512d from_even = _mm512_mul_pd(
          even, _mm512_mul_pd(metrics_of(even_label + to, m, m8, small), _mm512_loadu_pd(even_weight + to)));
      const __m512d from_odd = _mm512_mul_pd(
          odd, _mm512_mul_pd(metrics_of(odd_label + to, m, m8, small), _mm512_loadu_pd(odd_weight + to)));
      _mm512_storeu_pd(now + to, in_order(from_even, from_odd, odd_first[to / 8]));
    }
  }
}

ZU_AVX512 void backward_shift_avx512(const Plan &p, const double *m, const double *before, const double *later,
                                     double *earlier, double *products) {
  const idx_t S = p.sh.S, h = S / 2;
  const bool small = p.sh.L <= 8;
  const long long *low_label = p.shift_label.get() + 2 * S, *high_label = low_label + S;
  const double *low_weight = p.shift_weight.get() + 2 * S, *high_weight = low_weight + S;
  const unsigned char *high_first = p.high_first.get();
  const __m512d m8 = _mm512_loadu_pd(m);
  // States 16j .. 16j+15 lead to 8j .. 8j+7 and the same plus S/2: one
  // whole vector of each, read back as stored.
  const __m512i twice[2] = {_mm512_setr_epi64(0, 0, 1, 1, 2, 2, 3, 3), _mm512_setr_epi64(4, 4, 5, 5, 6, 6, 7, 7)};
  for (idx_t s16 = 0; s16 < S; s16 += 16) {
    const __m512d lows = _mm512_loadu_pd(later + s16 / 2), highs = _mm512_loadu_pd(later + h + s16 / 2);
    for (int half = 0; half < 2; half++) {
      const idx_t s = s16 + 8 * half;
      const __m512d low = _mm512_permutexvar_pd(twice[half], lows), high = _mm512_permutexvar_pd(twice[half], highs);
      const __m512d mw_low = _mm512_mul_pd(metrics_of(low_label + s, m, m8, small), _mm512_loadu_pd(low_weight + s));
      const __m512d mw_high =
          _mm512_mul_pd(metrics_of(high_label + s, m, m8, small), _mm512_loadu_pd(high_weight + s));
      _mm512_storeu_pd(earlier + s,
                       in_order(_mm512_mul_pd(low, mw_low), _mm512_mul_pd(high, mw_high), high_first[s / 8]));
      if (!products) continue;
      const __m512d a = _mm512_loadu_pd(before + s);
      _mm512_storeu_pd(products + s, _mm512_mul_pd(_mm512_mul_pd(a, low), mw_low));
      _mm512_storeu_pd(products + S + s, _mm512_mul_pd(_mm512_mul_pd(a, high), mw_high));
    }
  }
}

}  // namespace zu::trellis::bcjr

#endif  // ZU_X86_KERNELS
