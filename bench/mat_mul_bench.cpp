// mat_mul on 512 × 512 matrices against the plain i-j-k triple loop that
// defines it, in the same run. Both write into an existing output matrix;
// the run stops with an error if the two results differ in any bit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "zu/mat.h"

namespace {

constexpr idx_t kN = 512;

mat random_mat(unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> nd;
  mat m = mat_new(kN, kN);
  for (idx_t i = 0; i < kN; i++)
    for (idx_t j = 0; j < kN; j++) m[i][j] = nd(gen);
  return m;
}

void naive_mul(mat out, mat a, mat b) {
  idx_t h = mat_height(a), w = mat_width(b), kk = mat_width(a);
  for (idx_t i = 0; i < h; i++)
    for (idx_t j = 0; j < w; j++) out[i][j] = 0.0;
  for (idx_t i = 0; i < h; i++)
    for (idx_t j = 0; j < w; j++)
      for (idx_t k = 0; k < kk; k++) out[i][j] += a[i][k] * b[k][j];
}

struct Operands {
  mat a = random_mat(1), b = random_mat(2), out = mat_new(kN, kN);
  ~Operands() {
    mat_delete(a);
    mat_delete(b);
    mat_delete(out);
  }
};

bool identical(mat x, mat y) {
  for (idx_t i = 0; i < kN; i++)
    if (std::memcmp(x[i], y[i], sizeof(double) * kN) != 0) return false;
  return true;
}

void BM_mat_mul(benchmark::State &state) {
  Operands o;
  for (auto _ : state) {
    mat_mul(o.out, o.a, o.b);
    benchmark::ClobberMemory();
  }
  mat ref = mat_new(kN, kN);
  naive_mul(ref, o.a, o.b);
  if (!identical(ref, o.out)) state.SkipWithError("mat_mul differs from the triple loop");
  mat_delete(ref);
}

void BM_naive_ijk(benchmark::State &state) {
  Operands o;
  for (auto _ : state) {
    naive_mul(o.out, o.a, o.b);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_mat_mul)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_naive_ijk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
