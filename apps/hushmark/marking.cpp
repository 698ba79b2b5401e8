/*
 * Finds where a wavelet subband lies in a transform matrix and adds scaled noise there, either
 * over a whole matrix in one call or through a marker prepared ahead. Both ways take their
 * rectangle from subband_rect and their gain from curve_value, so they agree on place and
 * strength. An output matrix has to go through fill() before its first mark(), which writes the
 * rectangle alone. Each mark() computes from the host transform and not from the output, so
 * repeated calls replace the marking instead of piling it up.
 */
#include "hushmark/marking.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>

#include "zu/random.h"
#include "zu/simd.h"

namespace hushmark {

namespace {

// The size of a block of n samples after `halvings` lifting levels: each
// keeps the ceil(n / 2) low-pass samples. A block of 1 stays 1, so a level
// far past the picture's size costs no more than its first few halvings.
idx_t low_pass_size(idx_t n, int halvings) {
  for (int k = 0; k < halvings && n > 1; ++k) n = (n + 1) / 2;
  return n;
}

}  // namespace

SubbandBounds subband_bounds(idx_t w, idx_t h, int level) {
  // At level 0 or below both counts are 0, so H1 equals H0 and W1 equals W0: orientations 1 to 3
  // come out empty and 4 covers everything.
  const int coarse = std::max(level, 0), fine = std::max(level - 1, 0);
  return {low_pass_size(h, coarse), low_pass_size(h, fine), low_pass_size(w, coarse), low_pass_size(w, fine)};
}

Rect subband_rect(idx_t w, idx_t h, int level, int orientation) {
  // For w = 5, h = 7 and level 1 the bounds are H1 = 4, H0 = 7, W1 = 3, W0 = 5, so orientation 2
  // is rows 4 to 6 and columns 3 to 4.
  const SubbandBounds s = subband_bounds(w, h, level);
  switch (orientation) {
    case 1: return {0, s.H1, s.W1, s.W0};
    case 2: return {s.H1, s.H0, s.W1, s.W0};
    case 3: return {s.H1, s.H0, 0, s.W1};
    case 4: return {0, s.H1, 0, s.W1};
    default: return {};
  }
}

void create_noise(mat m_z, int w, int h) {
  // The loop order is part of the result: swapping the loops would give another field for the same
  // seed.
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j) m_z[i][j] = zu_randn();
}

bool curve_known(int curve) { return curve >= 1 && curve <= 3; }

double curve_value(int curve, double x) {
  switch (curve) {
    case 1: return std::fabs(x);
    case 2: return std::pow(x, 2);
    case 3: return std::pow(std::fabs(x), 0.5);
    default: return 0;
  }
}

void add_dwt_sb_smooth(mat m_markedsb, mat m_wn, mat mt, int level, int orientation, double a, double b,
                       int curve) {
  // The copy comes before the curve check, so an unknown curve still leaves a complete, unmarked
  // transform in the output.
  mat_copy(m_markedsb, mt);
  const Rect r = subband_rect(mat_width(mt), mat_height(mt), level, orientation);
  if (!curve_known(curve)) return;
  for (idx_t i = r.row0; i < r.row1; ++i)
    for (idx_t j = r.col0; j < r.col1; ++j) {
      const double x = mt[i][j];
      m_markedsb[i][j] = (curve_value(curve, x) * a + b) * m_wn[i][j] + x;
    }
}

std::unique_ptr<SubbandMarker> SubbandMarker::make(mat m_wn, mat mt, int level, int orientation, int curve) {
  const Rect rect = subband_rect(mat_width(mt), mat_height(mt), level, orientation);
  const bool marks = curve_known(curve) && !rect.empty();
  VecOwner gain;
  if (marks) {
    gain.reset(vec_new((rect.row1 - rect.row0) * (rect.col1 - rect.col0)));
    if (!gain) return nullptr;
    double *g = gain.get();
    for (idx_t i = rect.row0; i < rect.row1; ++i)
      for (idx_t j = rect.col0; j < rect.col1; ++j) *g++ = curve_value(curve, mt[i][j]);
  }
  // The constructor is private, which std::make_unique could not reach.
  return std::unique_ptr<SubbandMarker>(new SubbandMarker(m_wn, mt, rect, marks, std::move(gain)));
}

SubbandMarker::SubbandMarker(mat m_wn, mat mt, const Rect &rect, bool marks, VecOwner gain)
    : m_wn_(m_wn), mt_(mt), rect_(rect), marks_(marks), gain_(std::move(gain)) {}

void SubbandMarker::fill(mat out) const { mat_copy(out, mt_); }

void SubbandMarker::mark(mat out, double a, double b) const {
  if (!marks_) return;
  const idx_t cols = rect_.col1 - rect_.col0;
#if defined(__SSE2__)
  const bool pairs = zu_simd_level() >= ZU_SIMD_SSE2;
  const __m128d va = _mm_set1_pd(a), vb = _mm_set1_pd(b);
#endif
  const double *g = gain_.get();
  // The gains are packed without gaps, so g moves on by the rectangle's width per row, while the
  // matrices are reached through their row pointers.
  for (idx_t i = rect_.row0; i < rect_.row1; ++i, g += cols) {
    const double *x = mt_[i] + rect_.col0, *n = m_wn_[i] + rect_.col0;
    double *o = out[i] + rect_.col0;
    idx_t j = 0;
#if defined(__SSE2__)
    // Two coefficients at a time, the same operations in the same order.
    if (pairs)
      for (; j + 2 <= cols; j += 2) {
        const __m128d gain = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(g + j), va), vb);
        _mm_storeu_pd(o + j, _mm_add_pd(_mm_mul_pd(gain, _mm_loadu_pd(n + j)), _mm_loadu_pd(x + j)));
      }
#endif
    // Takes what the pairs left over, column 4 of 5 for instance, or the whole row when pairs are
    // off.
    for (; j < cols; ++j) o[j] = (g[j] * a + b) * n[j] + x[j];
  }
}

}  // namespace hushmark
