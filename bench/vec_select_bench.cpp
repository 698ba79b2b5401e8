// The k smallest of a million doubles: vec_k_min (fresh result vector per
// call, input untouched) against the standard library's partial sorts on the
// same data in the same run. std::partial_sort works in place, so its input
// is restored from a pristine copy outside the timed region before each call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "zu/vec_stats.h"

namespace {

constexpr int kN = 1000000;

const std::vector<double> &data() {
  static const std::vector<double> x = [] {
    std::mt19937 gen(1234);
    std::normal_distribution<double> nd;
    std::vector<double> d(kN);
    for (auto &t : d) t = nd(gen);
    return d;
  }();
  return x;
}

void BM_vec_k_min(benchmark::State &state) {
  const int k = int(state.range(0));
  vec v = vec_new(kN);
  std::copy(data().begin(), data().end(), v);
  for (auto _ : state) {
    vec r = vec_k_min(v, k);
    benchmark::DoNotOptimize(r[0]);
    vec_delete(r);
  }
  vec_delete(v);
}

void BM_std_partial_sort(benchmark::State &state) {
  const int k = int(state.range(0));
  std::vector<double> work(data());
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(data().begin(), data().end(), work.begin());
    state.ResumeTiming();
    std::partial_sort(work.begin(), work.begin() + k, work.end());
    benchmark::DoNotOptimize(work[0]);
  }
}

void BM_std_partial_sort_copy(benchmark::State &state) {
  const int k = int(state.range(0));
  for (auto _ : state) {
    std::vector<double> out(static_cast<size_t>(k));
    std::partial_sort_copy(data().begin(), data().end(), out.begin(), out.end());
    benchmark::DoNotOptimize(out[0]);
  }
}

BENCHMARK(BM_vec_k_min)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_std_partial_sort)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_std_partial_sort_copy)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
