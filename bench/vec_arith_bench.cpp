// Element-wise arithmetic and inner products on 10^6 doubles, against a
// memcpy of the same 8 MB in the same run. Every benchmark reports the
// vector's 8 MB as its bytes processed, so the bytes/s columns compare the
// time per vector directly.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "zu/vec.h"

namespace {

// Inputs are built from fixed seeds before the timed loop, one operation is repeated on them, and
// finish records the bytes before the vectors are released. The library functions come in as
// template arguments, so one body serves several functions of the same signature. Inputs are not
// refilled between iterations.
constexpr idx_t kN = 1000000;
constexpr std::size_t kBytes = std::size_t(kN) * sizeof(double);

// Values lie in [1, 2), so dividing by an element never meets zero. The caller owns the vector and
// must vec_delete it.
vec filled(unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> d(1.0, 2.0);
  vec v = vec_new(kN);
  for (idx_t i = 0; i < kN; i++) v[i] = d(gen);
  return v;
}

void finish(benchmark::State &state) { state.SetBytesProcessed(std::int64_t(state.iterations()) * kBytes); }

void BM_memcpy(benchmark::State &state) {
  vec a = filled(1), b = filled(2);
  for (auto _ : state) {
    std::memcpy(b, a, kBytes);
    // Nothing reads b afterwards. Letting its pointer escape and then clobbering memory makes the
    // compiler treat the copy as observed, so it cannot drop it.
    benchmark::DoNotOptimize(b);
    benchmark::ClobberMemory();
  }
  finish(state);
  vec_delete(a);
  vec_delete(b);
}
BENCHMARK(BM_memcpy);

// The peer of the new forms: a fresh block each call, filled by memcpy.
void BM_memcpy_fresh(benchmark::State &state) {
  vec a = filled(1);
  for (auto _ : state) {
    vec b = vec_new(kN);
    std::memcpy(b, a, kBytes);
    benchmark::DoNotOptimize(b);
    // Released inside the loop, so allocation and freeing are part of the figure, as they are in
    // BM_pair_new.
    vec_delete(b);
  }
  finish(state);
  vec_delete(a);
}
BENCHMARK(BM_memcpy_fresh);

// Op runs on what its previous call left in v. A factor of 1.0 keeps the values in range however
// many iterations run; multiplying by 2.0 would reach infinity after 1024 passes.
template <void (*Op)(vec, double), double a> void BM_scalar(benchmark::State &state) {
  vec v = filled(3);
  for (auto _ : state) {
    Op(v, a);
    benchmark::ClobberMemory();
  }
  finish(state);
  vec_delete(v);
}
BENCHMARK(BM_scalar<vec_incr, 0.5>)->Name("vec_incr");
BENCHMARK(BM_scalar<vec_mul_by, 1.0>)->Name("vec_mul_by");
BENCHMARK(BM_scalar<vec_div_by, 1.0>)->Name("vec_div_by");

template <void (*Op)(vec)> void BM_unary(benchmark::State &state) {
  vec v = filled(4);
  for (auto _ : state) {
    Op(v);
    benchmark::ClobberMemory();
  }
  finish(state);
  vec_delete(v);
}
BENCHMARK(BM_unary<vec_neg>)->Name("vec_neg");
BENCHMARK(BM_unary<vec_abs>)->Name("vec_abs");

template <void (*Op)(vec, vec)> void BM_pair_in_place(benchmark::State &state) {
  vec a = filled(5), b = filled(6);
  for (auto _ : state) {
    Op(a, b);
    benchmark::ClobberMemory();
  }
  finish(state);
  vec_delete(a);
  vec_delete(b);
}
BENCHMARK(BM_pair_in_place<vec_add>)->Name("vec_add");
BENCHMARK(BM_pair_in_place<vec_sub>)->Name("vec_sub");
BENCHMARK(BM_pair_in_place<vec_mul>)->Name("vec_mul");
BENCHMARK(BM_pair_in_place<vec_div>)->Name("vec_div");

template <vec (*Op)(vec, vec)> void BM_pair_new(benchmark::State &state) {
  vec a = filled(7), b = filled(8);
  for (auto _ : state) {
    vec c = Op(a, b);
    benchmark::DoNotOptimize(c);
    vec_delete(c);
  }
  finish(state);
  vec_delete(a);
  vec_delete(b);
}
BENCHMARK(BM_pair_new<vec_new_add>)->Name("vec_new_add");
BENCHMARK(BM_pair_new<vec_new_mul>)->Name("vec_new_mul");

template <double (*Op)(vec, vec)> void BM_inner(benchmark::State &state) {
  vec a = filled(9), b = filled(10);
  // The loop has no other use for the returned sum, so DoNotOptimize is what keeps the call from
  // being discarded.
  for (auto _ : state) benchmark::DoNotOptimize(Op(a, b));
  finish(state);
  vec_delete(a);
  vec_delete(b);
}
BENCHMARK(BM_inner<vec_inner_product>)->Name("vec_inner_product");
BENCHMARK(BM_inner<vec_inner_product_robust>)->Name("vec_inner_product_robust");

}  // namespace

BENCHMARK_MAIN();
