// Speed and memory of the lifting wavelets. The peer (PyWavelets, bior4.4,
// the same sizes and levels) runs from bench/wavelet_peer.py; run both back
// to back with bench/run_wavelet.sh so the ratio holds on a noisy machine.
//
// Every benchmark is labelled with the lifting kernel that ran (capped by
// ZU_SIMD=scalar|sse2|avx2|avx512). The "Into" forms write into storage the
// caller keeps, so they time the lifting and its copies without the fresh
// pages of new results; BM_CopyBound is the memory floor of the same work.
//
// Memory is shown by counting allocations: this program interposes malloc,
// calloc, realloc, posix_memalign and free and reports, per benchmark, the
// blocks and bytes one transform obtains (as counters "allocs" and "MB").
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "core/cpu.hpp"
#include "transform/lifting.hpp"
#include "wavelet_inputs.hpp"
#include "zu/wavelet2D.h"

// ---- counting allocator ----------------------------------------------------

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void __libc_free(void *);
}

namespace {
struct Counts {
  long blocks = 0;
  double bytes = 0;
} counts;
bool counting = false;
void note(size_t n) {
  if (counting) {
    ++counts.blocks;
    counts.bytes += double(n);
  }
}
}  // namespace

extern "C" {
void *malloc(size_t n) {
  note(n);
  return __libc_malloc(n);
}
void *calloc(size_t k, size_t n) {
  note(k * n);
  return __libc_calloc(k, n);
}
void *realloc(void *p, size_t n) {
  note(n);
  return __libc_realloc(p, n);
}
int posix_memalign(void **p, size_t align, size_t n) {
  note(n);
  *p = __libc_memalign(align, n);
  return *p ? 0 : 12;
}
void free(void *p) { __libc_free(p); }
}

namespace {

// Runs f once with the allocation counter on and reports what it obtained,
// and the lifting kernel it ran.
template <class F>
void report_memory(benchmark::State &state, F &&f) {
  counts = Counts{};
  counting = true;
  f();
  counting = false;
  state.counters["allocs"] = double(counts.blocks);
  state.counters["MB"] = counts.bytes / 1e6;
  state.SetLabel(zu::lifting::last_kernel());
}

// 1D 9/7, 2^20 samples, 4 levels, forward then inverse, fresh results.
void BM_Wavelet1D_97_Prepared(benchmark::State &state) {
  const idx_t n = idx_t(state.range(0));
  vec v = random_signal(n);
  zu_wavelet_t *w = zu_wavelet_t_instanciate(static_cast<zu_wavelet_t *>(std::malloc(sizeof(zu_wavelet_t))), 0,
                                             zu_wavelet_lifting_97, 4);
  __zu_transform_set_size(&w->super, n);
  auto once = [&] {
    vec t = static_cast<vec>(__zu_transform(&w->super, v));
    vec b = static_cast<vec>(__zu_itransform(&w->super, t));
    vec_delete(t);
    vec_delete(b);
  };
  for (auto _ : state) once();
  report_memory(state, once);
  w->super.super.destructor(&w->super.super);
  vec_delete(v);
}
BENCHMARK(BM_Wavelet1D_97_Prepared)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The same through the one-shot functions (a private object per call).
void BM_Wavelet1D_97_OneShot(benchmark::State &state) {
  const idx_t n = idx_t(state.range(0));
  vec v = random_signal(n);
  auto once = [&] {
    vec t = zu_dwt(v, zu_wavelet_lifting_97, 4);
    vec b = zu_idwt(t, zu_wavelet_lifting_97, 4);
    vec_delete(t);
    vec_delete(b);
  };
  for (auto _ : state) once();
  report_memory(state, once);
  vec_delete(v);
}
BENCHMARK(BM_Wavelet1D_97_OneShot)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

mat apply2D(zu_wavelet2D_t *w, mat m, bool fwd) {
  Mat in = reinterpret_cast<Mat>(m);
  return reinterpret_cast<mat>(fwd ? w->super.transform(&w->super, in) : w->super.itransform(&w->super, in));
}

zu_wavelet2D_t *new_wavelet2D(int levels) {
  return zu_wavelet2D_t_instanciate(static_cast<zu_wavelet2D_t *>(std::malloc(sizeof(zu_wavelet2D_t))), 0,
                                    zu_wavelet_lifting_97, levels);
}

// 2D 9/7, 2048 x 2048, 5 levels, forward then inverse on a prepared object.
void BM_Wavelet2D_97_Prepared(benchmark::State &state) {
  const idx_t n = idx_t(state.range(0));
  mat m = random_image(n, n);
  zu_wavelet2D_t *w = new_wavelet2D(5);
  w->super.set_size(&w->super, n, n);
  auto once = [&] {
    mat t = apply2D(w, m, true);
    mat b = apply2D(w, t, false);
    mat_delete(t);
    mat_delete(b);
  };
  for (auto _ : state) once();
  report_memory(state, once);
  w->super.super.destructor(&w->super.super);
  mat_delete(m);
}
BENCHMARK(BM_Wavelet2D_97_Prepared)->Arg(2048)->Unit(benchmark::kMillisecond);

// The same through zu_dwt2D / zu_idwt2D (a fresh object and buffer per call).
void BM_Wavelet2D_97_OneShot(benchmark::State &state) {
  const idx_t n = idx_t(state.range(0));
  mat m = random_image(n, n);
  auto once = [&] {
    mat t = zu_dwt2D(m, zu_wavelet_lifting_97, 5);
    mat b = zu_idwt2D(t, zu_wavelet_lifting_97, 5);
    mat_delete(t);
    mat_delete(b);
  };
  for (auto _ : state) once();
  report_memory(state, once);
  mat_delete(m);
}
BENCHMARK(BM_Wavelet2D_97_OneShot)->Arg(2048)->Unit(benchmark::kMillisecond);

// Inverse of a 1920 x 1080 image with 5 levels on a fresh object each time:
// create, inverse, destroy (and release the result), as the experiment
// program does on every key press.
void BM_Wavelet2D_97_FreshInverse1080p(benchmark::State &state) {
  const int levels = int(state.range(0));
  mat img = random_image(1080, 1920);
  mat t = zu_dwt2D(img, zu_wavelet_lifting_97, levels);
  auto once = [&] {
    zu_wavelet2D_t *w = new_wavelet2D(levels);
    mat b = apply2D(w, t, false);
    w->super.super.destructor(&w->super.super);
    mat_delete(b);
  };
  for (auto _ : state) once();
  report_memory(state, once);
  mat_delete(t);
  mat_delete(img);
}
// Levels 1 and 5: the same number of blocks, whatever the levels.
BENCHMARK(BM_Wavelet2D_97_FreshInverse1080p)->Arg(5)->Arg(1)->Unit(benchmark::kMillisecond);

// 1D 9/7, forward then inverse into storage kept between calls.
void BM_Wavelet1D_97_Into(benchmark::State &state) {
  const idx_t n = idx_t(state.range(0));
  vec v = random_signal(n), t = vec_new_zeros(n), b = vec_new_zeros(n);
  zu_wavelet_t *w = zu_wavelet_new(zu_wavelet_lifting_97, 4);
  __zu_transform_set_size(&w->super, n);
  auto once = [&] {
    zu_wavelet_transform_into(w, v, n, t);
    zu_wavelet_itransform_into(w, t, n, b);
  };
  for (auto _ : state) once();
  report_memory(state, once);
  zu_wavelet_delete(w);
  vec_delete(v);
  vec_delete(t);
  vec_delete(b);
}
BENCHMARK(BM_Wavelet1D_97_Into)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Room for n doubles, its pages touched once so that no timed call pays for
// their first use.
double *touched(std::size_t n) {
  double *p = static_cast<double *>(std::malloc(sizeof(double) * n));
  std::memset(p, 0, sizeof(double) * n);
  return p;
}

// A picture row after row in one block of h * w doubles.
double *random_picture(idx_t h, idx_t w) {
  mat m = random_image(h, w);
  double *p = static_cast<double *>(std::malloc(sizeof(double) * std::size_t(h) * std::size_t(w)));
  for (idx_t y = 0; y < h; ++y) std::memcpy(p + std::size_t(y) * std::size_t(w), m[y], sizeof(double) * std::size_t(w));
  mat_delete(m);
  return p;
}

// 2D 9/7, 5 levels, forward then inverse into storage kept between calls.
void BM_Wavelet2D_97_Into(benchmark::State &state) {
  const idx_t n = idx_t(state.range(0));
  double *m = random_picture(n, n), *t = touched(std::size_t(n) * std::size_t(n)),
         *b = touched(std::size_t(n) * std::size_t(n));
  zu_wavelet2D_t *w = new_wavelet2D(5);
  w->super.set_size(&w->super, n, n);
  auto once = [&] {
    zu_wavelet2D_transform_into(w, m, t, n, n);
    zu_wavelet2D_itransform_into(w, t, b, n, n);
  };
  for (auto _ : state) once();
  report_memory(state, once);
  zu_wavelet2D_delete(w);
  std::free(m);
  std::free(t);
  std::free(b);
}
BENCHMARK(BM_Wavelet2D_97_Into)->Arg(2048)->Unit(benchmark::kMillisecond);

// Inverse of a 1920 x 1080 picture, 5 levels, on a prepared object into
// storage kept between calls.
void BM_Wavelet2D_97_Inverse1080p_Into(benchmark::State &state) {
  const int levels = int(state.range(0));
  const idx_t W = 1920, H = 1080;
  double *img = random_picture(H, W), *t = touched(std::size_t(W) * std::size_t(H)),
         *b = touched(std::size_t(W) * std::size_t(H));
  zu_wavelet2D_t *w = new_wavelet2D(levels);
  w->super.set_size(&w->super, W, H);
  zu_wavelet2D_transform_into(w, img, t, W, H);
  auto once = [&] { zu_wavelet2D_itransform_into(w, t, b, W, H); };
  for (auto _ : state) once();
  report_memory(state, once);
  zu_wavelet2D_delete(w);
  std::free(img);
  std::free(t);
  std::free(b);
}
BENCHMARK(BM_Wavelet2D_97_Inverse1080p_Into)->Arg(5)->Unit(benchmark::kMillisecond);

// The memory floor of a 2D forward + inverse of n x n with 5 levels: the
// data of every level copied once in each direction (memcpy between two
// blocks far larger than the caches), the bytes the transform must at least
// read and write.
void BM_CopyBound2D(benchmark::State &state) {
  const idx_t n = idx_t(state.range(0));
  const std::size_t all = std::size_t(n) * std::size_t(n);
  double *src = touched(all), *dst = touched(all);
  for (auto _ : state)
    for (int direction = 0; direction < 2; ++direction)
      for (int l = 0; l < 5; ++l) {
        std::memcpy(dst, src, sizeof(double) * (all >> (2 * l)));
        benchmark::ClobberMemory();
      }
  std::free(src);
  std::free(dst);
}
BENCHMARK(BM_CopyBound2D)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
