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
// What the report gives is the amplitude to expect from the pair: the
// observer saw one draw of the noise, whose amplitude departs from the
// expected one by about 1 / sqrt(2 N) relative, N being the subband's
// effective number of coefficients (sum g^2)^2 / sum g^4 over the gains
// g = f(x) * a + b: all of them for an even gain, far fewer where a few
// strong coefficients take most of it (for the sample rose's diagonal detail
// of level 1 at a slope near its threshold, 4,900 of 14,700, some 1 %; for
// the sky's top-left block at level 2 of 4 with the square curve, 250 of
// 6,000, some 4 %). So the sums are averaged over
// kNoiseDraws fields drawn from fixed seeds, which brings the report within a
// quarter of that of the expected amplitude, the same every time.
//
// The transforms have the levels the session's own had (the playlist's, see
// session_levels.hpp): the top-left block of orientation 4 holds the coarser
// subbands of a deeper transform, and at odd sizes the marked rectangle's
// edge rows and columns fall in another band of a deeper one.
#pragma once

#include "zu/mat_storage.h"

namespace hushmark_report {

// Transforms of more levels are not measured (a picture of a billion
// pixels has some 15 levels).
constexpr int kMaxMeasuredLevel = 30;

// Draw k is seeded with kNoiseSeed + k.
constexpr int kNoiseSeed = 20240517;
constexpr int kNoiseDraws = 16;

struct NoiseEnergy {
  double uu = 0, uv = 0, vv = 0;  // the sums above, averaged over the draws
  double pixels = 0;
  bool measured = false;  // false for levels outside 0 .. kMaxMeasuredLevel, a level outside 0 .. levels or an
                          // empty picture
  // The amplitude for coefficients a and b; NaN when not measured.
  double rms(double a, double b) const;
};

// The sums for luminance Y (height x width), transforms of `levels` levels,
// a subband and a curve.
NoiseEnergy noise_energy(mat Y, int levels, int level, int orientation, int curve);

// New matrix: Y marked with coefficients a and b as hushmark marks it with
// transforms of `levels` levels, with noise_energy's field number `draw`
// (0 to kNoiseDraws - 1), before any rounding to pixels. NULL where
// noise_energy measures nothing.
mat marked_luminance(mat Y, int levels, int level, int orientation, int curve, double a, double b, int draw);

}  // namespace hushmark_report
