// The wavelets undo themselves: the inverse of the forward transform gives
// the signal back within a rounding bound, for both lifting schemes, any
// number of levels and any size up to 64 per side (odd, tiny and empty ones
// included), in one dimension, in two, and as the separable 2D transform of
// the 1D one. Every transform is also deterministic: a prepared object
// called twice and the one-shot form give the same bits (stale work vectors
// or buffers would show there), and the inputs are left unchanged.
//
// Input: the transform and scheme, the levels, two sizes, then the samples,
// 8 bytes each, repeated from the first when there are fewer than the size.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_support.hpp"
#include "zu/separable2D.h"
#include "zu/wavelet.h"
#include "zu/wavelet2D.h"

namespace {

using fuzz::check;

// Samples of magnitude below 1e6 with every exponent down to the
// subnormals: any finite double, reduced modulo 1e6 (exactly); not finite
// ones count as 0.
std::vector<double> samples(fuzz::ByteReader &in) {
  std::vector<double> s;
  while (in.left() > 0) {
    const double d = in.take<double>();
    s.push_back(std::isfinite(d) ? std::fmod(d, 1e6) : 0.0);
  }
  if (s.empty()) s.push_back(0.0);
  return s;
}

// The round-trip error bound. Each lifting step adds to a sample a multiple
// (by at most 1.6) of the sum of two neighbours, and the inverse subtracts
// the same product recomputed from the same neighbours; what is left is the
// rounding of each addition, product and scaling, a few units in the last
// place of the values a level handles, carried through the remaining
// inverse steps. With at most 6 levels (64 samples a side), two passes each
// in 2D, and values growing by a bounded factor per level, the error is a
// fixed multiple of max |x| * 2^-53. Measured: 20 minutes of fuzzing, and a hill
// climb over full-scale signals, never got past 81 times it. 1e-11 * max |x|
// is about 90000 times it: a thousandfold margin over anything seen, and
// still far below a real fault (a wrong or stale sample, or a scale off in
// its tenth digit). Below the normal range the roundings are absolute,
// half of the smallest subnormal each; 2^20 of them make the second term.
double tolerance(double max_abs) { return 1e-11 * max_abs + std::ldexp(1.0, -1054); }

struct Grid {
  idx_t width, height;  // height 1: a 1D signal
};

template <class Rows> double max_abs(Rows rows, Grid g) {
  double m = 0.0;
  for (idx_t r = 0; r < g.height; r++)
    for (idx_t c = 0; c < g.width; c++) m = std::fmax(m, std::fabs(rows[r][c]));
  return m;
}

template <class A, class B> bool same(A a, B b, Grid g) {
  for (idx_t r = 0; r < g.height; r++)
    if (!fuzz::same_bits(&a[r][0], &b[r][0], std::size_t(g.width))) return false;
  return true;
}

template <class A, class B> bool near(A back, B x, Grid g) {
  const double tol = tolerance(max_abs(x, g));
  for (idx_t r = 0; r < g.height; r++)
    for (idx_t c = 0; c < g.width; c++)
      if (!(std::fabs(back[r][c] - x[r][c]) <= tol)) return false;
  return true;
}

// A vector seen as the one row of a grid.
struct OneRow {
  const double *v;
  const double *operator[](idx_t) const { return v; }
};

void check_1d(const zu_wavelet_lifting_t *scheme, int levels, idx_t L, idx_t extra, const std::vector<double> &s) {
  // A prepared object reads the first L samples of a longer input.
  vec input = vec_new(L + extra);
  for (idx_t i = 0; i < L + extra; i++) input[i] = s[std::size_t(i) % s.size()];
  vec x = vec_new(L);
  for (idx_t i = 0; i < L; i++) x[i] = input[i];
  vec input_copy = vec_clone(input);
  const Grid g{L, 1};

  auto *w = zu_wavelet_t_instanciate(static_cast<zu_wavelet_t *>(std::malloc(sizeof(zu_wavelet_t))), 0, scheme,
                                     levels);
  zu_transform_t *t = &w->super;
  t->set_size(t, L);
  vec t1 = static_cast<vec>(t->transform(t, input));
  vec t2 = static_cast<vec>(t->transform(t, input));
  vec t0 = zu_dwt(x, scheme, levels);
  check(vec_length(t1) == L && vec_length(t2) == L && vec_length(t0) == L);
  check(same(OneRow{t1}, OneRow{t2}, g) && same(OneRow{t1}, OneRow{t0}, g));
  check(vec_length(input) == L + extra && same(OneRow{input}, OneRow{input_copy}, Grid{L + extra, 1}));

  vec t1_copy = vec_clone(t1);
  vec r1 = static_cast<vec>(t->itransform(t, t1));
  vec r2 = static_cast<vec>(t->itransform(t, t1));
  vec r0 = zu_idwt(t1, scheme, levels);
  check(vec_length(r1) == L && vec_length(r2) == L && vec_length(r0) == L);
  check(same(OneRow{r1}, OneRow{r2}, g) && same(OneRow{r1}, OneRow{r0}, g));
  check(same(OneRow{t1}, OneRow{t1_copy}, g));
  check(near(OneRow{r1}, OneRow{x}, g));

  t->super.destructor(&t->super);
  for (vec v : {input, x, input_copy, t0, t1, t2, t1_copy, r0, r1, r2}) vec_delete(v);
}

// A matrix of the grid's shape filled row by row with the samples, repeated
// from the first when there are fewer.
mat tiled(const std::vector<double> &s, Grid g) {
  mat x = mat_new(g.height, g.width);
  for (idx_t r = 0; r < g.height; r++)
    for (idx_t c = 0; c < g.width; c++) x[r][c] = s[std::size_t(r * g.width + c) % s.size()];
  return x;
}

bool has_shape(mat m, Grid g) { return mat_height(m) == g.height && mat_width(m) == g.width; }

// The checks of check_1d on a 2D transform, prepared for the grid; with a
// scheme, also against the one-shot 2D wavelet of that scheme and levels.
void check_2d(zu_transform2D_t *t, mat x, Grid g, const zu_wavelet_lifting_t *once, int levels) {
  mat x_copy = mat_clone(x);
  t->set_size(t, g.width, g.height);
  mat t1 = reinterpret_cast<mat>(t->transform(t, reinterpret_cast<Mat>(x)));
  mat t2 = reinterpret_cast<mat>(t->transform(t, reinterpret_cast<Mat>(x)));
  check(has_shape(t1, g) && has_shape(t2, g) && same(t1, t2, g));
  check(same(x, x_copy, g));
  if (once) {
    mat t0 = zu_dwt2D(x, once, levels);
    check(has_shape(t0, g) && same(t0, t1, g));
    mat_delete(t0);
  }

  mat t1_copy = mat_clone(t1);
  mat r1 = reinterpret_cast<mat>(t->itransform(t, reinterpret_cast<Mat>(t1)));
  mat r2 = reinterpret_cast<mat>(t->itransform(t, reinterpret_cast<Mat>(t1)));
  check(has_shape(r1, g) && has_shape(r2, g) && same(r1, r2, g));
  check(same(t1, t1_copy, g));
  if (once) {
    mat r0 = zu_idwt2D(t1, once, levels);
    check(has_shape(r0, g) && same(r0, r1, g));
    mat_delete(r0);
  }
  check(near(r1, x, g));
  for (mat m : {x_copy, t1, t2, t1_copy, r1, r2}) mat_delete(m);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::silence_warnings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  fuzz::ByteReader in(data, size);
  const unsigned kind = in.take<std::uint8_t>();
  // Negative levels count as 0; more than a size allows are no-ops.
  const int levels = int(in.take<std::uint8_t>() % 12) - 2;
  const unsigned a = in.take<std::uint8_t>(), b = in.take<std::uint8_t>();
  const std::vector<double> s = samples(in);
  const zu_wavelet_lifting_t *scheme = kind & 1 ? zu_wavelet_lifting_97 : zu_wavelet_lifting_53;

  switch (kind / 2 % 3) {
    case 0: {
      const idx_t L = a % 65;
      check_1d(scheme, levels, L, L > 0 ? b % 4 : 0, s);
      break;
    }
    case 1: {
      // Sizes of 0 give empty results of their size.
      const Grid g{idx_t(a % 65), idx_t(b % 65)};
      mat x = tiled(s, g);
      auto *w = zu_wavelet2D_t_instanciate(static_cast<zu_wavelet2D_t *>(std::malloc(sizeof(zu_wavelet2D_t))), 0,
                                           scheme, levels);
      check_2d(&w->super, x, g, scheme, levels);
      w->super.super.destructor(&w->super.super);
      mat_delete(x);
      break;
    }
    case 2: {
      // The separable transform needs at least one row and one column.
      const Grid g{idx_t(1 + a % 64), idx_t(1 + b % 64)};
      mat x = tiled(s, g);
      auto *w = zu_wavelet_t_instanciate(static_cast<zu_wavelet_t *>(std::malloc(sizeof(zu_wavelet_t))), 0, scheme,
                                         levels);
      auto *sep = zu_separable2D_t_instanciate(
          static_cast<zu_separable2D_t *>(std::malloc(sizeof(zu_separable2D_t))), 0, &w->super);
      check_2d(&sep->super, x, g, nullptr, levels);
      sep->super.super.destructor(&sep->super.super);
      w->super.super.destructor(&w->super.super);
      mat_delete(x);
      break;
    }
  }
  return 0;
}
