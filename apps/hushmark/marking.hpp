// Subband noise marking: a white Gaussian noise field, and its wavelet
// transform added to one subband of the image's transform with a gain that
// follows each host coefficient through a curve.
//
// Subbands are named by a level L (1 is the finest) and an orientation. Each
// level of the 2D lifting transform splits a block of n samples (along rows
// or columns) into ceil(n / 2) low-pass and floor(n / 2) high-pass ones, the
// low ones first, so with c(n, L) the block size after L such halvings
// (ceil(n / 2^L))
//   H1 = c(h, L), H0 = c(h, L - 1), W1 = c(w, L), W0 = c(w, L - 1)
// and the marked rectangle is exactly the transform's band:
//   1  rows [0, H1)   columns [W1, W0)   top right    (high_low)
//   2  rows [H1, H0)  columns [W1, W0)   bottom right (high_high)
//   3  rows [H1, H0)  columns [0, W1)    bottom left  (low_high)
//   4  rows [0, H1)   columns [0, W1)    the whole top-left block
// at every size, odd or even (zu_wavelet2D_split cuts the same blocks). Any
// other orientation is empty. A level of 0 or less marks only what lies
// inside the matrix: its bounds are the whole width and height.
#pragma once

#include <memory>

#include "hushmark/owners.hpp"
#include "zu/mat_storage.h"

namespace hushmark {

struct SubbandBounds {
  idx_t H1, H0, W1, W0;
};

// The bounds above for a transform of width w and height h; a level of 0 or
// less gives w and h for all four.
SubbandBounds subband_bounds(idx_t w, idx_t h, int level);

// Rows [row0, row1) and columns [col0, col1); empty when either range is.
struct Rect {
  idx_t row0 = 0, row1 = 0, col0 = 0, col1 = 0;
  bool empty() const { return row1 <= row0 || col1 <= col0; }
};

// The rectangle of `orientation` at `level` in a w x h transform.
Rect subband_rect(idx_t w, idx_t h, int level, int orientation);

// Sets m_z[i][j] to the next zu_randn() for i < h, j < w, row by row.
void create_noise(mat m_z, int w, int h);

// The gain curve: 1 |x|, 2 pow(x, 2), 3 pow(|x|, 0.5); any other curve marks
// nothing.
bool curve_known(int curve);
double curve_value(int curve, double x);

// Copies mt into m_markedsb, then inside the subband's rectangle sets
//   m_markedsb[i][j] = (f(x) * a + b) * n + x,  x = mt[i][j], n = m_wn[i][j]
// with f the curve. The three matrices have the same size. hushmark-report
// marks with this whole-matrix form; hushmark marks through SubbandMarker,
// which the tests and the benchmark hold to it.
void add_dwt_sb_smooth(mat m_markedsb, mat m_wn, mat mt, int level, int orientation, double a, double b,
                       int curve);

// The same marking, prepared once for a screen so that every key press costs
// only the rectangle: the curve is evaluated once per coefficient here, and
// mark() rewrites just the rectangle of a matrix that already holds mt
// everywhere else (fill() makes it so).
class SubbandMarker {
 public:
  // Keeps the matrices; they must outlive the marker. Null when memory for
  // the curve values runs out (the allocator says so on stderr).
  static std::unique_ptr<SubbandMarker> make(mat m_wn, mat mt, int level, int orientation, int curve);
  SubbandMarker(const SubbandMarker &) = delete;
  SubbandMarker &operator=(const SubbandMarker &) = delete;

  // Copies mt into out (every coefficient).
  void fill(mat out) const;
  // Writes the marked rectangle into out: equal, bit for bit, to what
  // add_dwt_sb_smooth writes there (two coefficients at a time with SSE2
  // where zu_simd_level() allows it, one at a time otherwise).
  void mark(mat out, double a, double b) const;

 private:
  SubbandMarker(mat m_wn, mat mt, const Rect &rect, bool marks, VecOwner gain);

  mat m_wn_, mt_;
  Rect rect_;
  bool marks_;
  VecOwner gain_;  // f(x) of the rectangle, row by row
};

}  // namespace hushmark
