// Sorting 10^6 elements against std::sort of the same data in the same run.
// Both sort a fresh copy of the same shuffled input every iteration; the
// copy is outside the timed region.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "zu/vec.h"

namespace {

constexpr idx_t kN = 1000000;

std::vector<double> doubles() {
  std::mt19937_64 gen(99);
  std::normal_distribution<double> d(0.0, 1000.0);
  std::vector<double> x(kN);
  for (auto &e : x) e = d(gen);
  return x;
}
std::vector<int> ints() {
  std::mt19937 gen(98);
  std::vector<int> x(kN);
  for (auto &e : x) e = int(gen());
  return x;
}

void BM_std_sort_double(benchmark::State &state) {
  const std::vector<double> input = doubles();
  std::vector<double> work(input.size());
  for (auto _ : state) {
    state.PauseTiming();
    work = input;
    state.ResumeTiming();
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * kN);
}
BENCHMARK(BM_std_sort_double)->Unit(benchmark::kMillisecond);

void BM_vec_sort(benchmark::State &state) {
  const std::vector<double> input = doubles();
  vec v = vec_new(kN);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(v, input.data(), input.size() * sizeof(double));
    state.ResumeTiming();
    vec_sort(v);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * kN);
  vec_delete(v);
}
BENCHMARK(BM_vec_sort)->Unit(benchmark::kMillisecond);

void BM_vec_sort_index(benchmark::State &state) {
  const std::vector<double> input = doubles();
  vec v = vec_new(kN);
  std::memcpy(v, input.data(), input.size() * sizeof(double));
  for (auto _ : state) {
    ivec p = vec_sort_index(v);
    benchmark::DoNotOptimize(p);
    ivec_delete(p);
  }
  state.SetItemsProcessed(state.iterations() * kN);
  vec_delete(v);
}
BENCHMARK(BM_vec_sort_index)->Unit(benchmark::kMillisecond);

void BM_std_sort_int(benchmark::State &state) {
  const std::vector<int> input = ints();
  std::vector<int> work(input.size());
  for (auto _ : state) {
    state.PauseTiming();
    work = input;
    state.ResumeTiming();
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * kN);
}
BENCHMARK(BM_std_sort_int)->Unit(benchmark::kMillisecond);

void BM_ivec_sort(benchmark::State &state) {
  const std::vector<int> input = ints();
  ivec v = ivec_new(kN);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(v, input.data(), input.size() * sizeof(int));
    state.ResumeTiming();
    ivec_sort(v);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * kN);
  ivec_delete(v);
}
BENCHMARK(BM_ivec_sort)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
