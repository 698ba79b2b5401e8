// Speed of hushmark's redraw: what every arrow key costs besides the blit,
// on a 1920 x 1080 colour picture with a 5-level marking transform and the
// largest detail subband marked (level 1, orientation 2), and on a 512 x 512
// one. The redraw is measured whole and in its parts: the marking of the
// subband, the inverse 9/7 transform as the redraw runs it (a prepared
// object handing each row over; the row conversion inside the redraw is the
// rest of the redraw's time), and the colour conversion of rows read from
// memory at every vector width the machine has. The former per-key inverse (a fresh
// object and a fresh result matrix) is measured too, for comparison.
// The peer (numpy and PyWavelets, the same redraw on the same size) runs
// from bench/hushmark_peer.py; run both back to back with
// bench/run_hushmark.sh so the ratio holds on a noisy machine.
//
// Before any timing the program checks once that the redraw's pixels equal,
// byte for byte, the per-pixel path (add_dwt_sb_smooth into a fresh matrix,
// zu_idwt2D, planes_pixel for every pixel) at both sizes; if they differ
// every benchmark is skipped with an error, so that no figure is reported
// for wrong pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "hushmark/colour.hpp"
#include "hushmark/marking.hpp"
#include "hushmark/screen_model.hpp"
#include "core/cpu.hpp"
#include "zu/simd.h"
#include "zu/wavelet2D.h"

namespace {

using hushmark::Display;
using hushmark::ScreenModel;
using hushmark::SubbandChoice;

constexpr int kWidth = 1920, kHeight = 1080;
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
std::vector<double> smooth_field(std::mt19937 &g, int w, int h) {
  std::vector<double> f(std::size_t(w) * h, 128.0);
  std::uniform_real_distribution<double> u(-1, 1);
  double amplitude = 96;
  for (int cell : {384, 128, 32, 8}) {
    const int gw = w / cell + 2, gh = h / cell + 2;
    std::vector<double> grid(std::size_t(gw) * gh);
    for (double &v : grid) v = amplitude * u(g);
    for (int i = 0; i < h; ++i) {
      const int gi = i / cell;
      const double ti = double(i % cell) / cell;
      for (int j = 0; j < w; ++j) {
        const int gj = j / cell;
        const double tj = double(j % cell) / cell;
        const double *r0 = &grid[std::size_t(gi) * gw + gj], *r1 = r0 + gw;
        const double top = r0[0] + tj * (r0[1] - r0[0]), bottom = r1[0] + tj * (r1[1] - r1[0]);
        f[std::size_t(i) * w + j] += top + ti * (bottom - top);
      }
    }
    amplitude /= 2;
  }
  for (double &v : f) v += 4 * u(g);
  return f;
}

// A w x h picture, 24-bit blue-green-red bytes (rows 3 w bytes apart), the
// same on every call.
const std::vector<std::uint8_t> &picture(int w, int h) {
  static std::map<std::pair<int, int>, std::vector<std::uint8_t>> made;
  std::vector<std::uint8_t> &p = made[{w, h}];
  if (p.empty()) {
    std::mt19937 g(7);
    p.resize(std::size_t(3 * w) * h);
    for (int c = 0; c < 3; ++c) {
      const std::vector<double> f = smooth_field(g, w, h);
      for (std::size_t k = 0; k < f.size(); ++k) p[3 * k + c] = std::uint8_t(f[k] < 0 ? 0 : f[k] > 255 ? 255 : f[k]);
    }
  }
  return p;
}

// The planes of a picture, as ScreenModel makes them.
struct Planes {
  int w, h;
  mat Y = mat_new(h, w), Cr = mat_new(h, w), Cb = mat_new(h, w);
  Planes(int width, int height) : w(width), h(height) { hushmark::bgr24_to_planes(picture(w, h).data(), 3 * w, Y, Cr, Cb); }
  ~Planes() {
    mat_delete(Y);
    mat_delete(Cr);
    mat_delete(Cb);
  }
  Planes(const Planes &) = delete;
  Planes &operator=(const Planes &) = delete;
};

std::unique_ptr<ScreenModel> model_of(int w, int h, int curve) {
  std::unique_ptr<ScreenModel> m = ScreenModel::make(picture(w, h).data(), 3 * w, w, h, choice_with_curve(curve));
  if (!m || !m->draw_noise()) {
    std::fprintf(stderr, "out of memory for a %d x %d screen\n", w, h);
    std::exit(1);
  }
  return m;
}

// The bytes of the per-pixel path for the model's noise and the slope a.
std::vector<std::uint8_t> reference_pixels(const ScreenModel &model, const Planes &planes, double a) {
  const SubbandChoice &c = model.choice();
  const int w = planes.w, h = planes.h, pitch = 3 * w;
  mat marked = mat_new(h, w);
  hushmark::add_dwt_sb_smooth(marked, model.transformed_noise(), model.transform(), c.level, c.orientation, a,
                              kFloor, c.curve);
  mat rebuilt = zu_idwt2D(marked, zu_wavelet_lifting_97, c.nb_levels);
  std::vector<std::uint8_t> p(std::size_t(pitch) * h);
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j) {
      const hushmark::Rgb px = hushmark::planes_pixel(rebuilt[i][j], planes.Cr[i][j], planes.Cb[i][j], Display::marked);
      std::uint8_t *q = &p[std::size_t(i) * pitch + 3 * j];
      q[0] = std::uint8_t(px.blue), q[1] = std::uint8_t(px.green), q[2] = std::uint8_t(px.red);
    }
  mat_delete(rebuilt);
  mat_delete(marked);
  return p;
}

// Both sizes, both curves, each slope in turn on the same model (so that
// the second redraw also shows that the first left nothing behind): true
// when every byte agrees with the per-pixel path. Prints the outcome once.
bool redraw_matches_reference() {
  static const bool same = [] {
    for (auto [w, h] : {std::pair{kWidth, kHeight}, std::pair{512, 512}}) {
      const Planes planes(w, h);
      for (int curve : {3, 1}) {
        const std::unique_ptr<ScreenModel> model = model_of(w, h, curve);
        for (double a : kSlopes) {
          std::vector<std::uint8_t> fast(std::size_t(3 * w) * h);
          if (!model->redraw(a, kFloor, fast.data(), 3 * w) || fast != reference_pixels(*model, planes, a)) {
            std::fprintf(stderr,
                         "\n*** hushmark redraw (%d x %d, curve %d, a = %g) differs from the per-pixel path: "
                         "NO FIGURE IS VALID, every benchmark is skipped ***\n\n",
                         w, h, curve, a);
            return false;
          }
        }
      }
    }
    std::fprintf(stderr,
                 "redraw pixels equal the per-pixel path (%d x %d and 512 x 512, curves 3 and 1, a = %g and %g); "
                 "vector kernels: %s\n",
                 kWidth, kHeight, kSlopes[0], kSlopes[1], zu::cpu::name(zu::cpu::level()));
    return true;
  }();
  return same;
}

bool skip_if_wrong(benchmark::State &state) {
  if (redraw_matches_reference()) return false;
  state.SkipWithError("redraw pixels differ from the per-pixel path");
  return true;
}

// Arguments: width, height (and a third where named).
void sizes(benchmark::internal::Benchmark *b) { b->ArgNames({"w", "h"})->Args({kWidth, kHeight})->Args({512, 512}); }

// The whole redraw, into a pixel buffer that stays (the display surface).
void BM_Redraw(benchmark::State &state) {
  if (skip_if_wrong(state)) return;
  const int w = int(state.range(0)), h = int(state.range(1));
  const std::unique_ptr<ScreenModel> model = model_of(w, h, int(state.range(2)));
  std::vector<std::uint8_t> pixels(std::size_t(3 * w) * h);
  int k = 0;
  for (auto _ : state) {
    model->redraw(kSlopes[k ^= 1], kFloor, pixels.data(), 3 * w);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_Redraw)
    ->ArgNames({"w", "h", "curve"})
    ->Args({kWidth, kHeight, 3})
    ->Args({kWidth, kHeight, 1})
    ->Args({512, 512, 3})
    ->Unit(benchmark::kMillisecond);

// The marking alone: the subband rectangle (960 x 540 at 1080p) rewritten
// with prepared curve values.
void BM_Mark(benchmark::State &state) {
  if (skip_if_wrong(state)) return;
  const int w = int(state.range(0)), h = int(state.range(1));
  const std::unique_ptr<ScreenModel> model = model_of(w, h, 3);
  const SubbandChoice &c = model->choice();
  const auto marker =
      hushmark::SubbandMarker::make(model->transformed_noise(), model->transform(), c.level, c.orientation, c.curve);
  mat out = mat_new(h, w);
  marker->fill(out);
  int k = 0;
  for (auto _ : state) {
    marker->mark(out, kSlopes[k ^= 1], kFloor);
    benchmark::ClobberMemory();
  }
  mat_delete(out);
}
BENCHMARK(BM_Mark)->Apply(sizes)->Unit(benchmark::kMillisecond);

// The inverse as the redraw runs it: one prepared object handing each row
// over (here to a function that only looks at it). The redraw's time less
// this and the marking is what converting the rows in the cache costs.
void BM_InverseRows(benchmark::State &state) {
  if (skip_if_wrong(state)) return;
  const int w = int(state.range(0)), h = int(state.range(1));
  const Planes planes(w, h);
  mat t = zu_dwt2D(planes.Y, zu_wavelet_lifting_97, kLevels);
  zu_wavelet2D_t *wavelet = zu_wavelet2D_new(zu_wavelet_lifting_97, kLevels);
  wavelet->super.set_size(&wavelet->super, w, h);
  auto look = [](void *sum, idx_t, const double *row) { *static_cast<double *>(sum) += row[0]; };
  for (auto _ : state) {
    double sum = 0;
    zu_wavelet2D_itransform_rows(wavelet, t, look, &sum);
    benchmark::DoNotOptimize(sum);
  }
  zu_wavelet2D_delete(wavelet);
  mat_delete(t);
}
BENCHMARK(BM_InverseRows)->Apply(sizes)->Unit(benchmark::kMillisecond);

// The inverse as every key ran it before: a fresh object and a fresh
// result each time, the result released.
void BM_FreshInverse1080p(benchmark::State &state) {
  if (skip_if_wrong(state)) return;
  const Planes planes(kWidth, kHeight);
  mat t = zu_dwt2D(planes.Y, zu_wavelet_lifting_97, kLevels);
  for (auto _ : state) {
    mat rebuilt = zu_idwt2D(t, zu_wavelet_lifting_97, kLevels);
    benchmark::DoNotOptimize(rebuilt[0]);
    mat_delete(rebuilt);
  }
  mat_delete(t);
}
BENCHMARK(BM_FreshInverse1080p)->Unit(benchmark::kMillisecond);

// The colour conversion alone, row after row from memory (no row in the
// cache, unlike in the redraw), into 24-bit blue-green-red bytes with the
// marked display's clamping, at every vector width the machine has (third
// argument: 0 scalar, 1 SSE2, 2 AVX2, 3 AVX-512): what the redraw's
// kernels do, measured on their own.
void BM_ConvertRows(benchmark::State &state) {
  if (skip_if_wrong(state)) return;
  const int w = int(state.range(0)), h = int(state.range(1)), simd = int(state.range(2));
  if (simd > int(zu::cpu::supported())) {
    state.SkipWithError("the processor lacks this vector unit");
    return;
  }
  const Planes planes(w, h);
  const std::uint8_t *bgr = picture(w, h).data();
  std::vector<std::uint8_t> pixels(std::size_t(3 * w) * h);
  for (auto _ : state) {
    for (int i = 0; i < h; ++i)
      hushmark::marked_row_to_bgr24(planes.Y[i], bgr + std::size_t(3 * w) * i, w, pixels.data() + std::size_t(3 * w) * i,
                                    simd);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_ConvertRows)
    ->ArgNames({"w", "h", "simd"})
    ->ArgsProduct({{kWidth}, {kHeight}, {ZU_SIMD_SCALAR, ZU_SIMD_SSE2, ZU_SIMD_AVX2, ZU_SIMD_AVX512}})
    ->Args({512, 512, ZU_SIMD_AVX512})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
