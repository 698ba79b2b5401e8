// The marked display's row conversion on four (AVX2) and eight (AVX-512)
// pixels at a time. Each kernel is compiled for its instruction set by a
// target attribute, and only called where the processor has it; the file
// builds on any x86-64 compiler.
//
// Per pixel, as cr_of, cb_of and planes_pixel: the picture's blue, green and
// red bytes become Cr = ((0.439 R - 0.368 G) - 0.071 B) + 128 and
// Cb = ((-0.148 R - 0.291 G) + 0.439 B) + 128; then E = 1.164 (Y - 16), red
// E + 1.596 dr, green (E - 0.813 dr) - 0.391 db, blue E + 2.018 db with
// dr = Cr - 128 and db = Cb - 128, then max(x, 0), which gives 0 for
// not-a-number as the max instructions return their second operand then,
// min(x, 255), then x + 0.5 truncated (the nearest byte value). The three
// channel values of a pixel are joined into one 32-bit lane
// (blue | green << 8 | red << 16) and a byte shuffle packs four lanes into
// twelve bytes.
#include "hushmark/colour_kernels.hpp"

#ifdef HUSHMARK_WIDE_KERNELS

#include <immintrin.h>

// GCC 12 warns that the 512-bit intrinsics read their own uninitialised
// pass-through operand (_mm512_undefined_pd); the headers do that on purpose.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace hushmark::kernels {

namespace {

// In each 128-bit lane: the three low bytes of the four 32-bit pixels, then
// four zero bytes.
#define HUSHMARK_PACK_12_OF_16 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1
// In each 128-bit lane holding four pixels' twelve bytes: channel byte c of
// each pixel as a 32-bit lane (c = 0 blue, 1 green, 2 red).
#define HUSHMARK_CHANNEL_OF_4(c) c, -1, -1, -1, c + 3, -1, -1, -1, c + 6, -1, -1, -1, c + 9, -1, -1, -1

}  // namespace

__attribute__((target("avx2"))) idx_t marked_row_avx2(const double *y, const std::uint8_t *picture, idx_t n,
                                                       std::uint8_t *bgr) {
  const __m256d c16 = _mm256_set1_pd(16), c128 = _mm256_set1_pd(128), zero = _mm256_setzero_pd(),
                top = _mm256_set1_pd(255), half = _mm256_set1_pd(0.5), k_e = _mm256_set1_pd(1.164), k_rr = _mm256_set1_pd(1.596),
                k_gr = _mm256_set1_pd(0.813), k_gb = _mm256_set1_pd(0.391), k_bb = _mm256_set1_pd(2.018),
                cr_r = _mm256_set1_pd(0.439), cr_g = _mm256_set1_pd(0.368), cr_b = _mm256_set1_pd(0.071),
                cb_r = _mm256_set1_pd(-0.148), cb_g = _mm256_set1_pd(0.291), cb_b = _mm256_set1_pd(0.439);
  const __m128i pack = _mm_setr_epi8(HUSHMARK_PACK_12_OF_16), take_b = _mm_setr_epi8(HUSHMARK_CHANNEL_OF_4(0)),
                take_g = _mm_setr_epi8(HUSHMARK_CHANNEL_OF_4(1)), take_r = _mm_setr_epi8(HUSHMARK_CHANNEL_OF_4(2));
  idx_t j = 0;
  // Each load reads 16 bytes for 12 and each store writes 16 for 12: the last
  // four are the next pixels', which must exist (and are written afterwards).
  for (; j + 6 <= n; j += 4) {
    const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i *>(picture + 3 * j));
    const __m256d B = _mm256_cvtepi32_pd(_mm_shuffle_epi8(q, take_b)), G = _mm256_cvtepi32_pd(_mm_shuffle_epi8(q, take_g)),
                  R = _mm256_cvtepi32_pd(_mm_shuffle_epi8(q, take_r));
    const __m256d cr = _mm256_add_pd(
        _mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(cr_r, R), _mm256_mul_pd(cr_g, G)), _mm256_mul_pd(cr_b, B)), c128);
    const __m256d cb = _mm256_add_pd(
        _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(cb_r, R), _mm256_mul_pd(cb_g, G)), _mm256_mul_pd(cb_b, B)), c128);
    const __m256d e = _mm256_mul_pd(k_e, _mm256_sub_pd(_mm256_loadu_pd(y + j), c16));
    const __m256d dr = _mm256_sub_pd(cr, c128), db = _mm256_sub_pd(cb, c128);
    const __m256d r = _mm256_add_pd(e, _mm256_mul_pd(k_rr, dr));
    const __m256d g = _mm256_sub_pd(_mm256_sub_pd(e, _mm256_mul_pd(k_gr, dr)), _mm256_mul_pd(k_gb, db));
    const __m256d b = _mm256_add_pd(e, _mm256_mul_pd(k_bb, db));
    const __m128i ri = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_min_pd(_mm256_max_pd(r, zero), top), half));
    const __m128i gi = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_min_pd(_mm256_max_pd(g, zero), top), half));
    const __m128i bi = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_min_pd(_mm256_max_pd(b, zero), top), half));
    const __m128i px = _mm_or_si128(bi, _mm_or_si128(_mm_slli_epi32(gi, 8), _mm_slli_epi32(ri, 16)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(bgr + 3 * j), _mm_shuffle_epi8(px, pack));
  }
  return j;
}

__attribute__((target("avx512f,avx2"))) idx_t marked_row_avx512(const double *y, const std::uint8_t *picture,
                                                                 idx_t n, std::uint8_t *bgr) {
  const __m512d c16 = _mm512_set1_pd(16), c128 = _mm512_set1_pd(128), zero = _mm512_setzero_pd(),
                top = _mm512_set1_pd(255), half = _mm512_set1_pd(0.5), k_e = _mm512_set1_pd(1.164), k_rr = _mm512_set1_pd(1.596),
                k_gr = _mm512_set1_pd(0.813), k_gb = _mm512_set1_pd(0.391), k_bb = _mm512_set1_pd(2.018),
                cr_r = _mm512_set1_pd(0.439), cr_g = _mm512_set1_pd(0.368), cr_b = _mm512_set1_pd(0.071),
                cb_r = _mm512_set1_pd(-0.148), cb_g = _mm512_set1_pd(0.291), cb_b = _mm512_set1_pd(0.439);
  const __m256i pack = _mm256_setr_epi8(HUSHMARK_PACK_12_OF_16, HUSHMARK_PACK_12_OF_16),
                take_b = _mm256_setr_epi8(HUSHMARK_CHANNEL_OF_4(0), HUSHMARK_CHANNEL_OF_4(0)),
                take_g = _mm256_setr_epi8(HUSHMARK_CHANNEL_OF_4(1), HUSHMARK_CHANNEL_OF_4(1)),
                take_r = _mm256_setr_epi8(HUSHMARK_CHANNEL_OF_4(2), HUSHMARK_CHANNEL_OF_4(2));
  idx_t j = 0;
  // As above: the second load and the second store reach four bytes into
  // the next pixels.
  for (; j + 10 <= n; j += 8) {
    const std::uint8_t *p = picture + 3 * j;
    const __m256i q = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 12)), 1);
    const __m512d B = _mm512_cvtepi32_pd(_mm256_shuffle_epi8(q, take_b)),
                  G = _mm512_cvtepi32_pd(_mm256_shuffle_epi8(q, take_g)),
                  R = _mm512_cvtepi32_pd(_mm256_shuffle_epi8(q, take_r));
    const __m512d cr = _mm512_add_pd(
        _mm512_sub_pd(_mm512_sub_pd(_mm512_mul_pd(cr_r, R), _mm512_mul_pd(cr_g, G)), _mm512_mul_pd(cr_b, B)), c128);
    const __m512d cb = _mm512_add_pd(
        _mm512_add_pd(_mm512_sub_pd(_mm512_mul_pd(cb_r, R), _mm512_mul_pd(cb_g, G)), _mm512_mul_pd(cb_b, B)), c128);
    const __m512d e = _mm512_mul_pd(k_e, _mm512_sub_pd(_mm512_loadu_pd(y + j), c16));
    const __m512d dr = _mm512_sub_pd(cr, c128), db = _mm512_sub_pd(cb, c128);
    const __m512d r = _mm512_add_pd(e, _mm512_mul_pd(k_rr, dr));
    const __m512d g = _mm512_sub_pd(_mm512_sub_pd(e, _mm512_mul_pd(k_gr, dr)), _mm512_mul_pd(k_gb, db));
    const __m512d b = _mm512_add_pd(e, _mm512_mul_pd(k_bb, db));
    const __m256i ri = _mm512_cvttpd_epi32(_mm512_add_pd(_mm512_min_pd(_mm512_max_pd(r, zero), top), half));
    const __m256i gi = _mm512_cvttpd_epi32(_mm512_add_pd(_mm512_min_pd(_mm512_max_pd(g, zero), top), half));
    const __m256i bi = _mm512_cvttpd_epi32(_mm512_add_pd(_mm512_min_pd(_mm512_max_pd(b, zero), top), half));
    const __m256i px =
        _mm256_shuffle_epi8(_mm256_or_si256(bi, _mm256_or_si256(_mm256_slli_epi32(gi, 8), _mm256_slli_epi32(ri, 16))),
                            pack);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(bgr + 3 * j), _mm256_castsi256_si128(px));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(bgr + 3 * j + 12), _mm256_extracti128_si256(px, 1));
  }
  return j;
}

}  // namespace hushmark::kernels

#endif  // HUSHMARK_WIDE_KERNELS
