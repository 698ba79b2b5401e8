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

// The element type drives each comparison: input_of picks the generator and the sort_in_place
// overload picks the library function, so both sides get identical values from fixed seeds. The
// index sort has no standard library peer here and runs on one vector that is filled once.
constexpr idx_t kN = 1000000;

std::vector<double> doubles() {
  std::mt19937_64 gen(99);
  std::normal_distribution<double> d(0.0, 1000.0);
  std::vector<double> x(kN);
  for (auto &e : x) e = d(gen);
  return x;
}
// The conversion wraps the 32-bit output into a signed int, so 4294967295 becomes -1 and both
// signs occur.
std::vector<int> ints() {
  std::mt19937 gen(98);
  std::vector<int> x(kN);
  for (auto &e : x) e = int(gen());
  return x;
}

// Declared without a general definition: an element type with no specialization fails at link
// time.
template <class T> std::vector<T> input_of();
template <> std::vector<double> input_of<double>() { return doubles(); }
template <> std::vector<int> input_of<int>() { return ints(); }

// The library's sort of each element type, in place.
void sort_in_place(double *v) { vec_sort(v); }
void sort_in_place(int *v) { ivec_sort(v); }

template <class T> void BM_std_sort(benchmark::State &state) {
  const std::vector<T> input = input_of<T>();
  std::vector<T> work(input.size());
  for (auto _ : state) {
    state.PauseTiming();
    // Without this refill, every iteration after the first would sort already sorted data. The
    // sizes match, so the assignment reuses work's storage.
    work = input;
    state.ResumeTiming();
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * kN);
}

template <class T> void BM_zu_sort(benchmark::State &state) {
  const std::vector<T> input = input_of<T>();
  // vec_sort and ivec_sort are given no length, so v has to be a library vector rather than a
  // plain array.
  T *v = static_cast<T *>(__Vec_new(sizeof(T), kN));
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(v, input.data(), input.size() * sizeof(T));
    state.ResumeTiming();
    sort_in_place(v);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * kN);
  Vec_delete(v);
}

void BM_vec_sort_index(benchmark::State &state) {
  const std::vector<double> input = doubles();
  vec v = vec_new(kN);
  std::memcpy(v, input.data(), input.size() * sizeof(double));
  for (auto _ : state) {
    ivec p = vec_sort_index(v);
    benchmark::DoNotOptimize(p);
    // Each call returns a new index vector, and its release is timed too.
    ivec_delete(p);
  }
  state.SetItemsProcessed(state.iterations() * kN);
  vec_delete(v);
}

BENCHMARK_TEMPLATE(BM_std_sort, double)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_zu_sort, double)->Name("BM_vec_sort")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vec_sort_index)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_std_sort, int)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_zu_sort, int)->Name("BM_ivec_sort")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
