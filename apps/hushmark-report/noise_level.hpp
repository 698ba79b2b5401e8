// The observer's two coefficients as what they did to the picture: the
// root-mean-square amplitude, in grey levels of the luminance, of the noise
// that hushmark adds to a picture through one subband. Coefficients depend on
// the picture (the gain follows its own wavelet coefficients through the
// curve) and on the subband; this amplitude does not, so thresholds of
// different pictures and subbands compare.
//
// The noise is made as hushmark makes it: a white Gaussian field, its 9/7
// transform, the subband's coefficients scaled by (f(x) * a + b) for host
// coefficients x, and the inverse transform. For a given picture, subband and
// curve the added luminance is a * U + b * V, with U the inverse transform of
// f(x) * n and V that of n on the subband alone, so its mean square over the
// picture's P pixels is
//   (a^2 <U,U> + 2ab <U,V> + b^2 <V,V>) / P
// and three sums per picture and subband serve every pair of coefficients.
//
// The field is drawn with a fixed seed, so a report is the same every time;
// the observer saw another draw of the same kind. The amplitude of one draw
// departs from the expected one by about 1 / sqrt(2 N) relative for a
// subband of N coefficients.
//
// The transform has as many levels as the subband's own level: the log does
// not keep the playlist's number of levels. Orientations 1 to 3 of a level
// are the same with any deeper transform; the top-left block (orientation 4)
// is then that level's low-pass block alone.
#pragma once

#include "zu/mat_storage.h"

namespace hushmark_report {

// Subbands beyond this level are not measured (a picture of a billion
// pixels has some 15 levels).
constexpr int kMaxMeasuredLevel = 30;

constexpr int kNoiseSeed = 20240517;

struct NoiseEnergy {
  double uu = 0, uv = 0, vv = 0;  // the sums above
  double pixels = 0;
  bool measured = false;  // false for a level outside 0 .. kMaxMeasuredLevel or an empty picture
  // The amplitude for coefficients a and b; NaN when not measured.
  double rms(double a, double b) const;
};

// The sums for luminance Y (height x width), a subband and a curve.
NoiseEnergy noise_energy(mat Y, int level, int orientation, int curve);

// New matrix: Y marked with coefficients a and b as hushmark marks it (the
// same fixed-seed field as noise_energy), before any rounding to pixels.
// NULL for a level outside 0 .. kMaxMeasuredLevel.
mat marked_luminance(mat Y, int level, int orientation, int curve, double a, double b);

}  // namespace hushmark_report
