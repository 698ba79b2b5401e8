// The forward-backward kernels on AVX-512, for trellises whose states all
// have the same number of branches in and out: eight states per vector,
// each lane making the scalar kernel's products and sums in the same order
// (no fused multiply-add, nothing reassociated). Compiled for AVX-512F
// function by function; the plan chooses them only where the processor
// has it.
#include <immintrin.h>

#include "coding/bcjr_plan.hpp"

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
    const __m512d a = _mm512_loadu_pd(before + s);
    __m512d sum = _mm512_setzero_pd();
    for (idx_t q = 0; q < d; q++) {
      const std::size_t at = std::size_t(q) * std::size_t(S) + std::size_t(s);
      const __m512d mw = _mm512_mul_pd(metrics_of(p.out_label64.get() + at, m, m8, small),
                                       _mm512_loadu_pd(p.out_weight.get() + at));
      const __m512d b = gather(p.out_to.get() + at, later);
      sum = _mm512_add_pd(sum, _mm512_mul_pd(b, mw));
      _mm512_storeu_pd(products + at, _mm512_mul_pd(_mm512_mul_pd(a, b), mw));
    }
    _mm512_storeu_pd(earlier + s, sum);
  }
  backward_scalar(p, m, before, later, earlier, products, s, S);
}

}  // namespace zu::trellis::bcjr
