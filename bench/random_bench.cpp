// Draw rates of the generator and the normal variates, each next to the
// standard library peer on the same machine in the same run.
#include <benchmark/benchmark.h>

#include <random>

#include "zu/random.h"
#include "zu/vec_gen.h"

namespace {

void BM_std_mt19937(benchmark::State &state) {
  std::mt19937 gen(5489u);
  for (auto _ : state) benchmark::DoNotOptimize(gen());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_std_mt19937);

void BM_mt19937_rand_int32(benchmark::State &state) {
  mt19937_srand(5489u);
  for (auto _ : state) benchmark::DoNotOptimize(mt19937_rand_int32());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_mt19937_rand_int32);

void BM_std_normal_distribution(benchmark::State &state) {
  std::mt19937 gen(5489u);
  std::normal_distribution<double> normal;
  for (auto _ : state) benchmark::DoNotOptimize(normal(gen));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_std_normal_distribution);

void BM_zu_randn(benchmark::State &state) {
  zu_seed(5489);
  for (auto _ : state) benchmark::DoNotOptimize(zu_randn());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_zu_randn);

void BM_zu_rand(benchmark::State &state) {
  zu_seed(5489);
  for (auto _ : state) benchmark::DoNotOptimize(zu_rand());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_zu_rand);

// A fresh vector per call, as the library makes it: allocation, first touch
// and 10^7 draws.
void BM_vec_new_randn(benchmark::State &state) {
  zu_seed(5489);
  const idx_t n = idx_t(state.range(0));
  for (auto _ : state) {
    vec v = vec_new_randn(n);
    benchmark::DoNotOptimize(v);
    vec_delete(v);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_vec_new_randn)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The same work for the peer: a fresh buffer filled from std::normal_distribution.
void BM_std_normal_fill(benchmark::State &state) {
  std::mt19937 gen(5489u);
  std::normal_distribution<double> normal;
  const std::size_t n = std::size_t(state.range(0));
  for (auto _ : state) {
    double *v = new double[n];
    for (std::size_t k = 0; k < n; k++) v[k] = normal(gen);
    benchmark::DoNotOptimize(v);
    delete[] v;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_std_normal_fill)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
