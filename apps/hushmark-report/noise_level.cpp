/*
 * Measures how strongly a pair of coefficients changes a picture's luminance, and builds the
 * marked luminance itself. Both entry points transform the picture, take the seeded field from
 * transformed_noise and invert the result. noise_energy reduces it to three dot products, which
 * NoiseEnergy::rms combines for a given a and b without another transform.
 */
#include "hushmark-report/noise_level.hpp"

#include <cmath>
#include <initializer_list>
#include <limits>

#include "hushmark/marking.hpp"
#include "zu/random.h"
#include "zu/wavelet2D.h"

namespace hushmark_report {

namespace {

bool measurable(mat Y, int level) {
  return level >= 0 && level <= kMaxMeasuredLevel && mat_height(Y) > 0 && mat_width(Y) > 0;
}

// The transformed noise field hushmark would draw for this picture, from
// the fixed seed.
mat transformed_noise(idx_t w, idx_t h, int levels) {
  mat z = mat_new(h, w);
  if (!z) return nullptr;
  // Seeding right before the draw gives both callers the same field for the same size; otherwise
  // it would depend on earlier draws.
  zu_seed(kNoiseSeed);
  hushmark::create_noise(z, int(w), int(h));
  mat n = zu_dwt2D(z, zu_wavelet_lifting_97, levels);
  mat_delete(z);
  return n;
}

double dot(mat a, mat b) {
  double s = 0;
  for (idx_t i = 0; i < mat_height(a); ++i)
    for (idx_t j = 0; j < mat_width(a); ++j) s += a[i][j] * b[i][j];
  return s;
}

}  // namespace

double NoiseEnergy::rms(double a, double b) const {
  if (!measured) return std::numeric_limits<double>::quiet_NaN();
  const double square = (a * a * uu + 2 * a * b * uv + b * b * vv) / pixels;
  // Rounding can push a cancelling sum just below zero, and its root would then be NaN, the mark
  // of an unmeasured picture.
  return std::sqrt(std::max(square, 0.0));
}

NoiseEnergy noise_energy(mat Y, int level, int orientation, int curve) {
  NoiseEnergy e;
  if (!measurable(Y, level)) return e;
  const idx_t w = mat_width(Y), h = mat_height(Y);
  e.measured = true;
  e.pixels = double(w) * double(h);
  const hushmark::Rect r = hushmark::subband_rect(w, h, level, orientation);
  // An empty subband or unknown curve keeps measured true with zero sums, so finite coefficients
  // give an amplitude of 0, not NaN.
  if (r.empty() || !hushmark::curve_known(curve)) return e;
  // Any matrix memory cannot hold leaves the subband unmeasured.
  mat mt = zu_dwt2D(Y, zu_wavelet_lifting_97, level);
  mat n = transformed_noise(w, h, level);
  mat fn = mat_new_zeros(h, w), sn = mat_new_zeros(h, w);
  mat u = nullptr, v = nullptr;
  if (mt && n && fn && sn) {
    // Coefficients outside the rectangle stay zero, so each inverse transform carries this
    // subband's noise alone.
    for (idx_t i = r.row0; i < r.row1; ++i)
      for (idx_t j = r.col0; j < r.col1; ++j) {
        fn[i][j] = hushmark::curve_value(curve, mt[i][j]) * n[i][j];
        sn[i][j] = n[i][j];
      }
    u = zu_idwt2D(fn, zu_wavelet_lifting_97, level);
    v = zu_idwt2D(sn, zu_wavelet_lifting_97, level);
  }
  if (u && v) {
    e.uu = dot(u, u);
    e.uv = dot(u, v);
    e.vv = dot(v, v);
  } else {
    e.measured = false;
  }
  for (mat m : {mt, n, fn, sn, u, v})
    if (m) mat_delete(m);
  return e;
}

// The caller owns the returned matrix; null also comes back when one of the working matrices could
// not be made.
mat marked_luminance(mat Y, int level, int orientation, int curve, double a, double b) {
  if (!measurable(Y, level)) return nullptr;
  const idx_t w = mat_width(Y), h = mat_height(Y);
  mat mt = zu_dwt2D(Y, zu_wavelet_lifting_97, level);
  mat n = transformed_noise(w, h, level);
  mat marked = mat_new(h, w);
  mat out = nullptr;
  if (mt && n && marked) {
    hushmark::add_dwt_sb_smooth(marked, n, mt, level, orientation, a, b, curve);
    out = zu_idwt2D(marked, zu_wavelet_lifting_97, level);
  }
  for (mat m : {mt, n, marked})
    if (m) mat_delete(m);
  return out;
}

}  // namespace hushmark_report
