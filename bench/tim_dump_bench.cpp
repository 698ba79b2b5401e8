// hushmark's text dump of a transformed 1920 x 1080 luminance (the
// "dwt_<picture>.tim" file written for every picture) against the plain
// fprintf("%lf\t") loop it replaces, both into /dev/null. The two are checked
// to write the same bytes before timing.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "hushmark/dumps.hpp"
#include "same_bytes.hpp"
#include "zu/mat_storage.h"

namespace {

constexpr idx_t kWidth = 1920, kHeight = 1080;

FILE *sink() {
  static FILE *f = std::fopen("/dev/null", "w");
  return f;
}

// Coefficient-like values: mostly small with a few large ones, both signs.
mat make_coefficients() {
  mat m = mat_new(kHeight, kWidth);
  unsigned long long s = 2463534242ull;
  for (idx_t i = 0; i < kHeight; i++)
    for (idx_t j = 0; j < kWidth; j++) {
      s ^= s << 13;
      s ^= s >> 7;
      s ^= s << 17;
      const double u = double(s >> 11) / 9007199254740992.0 - 0.5;
      m[i][j] = (s & 15) == 0 ? u * 4000.0 : u * 20.0;
    }
  return m;
}

void fprintf_loop(FILE *out, mat m) {
  for (idx_t i = 0; i < mat_height(m); ++i) {
    for (idx_t j = 0; j < mat_width(m); ++j) std::fprintf(out, "%lf\t", m[i][j]);
    std::fputc('\n', out);
  }
}

struct Coefficients {
  mat m = make_coefficients();
  Coefficients() {
    require_same_bytes("the dump and the fprintf loop differ",
                       [&](FILE *f) { hushmark::fmat2D_fwrite(f, m); }, [&](FILE *f) { fprintf_loop(f, m); });
  }
  ~Coefficients() { mat_delete(m); }
};

void BM_Fmat2DFwrite1080p(benchmark::State &state) {
  const Coefficients c;
  for (auto _ : state) hushmark::fmat2D_fwrite(sink(), c.m);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_Fmat2DFwrite1080p)->Unit(benchmark::kMillisecond);

void BM_PlainFprintfLoop1080p(benchmark::State &state) {
  const Coefficients c;
  for (auto _ : state) fprintf_loop(sink(), c.m);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PlainFprintfLoop1080p)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
