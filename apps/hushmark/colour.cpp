// The conversions are written once per pixel (planes_pixel) and once more
// for rows of the marked display in vector kernels: two pixels at a time
// with SSE2 doubles where the compiler targets them (every x86-64 machine),
// four with AVX2 and eight with AVX-512 where the processor has them
// (colour_wide.cpp). All evaluate the same operations in the same order
// without contraction, so they give the same bits; a test holds every kernel
// the machine runs to it.
#include "hushmark/colour.hpp"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "hushmark/colour_kernels.hpp"
#include "zu/simd.h"

namespace hushmark {

void bgr24_to_planes(const std::uint8_t *pixels, int pitch, mat Y, mat Cr, mat Cb) {
  const idx_t h = mat_height(Y), w = mat_width(Y);
  for (idx_t i = 0; i < h; ++i) {
    const std::uint8_t *p = pixels + std::ptrdiff_t(i) * pitch;
    for (idx_t j = 0; j < w; ++j, p += 3) {
      const double B = p[0], G = p[1], R = p[2];
      Y[i][j] = 0.257 * R + 0.504 * G + 0.098 * B + 16;
      Cr[i][j] = cr_of(R, G, B);
      Cb[i][j] = cb_of(R, G, B);
    }
  }
}

namespace {

// Rounded to the nearest byte value (halves up): the round trip through the
// planes is off by at most 0.17, so every pixel comes back as it was.
int channel(double x, Display display) {
  if (display == Display::first) return int(std::int16_t(std::floor(x + 0.5))) & 0xff;
  if (!(x >= 0)) x = 0;  // also not-a-number
  if (x > 255) x = 255;
  return int(x + 0.5);
}

#if defined(__SSE2__)
// Two pixels of the marked display at a time; returns how many pixels it
// did. _mm_max_pd returns its second operand when the first is not a
// number, which is the scalar rule's 0.
idx_t marked_row_sse2(const double *y, const std::uint8_t *q, idx_t n, std::uint8_t *p) {
  const __m128d c16 = _mm_set1_pd(16), c128 = _mm_set1_pd(128), zero = _mm_setzero_pd(), top = _mm_set1_pd(255),
                half = _mm_set1_pd(0.5);
  idx_t j = 0;
  for (; j + 2 <= n; j += 2, p += 6, q += 6) {
    const __m128d B = _mm_set_pd(q[3], q[0]), G = _mm_set_pd(q[4], q[1]), R = _mm_set_pd(q[5], q[2]);
    const __m128d cr = _mm_add_pd(
        _mm_sub_pd(_mm_sub_pd(_mm_mul_pd(_mm_set1_pd(0.439), R), _mm_mul_pd(_mm_set1_pd(0.368), G)),
                   _mm_mul_pd(_mm_set1_pd(0.071), B)),
        c128);
    const __m128d cb = _mm_add_pd(
        _mm_add_pd(_mm_sub_pd(_mm_mul_pd(_mm_set1_pd(-0.148), R), _mm_mul_pd(_mm_set1_pd(0.291), G)),
                   _mm_mul_pd(_mm_set1_pd(0.439), B)),
        c128);
    const __m128d e = _mm_mul_pd(_mm_set1_pd(1.164), _mm_sub_pd(_mm_loadu_pd(y + j), c16));
    const __m128d dr = _mm_sub_pd(cr, c128), db = _mm_sub_pd(cb, c128);
    const __m128d r = _mm_add_pd(e, _mm_mul_pd(_mm_set1_pd(1.596), dr));
    const __m128d g =
        _mm_sub_pd(_mm_sub_pd(e, _mm_mul_pd(_mm_set1_pd(0.813), dr)), _mm_mul_pd(_mm_set1_pd(0.391), db));
    const __m128d b = _mm_add_pd(e, _mm_mul_pd(_mm_set1_pd(2.018), db));
    // 32-bit channel values in the two low lanes.
    alignas(16) int ri[4], gi[4], bi[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(ri),
                    _mm_cvttpd_epi32(_mm_add_pd(_mm_min_pd(_mm_max_pd(r, zero), top), half)));
    _mm_store_si128(reinterpret_cast<__m128i *>(gi),
                    _mm_cvttpd_epi32(_mm_add_pd(_mm_min_pd(_mm_max_pd(g, zero), top), half)));
    _mm_store_si128(reinterpret_cast<__m128i *>(bi),
                    _mm_cvttpd_epi32(_mm_add_pd(_mm_min_pd(_mm_max_pd(b, zero), top), half)));
    p[0] = std::uint8_t(bi[0]), p[1] = std::uint8_t(gi[0]), p[2] = std::uint8_t(ri[0]);
    p[3] = std::uint8_t(bi[1]), p[4] = std::uint8_t(gi[1]), p[5] = std::uint8_t(ri[1]);
  }
  return j;
}
#endif

}  // namespace

Rgb planes_pixel(double y, double cr, double cb, Display display) {
  const double e = 1.164 * (y - 16);
  const double tmpr = e + 1.596 * (cr - 128);
  const double tmpg = e - 0.813 * (cr - 128) - 0.391 * (cb - 128);
  const double tmpb = e + 2.018 * (cb - 128);
  return {channel(tmpr, display), channel(tmpg, display), channel(tmpb, display)};
}

void marked_row_to_bgr24(const double *y, const std::uint8_t *picture, idx_t n, std::uint8_t *bgr, int simd) {
  idx_t j = 0;
#ifdef HUSHMARK_WIDE_KERNELS
  if (simd >= ZU_SIMD_AVX512)
    j = kernels::marked_row_avx512(y, picture, n, bgr);
  else if (simd >= ZU_SIMD_AVX2)
    j = kernels::marked_row_avx2(y, picture, n, bgr);
#endif
#if defined(__SSE2__)
  if (simd >= ZU_SIMD_SSE2) j += marked_row_sse2(y + j, picture + 3 * j, n - j, bgr + 3 * j);
#endif
  for (; j < n; ++j) {
    const std::uint8_t *q = picture + 3 * j;
    const double B = q[0], G = q[1], R = q[2];
    const Rgb c = planes_pixel(y[j], cr_of(R, G, B), cb_of(R, G, B), Display::marked);
    std::uint8_t *p = bgr + 3 * j;
    p[0] = std::uint8_t(c.blue), p[1] = std::uint8_t(c.green), p[2] = std::uint8_t(c.red);
  }
}

void planes_to_bgr24(mat Y, mat Cr, mat Cb, Display display, std::uint8_t *pixels, int pitch) {
  const idx_t h = mat_height(Y), w = mat_width(Y);
  for (idx_t i = 0; i < h; ++i) {
    std::uint8_t *p = pixels + std::ptrdiff_t(i) * pitch;
    for (idx_t j = 0; j < w; ++j, p += 3) {
      const Rgb c = planes_pixel(Y[i][j], Cr[i][j], Cb[i][j], display);
      p[0] = std::uint8_t(c.blue), p[1] = std::uint8_t(c.green), p[2] = std::uint8_t(c.red);
    }
  }
}

}  // namespace hushmark
