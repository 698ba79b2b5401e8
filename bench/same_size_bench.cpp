// Cost per sample of a same-size loop of one-shot transforms (9/7, fresh
// objects and results on every call), as a script over a folder of
// same-size pictures or sounds runs them. One size per process: what the
// process did before changes how the allocator serves the next block, so
// bench/run_same_size.sh starts a fresh process for every size and reads
// the median of the counter "ns_per_sample" (nanoseconds per pixel or
// sample of one forward + inverse).
//
// The second argument says what ran before the loop in the same process:
// 0 nothing, otherwise the size (side or log2 length) of one round trip
// made and released first. A large one left behind used to change the
// cost of every smaller size after it.
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>

#include "zu/vec_storage.h"
#include "zu/wavelet.h"
#include "zu/wavelet2D.h"
#include "zu/memory.h"
#include "wavelet_inputs.hpp"

namespace {

mat random_square(idx_t side) { return random_image(side, side); }

void round_trip_2D(mat m) {
  mat t = zu_dwt2D(m, zu_wavelet_lifting_97, 5);
  mat b = zu_idwt2D(t, zu_wavelet_lifting_97, 5);
  mat_delete(t);
  mat_delete(b);
}

void round_trip_1D(vec v) {
  vec t = zu_dwt(v, zu_wavelet_lifting_97, 4);
  vec b = zu_idwt(t, zu_wavelet_lifting_97, 4);
  vec_delete(t);
  vec_delete(b);
}

// Nanoseconds per sample of one iteration.
void per_sample(benchmark::State &state, double samples) {
  state.counters["ns_per_sample"] =
      benchmark::Counter(samples * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Args: side of the square picture, side of the picture transformed before (0: none).
void BM_OneShot2D_97(benchmark::State &state) {
  const idx_t side = idx_t(state.range(0));
  if (state.range(1) > 0) {
    mat before = random_square(idx_t(state.range(1)));
    round_trip_2D(before);
    mat_delete(before);
  }
  mat m = random_square(side);
  for (auto _ : state) round_trip_2D(m);
  per_sample(state, double(side) * double(side));
  mat_delete(m);
}
BENCHMARK(BM_OneShot2D_97)
    ->ArgsProduct({benchmark::CreateRange(64, 4096, 2), {0, 1024}})
    ->Unit(benchmark::kMicrosecond);

// Args: log2 of the signal length, log2 of the length transformed before (0: none).
void BM_OneShot1D_97(benchmark::State &state) {
  const idx_t n = idx_t(1) << state.range(0);
  if (state.range(1) > 0) {
    vec before = random_signal(idx_t(1) << state.range(1));
    round_trip_1D(before);
    vec_delete(before);
  }
  vec v = random_signal(n);
  for (auto _ : state) round_trip_1D(v);
  per_sample(state, double(n));
  vec_delete(v);
}
BENCHMARK(BM_OneShot1D_97)
    ->ArgsProduct({benchmark::CreateDenseRange(10, 24, 2), {0, 20}})
    ->Unit(benchmark::kMicrosecond);

// The resident size of this process in MB.
double resident_mb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

// What the cache keeps is bounded: 10^4 round trips of random sizes (2D
// pictures of 16 to 768 a side, 1D signals of 2^10 to 2^19 samples, one of
// each in turn), then the resident size ("rss_MB"), what the cache holds
// ("cached_MB") and the resident size after zu_release_cached_memory
// ("released_rss_MB"). One iteration; the time is that of the whole run.
void BM_RandomSizesResident(benchmark::State &state) {
  std::mt19937 g(3);
  std::uniform_int_distribution<idx_t> side(16, 768), log2n(10, 19);
  for (auto _ : state) {
    for (int k = 0; k < 5000; ++k) {
      mat m = random_image(side(g), side(g));
      round_trip_2D(m);
      mat_delete(m);
      const idx_t n = idx_t(1) << log2n(g);
      vec v = random_signal(n + std::uniform_int_distribution<idx_t>(0, n)(g));
      round_trip_1D(v);
      vec_delete(v);
    }
  }
  state.counters["rss_MB"] = resident_mb();
  state.counters["cached_MB"] = double(zu_cached_memory()) / (1 << 20);
  zu_release_cached_memory();
  state.counters["released_rss_MB"] = resident_mb();
}
BENCHMARK(BM_RandomSizesResident)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
