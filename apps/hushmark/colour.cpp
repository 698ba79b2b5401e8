// The conversions are written once per pixel (planes_pixel) and once more
// for a whole picture two pixels at a time with SSE2 doubles, which every
// x86-64 machine has. Both evaluate the same operations in the same order
// without contraction, so they give the same bits; a test holds them to it.
#include "hushmark/colour.hpp"

#include <emmintrin.h>

namespace hushmark {

void bgr24_to_planes(const std::uint8_t *pixels, int pitch, mat Y, mat Cr, mat Cb) {
  const idx_t h = mat_height(Y), w = mat_width(Y);
  for (idx_t i = 0; i < h; ++i) {
    const std::uint8_t *p = pixels + std::ptrdiff_t(i) * pitch;
    for (idx_t j = 0; j < w; ++j, p += 3) {
      const double B = p[0], G = p[1], R = p[2];
      Y[i][j] = 0.257 * R + 0.504 * G + 0.098 * B + 16;
      Cr[i][j] = 0.439 * R - 0.368 * G - 0.071 * B + 128;
      Cb[i][j] = -0.148 * R - 0.291 * G + 0.439 * B + 128;
    }
  }
}

namespace {

int channel(double x, Display display) {
  if (display == Display::first) return int(std::int16_t(int(x))) & 0xff;
  if (!(x >= 0)) x = 0;  // also not-a-number
  if (x > 255) x = 255;
  return int(x);
}

// Two pixels of the marked display: 32-bit channel values in the two low
// lanes. _mm_max_pd returns its second operand when the first is not a
// number, which is the scalar rule's 0.
struct TwoPixels {
  __m128i red, green, blue;
};
inline TwoPixels marked_pair(const double *y, const double *cr, const double *cb) {
  const __m128d c16 = _mm_set1_pd(16), c128 = _mm_set1_pd(128), zero = _mm_setzero_pd(),
                top = _mm_set1_pd(255);
  const __m128d e = _mm_mul_pd(_mm_set1_pd(1.164), _mm_sub_pd(_mm_loadu_pd(y), c16));
  const __m128d dr = _mm_sub_pd(_mm_loadu_pd(cr), c128), db = _mm_sub_pd(_mm_loadu_pd(cb), c128);
  const __m128d r = _mm_add_pd(e, _mm_mul_pd(_mm_set1_pd(1.596), dr));
  const __m128d g = _mm_sub_pd(_mm_sub_pd(e, _mm_mul_pd(_mm_set1_pd(0.813), dr)), _mm_mul_pd(_mm_set1_pd(0.391), db));
  const __m128d b = _mm_add_pd(e, _mm_mul_pd(_mm_set1_pd(2.018), db));
  auto to_byte = [&](__m128d x) { return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(x, zero), top)); };
  return {to_byte(r), to_byte(g), to_byte(b)};
}

}  // namespace

Rgb planes_pixel(double y, double cr, double cb, Display display) {
  const double e = 1.164 * (y - 16);
  const double tmpr = e + 1.596 * (cr - 128);
  const double tmpg = e - 0.813 * (cr - 128) - 0.391 * (cb - 128);
  const double tmpb = e + 2.018 * (cb - 128);
  return {channel(tmpr, display), channel(tmpg, display), channel(tmpb, display)};
}

void planes_to_bgr24(mat Y, mat Cr, mat Cb, Display display, std::uint8_t *pixels, int pitch) {
  const idx_t h = mat_height(Y), w = mat_width(Y);
  for (idx_t i = 0; i < h; ++i) {
    std::uint8_t *p = pixels + std::ptrdiff_t(i) * pitch;
    const double *y = Y[i], *cr = Cr[i], *cb = Cb[i];
    idx_t j = 0;
    if (display == Display::marked) {
      for (; j + 2 <= w; j += 2, p += 6) {
        const TwoPixels t = marked_pair(y + j, cr + j, cb + j);
        alignas(16) int r[4], g[4], b[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(r), t.red);
        _mm_store_si128(reinterpret_cast<__m128i *>(g), t.green);
        _mm_store_si128(reinterpret_cast<__m128i *>(b), t.blue);
        p[0] = std::uint8_t(b[0]), p[1] = std::uint8_t(g[0]), p[2] = std::uint8_t(r[0]);
        p[3] = std::uint8_t(b[1]), p[4] = std::uint8_t(g[1]), p[5] = std::uint8_t(r[1]);
      }
    }
    for (; j < w; ++j, p += 3) {
      const Rgb c = planes_pixel(y[j], cr[j], cb[j], display);
      p[0] = std::uint8_t(c.blue), p[1] = std::uint8_t(c.green), p[2] = std::uint8_t(c.red);
    }
  }
}

}  // namespace hushmark
