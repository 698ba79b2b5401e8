/*
 * Measures the noise that one subband's gains put into a luminance matrix. noise_energy transforms
 * the picture once, then for each seeded draw inverts two subband-only matrices and averages their
 * inner products; NoiseEnergy::rms turns those sums into an amplitude without further transforms.
 * marked_luminance seeds its draw the same way, so both work on the same field.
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

bool measurable(mat Y, int levels, int level) {
  return levels >= 0 && levels <= kMaxMeasuredLevel && level >= 0 && level <= levels && mat_height(Y) > 0 &&
         mat_width(Y) > 0;
}

// The transformed noise field of draw `draw`, made as hushmark makes its own.
mat transformed_noise(idx_t w, idx_t h, int levels, int draw) {
  mat z = mat_new(h, w);
  if (!z) return nullptr;
  // Reseeding before each field ties it to its draw number, whatever was drawn earlier.
  zu_seed(kNoiseSeed + draw);
  hushmark::create_noise(z, int(w), int(h));
  mat n = zu_dwt2D(z, zu_wavelet_lifting_97, levels);
  mat_delete(z);
  return n;
}

// <a,a>, <a,b> and <b,b> in one pass.
struct Products {
  double aa = 0, ab = 0, bb = 0;
};
Products products(mat a, mat b) {
  Products p;
  for (idx_t i = 0; i < mat_height(a); ++i) {
    const double *x = a[i], *y = b[i];
    for (idx_t j = 0; j < mat_width(a); ++j) {
      p.aa += x[j] * x[j];
      p.ab += x[j] * y[j];
      p.bb += y[j] * y[j];
    }
  }
  return p;
}

}  // namespace

double NoiseEnergy::rms(double a, double b) const {
  if (!measured) return std::numeric_limits<double>::quiet_NaN();
  const double square = (a * a * uu + 2 * a * b * uv + b * b * vv) / pixels;
  // Rounding can push a sum that cancels just below zero, and sqrt would then give NaN: uu = 4, uv
  // = -2, vv = 1 with a = 1, b = 2 gives 4 - 8 + 4 = 0.
  return std::sqrt(std::max(square, 0.0));
}

NoiseEnergy noise_energy(mat Y, int levels, int level, int orientation, int curve) {
  NoiseEnergy e;
  if (!measurable(Y, levels, level)) return e;
  const idx_t w = mat_width(Y), h = mat_height(Y);
  e.measured = true;
  e.pixels = double(w) * double(h);
  const hushmark::Rect r = hushmark::subband_rect(w, h, level, orientation);
  // Leaves measured true with zero sums, so rms gives 0 here, not NaN.
  if (r.empty() || !hushmark::curve_known(curve)) return e;
  // Any matrix memory cannot hold leaves the subband unmeasured.
  mat mt = zu_dwt2D(Y, zu_wavelet_lifting_97, levels);
  // Zeroed once for all draws: each draw overwrites the whole rectangle and nothing outside it, so
  // the inverse transforms carry this subband alone.
  mat fn = mat_new_zeros(h, w), sn = mat_new_zeros(h, w);
  for (int draw = 0; draw < kNoiseDraws && e.measured; ++draw) {
    mat n = mt && fn && sn ? transformed_noise(w, h, levels, draw) : nullptr;
    mat u = nullptr, v = nullptr;
    if (n) {
      for (idx_t i = r.row0; i < r.row1; ++i)
        for (idx_t j = r.col0; j < r.col1; ++j) {
          fn[i][j] = hushmark::curve_value(curve, mt[i][j]) * n[i][j];
          sn[i][j] = n[i][j];
        }
      u = zu_idwt2D(fn, zu_wavelet_lifting_97, levels);
      v = zu_idwt2D(sn, zu_wavelet_lifting_97, levels);
    }
    if (u && v) {
      const Products p = products(u, v);
      e.uu += p.aa / kNoiseDraws;
      e.uv += p.ab / kNoiseDraws;
      e.vv += p.bb / kNoiseDraws;
    } else {
      // Ends the loop. Sums from earlier draws may remain, but rms tests measured before using
      // them.
      e.measured = false;
    }
    for (mat m : {n, u, v})
      if (m) mat_delete(m);
  }
  for (mat m : {mt, fn, sn})
    if (m) mat_delete(m);
  return e;
}

mat marked_luminance(mat Y, int levels, int level, int orientation, int curve, double a, double b, int draw) {
  if (!measurable(Y, levels, level) || draw < 0 || draw >= kNoiseDraws) return nullptr;
  const idx_t w = mat_width(Y), h = mat_height(Y);
  mat mt = zu_dwt2D(Y, zu_wavelet_lifting_97, levels);
  mat n = transformed_noise(w, h, levels, draw);
  mat marked = mat_new(h, w);
  mat out = nullptr;
  if (mt && n && marked) {
    hushmark::add_dwt_sb_smooth(marked, n, mt, level, orientation, a, b, curve);
    out = zu_idwt2D(marked, zu_wavelet_lifting_97, levels);
  }
  for (mat m : {mt, n, marked})
    if (m) mat_delete(m);
  // The caller owns this matrix; it is also null when one of the matrices above could not be made.
  return out;
}

}  // namespace hushmark_report
