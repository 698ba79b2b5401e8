// Speed of hushmark's redraw: what every arrow key costs besides the blit,
// on a 1920 x 1080 colour picture with a 5-level marking transform and the
// largest detail subband marked (level 1, orientation 2). The redraw is
// measured whole and in its three parts (marking of the subband, inverse
// 9/7 transform on a fresh object, colour conversion into 24-bit pixels),
// with the inverse also on a prepared object to show what the fresh one
// costs.
// The peer (numpy and PyWavelets, the same redraw on the same size) runs
// from bench/hushmark_peer.py; run both back to back with
// bench/run_hushmark.sh so the ratio holds on a noisy machine.
//
// Before any timing the program checks once that the redraw's pixels equal,
// byte for byte, the per-pixel path (add_dwt_sb_smooth into a fresh matrix,
// zu_idwt2D, planes_pixel for every pixel); if they differ every benchmark
// is skipped with an error, so that no figure is reported for wrong pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "hushmark/colour.hpp"
#include "hushmark/marking.hpp"
#include "hushmark/screen_model.hpp"
#include "zu/wavelet2D.h"

namespace {

using hushmark::Display;
using hushmark::ScreenModel;
using hushmark::SubbandChoice;

constexpr int kWidth = 1920, kHeight = 1080, kPitch = 3 * kWidth;
constexpr int kLevels = 5;

// The two slopes a redraw alternates between (one Up key apart), so that no
// two successive redraws mark the same values, and the floor. They make the
// marks plainly visible (about half the bytes change) and push a few
// thousand channel values past 0..255 in the picture's brightest and darkest
// spots, so the check below also covers the clamping.
constexpr double kSlopes[2] = {0.5, 1.0};
constexpr double kFloor = 0.25;

// The screen the benchmarks draw: the largest detail subband, with the given
// curve (3 is pow(|x|, 0.5), the most expensive; 1 is |x|).
SubbandChoice choice_with_curve(int curve) { return {kLevels, 1, 2, curve}; }

// A smooth, natural-looking random channel: octaves of value noise (random
// values on ever finer grids, bilinearly interpolated, with halving
// amplitudes) plus a little grain, around mid-grey; the range is wide enough
// that a few spots saturate, as in photographs.
std::vector<double> smooth_field(std::mt19937 &g) {
  std::vector<double> f(std::size_t(kWidth) * kHeight, 128.0);
  std::uniform_real_distribution<double> u(-1, 1);
  double amplitude = 96;
  for (int cell : {384, 128, 32, 8}) {
    const int gw = kWidth / cell + 2, gh = kHeight / cell + 2;
    std::vector<double> grid(std::size_t(gw) * gh);
    for (double &v : grid) v = amplitude * u(g);
    for (int i = 0; i < kHeight; ++i) {
      const int gi = i / cell;
      const double ti = double(i % cell) / cell;
      for (int j = 0; j < kWidth; ++j) {
        const int gj = j / cell;
        const double tj = double(j % cell) / cell;
        const double *r0 = &grid[std::size_t(gi) * gw + gj], *r1 = r0 + gw;
        const double top = r0[0] + tj * (r0[1] - r0[0]), bottom = r1[0] + tj * (r1[1] - r1[0]);
        f[std::size_t(i) * kWidth + j] += top + ti * (bottom - top);
      }
    }
    amplitude /= 2;
  }
  for (double &v : f) v += 4 * u(g);
  return f;
}

// The picture, 24-bit blue-green-red bytes, the same on every call.
const std::vector<std::uint8_t> &picture() {
  static const std::vector<std::uint8_t> bgr = [] {
    std::mt19937 g(7);
    std::vector<std::uint8_t> p(std::size_t(kPitch) * kHeight);
    for (int c = 0; c < 3; ++c) {
      const std::vector<double> f = smooth_field(g);
      for (std::size_t k = 0; k < f.size(); ++k)
        p[3 * k + c] = std::uint8_t(f[k] < 0 ? 0 : f[k] > 255 ? 255 : f[k]);
    }
    return p;
  }();
  return bgr;
}

// The planes of the picture, as ScreenModel makes them.
struct Planes {
  mat Y = mat_new(kHeight, kWidth), Cr = mat_new(kHeight, kWidth), Cb = mat_new(kHeight, kWidth);
  Planes() { hushmark::bgr24_to_planes(picture().data(), kPitch, Y, Cr, Cb); }
  ~Planes() {
    mat_delete(Y);
    mat_delete(Cr);
    mat_delete(Cb);
  }
  Planes(const Planes &) = delete;
  Planes &operator=(const Planes &) = delete;
};

// The bytes of the per-pixel path for the model's noise and the slope a.
std::vector<std::uint8_t> reference_pixels(const ScreenModel &model, const Planes &planes, double a) {
  const SubbandChoice &c = model.choice();
  mat marked = mat_new(kHeight, kWidth);
  hushmark::add_dwt_sb_smooth(marked, model.transformed_noise(), model.transform(), c.level, c.orientation, a,
                              kFloor, c.curve);
  mat rebuilt = zu_idwt2D(marked, zu_wavelet_lifting_97, c.nb_levels);
  std::vector<std::uint8_t> p(std::size_t(kPitch) * kHeight);
  for (int i = 0; i < kHeight; ++i)
    for (int j = 0; j < kWidth; ++j) {
      const hushmark::Rgb px = hushmark::planes_pixel(rebuilt[i][j], planes.Cr[i][j], planes.Cb[i][j], Display::marked);
      std::uint8_t *q = &p[std::size_t(i) * kPitch + 3 * j];
      q[0] = std::uint8_t(px.blue), q[1] = std::uint8_t(px.green), q[2] = std::uint8_t(px.red);
    }
  mat_delete(rebuilt);
  mat_delete(marked);
  return p;
}

// Both curves, each slope in turn on the same model (so that the second
// redraw also shows that the first left nothing behind): true when every
// byte agrees with the per-pixel path. Prints the outcome once.
bool redraw_matches_reference() {
  static const bool same = [] {
    const Planes planes;
    for (int curve : {3, 1}) {
      ScreenModel model(picture().data(), kPitch, kWidth, kHeight, choice_with_curve(curve));
      for (double a : kSlopes) {
        std::vector<std::uint8_t> fast(std::size_t(kPitch) * kHeight);
        model.redraw(a, kFloor, fast.data(), kPitch);
        if (fast != reference_pixels(model, planes, a)) {
          std::fprintf(stderr,
                       "\n*** hushmark redraw (curve %d, a = %g) differs from the per-pixel path: "
                       "NO FIGURE IS VALID, every benchmark is skipped ***\n\n",
                       curve, a);
          return false;
        }
      }
    }
    std::fprintf(stderr, "redraw pixels equal the per-pixel path (curves 3 and 1, a = %g and %g)\n", kSlopes[0],
                 kSlopes[1]);
    return true;
  }();
  return same;
}

bool skip_if_wrong(benchmark::State &state) {
  if (redraw_matches_reference()) return false;
  state.SkipWithError("redraw pixels differ from the per-pixel path");
  return true;
}

// The whole redraw, into a pixel buffer that stays (the display surface).
void BM_Redraw1080p(benchmark::State &state) {
  if (skip_if_wrong(state)) return;
  ScreenModel model(picture().data(), kPitch, kWidth, kHeight, choice_with_curve(int(state.range(0))));
  std::vector<std::uint8_t> pixels(std::size_t(kPitch) * kHeight);
  model.draw_noise();
  int k = 0;
  for (auto _ : state) {
    model.redraw(kSlopes[k ^= 1], kFloor, pixels.data(), kPitch);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_Redraw1080p)->ArgName("curve")->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond);

// The marking alone: the 960 x 540 rectangle rewritten with prepared curve
// values.
void BM_Mark1080p(benchmark::State &state) {
  if (skip_if_wrong(state)) return;
  ScreenModel model(picture().data(), kPitch, kWidth, kHeight, choice_with_curve(3));
  model.draw_noise();
  const SubbandChoice &c = model.choice();
  hushmark::SubbandMarker marker(model.transformed_noise(), model.transform(), c.level, c.orientation, c.curve);
  mat out = mat_new(kHeight, kWidth);
  marker.fill(out);
  int k = 0;
  for (auto _ : state) {
    marker.mark(out, kSlopes[k ^= 1], kFloor);
    benchmark::ClobberMemory();
  }
  mat_delete(out);
}
BENCHMARK(BM_Mark1080p)->Unit(benchmark::kMillisecond);

// The inverse alone, as the redraw calls it: a fresh object and a fresh
// result each time, the result released.
void BM_FreshInverse1080p(benchmark::State &state) {
  if (skip_if_wrong(state)) return;
  const Planes planes;
  mat t = zu_dwt2D(planes.Y, zu_wavelet_lifting_97, kLevels);
  for (auto _ : state) {
    mat rebuilt = zu_idwt2D(t, zu_wavelet_lifting_97, kLevels);
    benchmark::DoNotOptimize(rebuilt[0]);
    mat_delete(rebuilt);
  }
  mat_delete(t);
}
BENCHMARK(BM_FreshInverse1080p)->Unit(benchmark::kMillisecond);

// The same inverse on one object prepared for the size (its work buffer kept
// between calls, the result still fresh): the difference from the line above
// is what the fresh object's buffer costs each key press.
void BM_PreparedInverse1080p(benchmark::State &state) {
  if (skip_if_wrong(state)) return;
  const Planes planes;
  mat t = zu_dwt2D(planes.Y, zu_wavelet_lifting_97, kLevels);
  zu_wavelet2D_t *w = zu_wavelet2D_t_instanciate(static_cast<zu_wavelet2D_t *>(std::malloc(sizeof(zu_wavelet2D_t))),
                                                 0, zu_wavelet_lifting_97, kLevels);
  w->super.set_size(&w->super, kWidth, kHeight);
  for (auto _ : state) {
    mat rebuilt = reinterpret_cast<mat>(w->super.itransform(&w->super, reinterpret_cast<Mat>(t)));
    benchmark::DoNotOptimize(rebuilt[0]);
    mat_delete(rebuilt);
  }
  w->super.super.destructor(&w->super.super);
  mat_delete(t);
}
BENCHMARK(BM_PreparedInverse1080p)->Unit(benchmark::kMillisecond);

// The colour conversion alone: the marked display's clamping into 24-bit
// blue-green-red bytes.
void BM_PlanesToBgr24Marked1080p(benchmark::State &state) {
  if (skip_if_wrong(state)) return;
  const Planes planes;
  std::vector<std::uint8_t> pixels(std::size_t(kPitch) * kHeight);
  for (auto _ : state) {
    hushmark::planes_to_bgr24(planes.Y, planes.Cr, planes.Cb, Display::marked, pixels.data(), kPitch);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_PlanesToBgr24Marked1080p)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
