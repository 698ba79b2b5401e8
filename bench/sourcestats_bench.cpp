// Speed of the source statistics: a histogram of 10^7 symbols, the
// stationary distribution of a 256-state chain, and the generalized Gaussian
// fit on 511-bin histograms. The numpy peers (np.bincount, and
// np.linalg.matrix_power(P, 128) for the same seven squarings) run from
// bench/sourcestats_peer.py; bench/run_sourcestats.sh runs both back to back.
//
// The fit reports how many divergences it evaluated: this program is linked
// with -Wl,--wrap=vec_distance_kullback_leibler (bench/sourcestats.cmake), so
// every call the estimator makes goes through the counter below.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "zu/gengauss.h"
#include "zu/mat_storage.h"
#include "zu/sourcestats.h"
#include "zu/vec_stats.h"

namespace {
long evaluations = 0;
}

extern "C" {
double __real_vec_distance_kullback_leibler(vec h, vec q);
double __wrap_vec_distance_kullback_leibler(vec h, vec q) {
  ++evaluations;
  return __real_vec_distance_kullback_leibler(h, q);
}
}

namespace {

// 10^7 symbols drawn uniformly from 0 .. 255, the same work as the peer's.
void BM_Histogram(benchmark::State &state) {
  const idx_t n = idx_t(state.range(0));
  std::mt19937 g(3);
  std::uniform_int_distribution<int> d(0, 255);
  ivec v = ivec_new(n);
  for (idx_t i = 0; i < n; i++) v[i] = d(g);
  for (auto _ : state) {
    ivec h = histogram(256, v);
    benchmark::DoNotOptimize(h[0]);
    ivec_delete(h);
  }
  state.SetItemsProcessed(state.iterations() * n);
  ivec_delete(v);
}
BENCHMARK(BM_Histogram)->Arg(10000000)->Unit(benchmark::kMillisecond);

// A dense column-stochastic 256 x 256 matrix with random columns.
void BM_MarkovMargPdf(benchmark::State &state) {
  const idx_t n = idx_t(state.range(0));
  std::mt19937 g(4);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  mat P = mat_new(n, n);
  for (idx_t j = 0; j < n; j++) {
    double s = 0.0;
    for (idx_t i = 0; i < n; i++) s += P[i][j] = u(g);
    for (idx_t i = 0; i < n; i++) P[i][j] /= s;
  }
  for (auto _ : state) {
    vec d = markov_marg_pdf(P);
    benchmark::DoNotOptimize(d[0]);
    vec_delete(d);
  }
  mat_delete(P);
}
BENCHMARK(BM_MarkovMargPdf)->Arg(256)->Unit(benchmark::kMillisecond);

// 511-bin histograms over -255 .. 255 of 10^6 draws from a law of scale s and
// shape t (args: 10·s, 10·t), fitted from the Laplacian moment estimate
// (shape 1, mean absolute value as the scale).
void BM_FitGenGaussian(benchmark::State &state) {
  const double scale = double(state.range(0)) / 10, shape = double(state.range(1)) / 10;
  vec x = vec_new(511);
  std::vector<double> w(511);
  for (int i = 0; i < 511; i++) {
    x[i] = i - 255;
    w[i] = std::exp(-std::pow(std::fabs(x[i]) / scale, shape));
  }
  std::mt19937 g(5);
  std::discrete_distribution<int> draw(w.begin(), w.end());
  vec h = vec_new_zeros(511);
  double mean_abs = 0.0;
  const int draws = 1000000;
  for (int k = 0; k < draws; k++) {
    int s = draw(g);
    h[s] += 1.0 / draws;
    mean_abs += std::fabs(x[s]) / draws;
  }
  double a = 0, b = 0;
  long count = 0;
  for (auto _ : state) {
    a = mean_abs;
    b = 1.0;
    evaluations = 0;
    source_estim_GG_from_histo(h, x, &a, &b);
    count = evaluations;
  }
  state.counters["evaluations"] = double(count);
  state.counters["scale"] = a;
  state.counters["shape"] = b;
  vec_delete(h);
  vec_delete(x);
}
BENCHMARK(BM_FitGenGaussian)
    ->Args({40, 5})
    ->Args({80, 10})
    ->Args({200, 20})
    ->Args({100, 7})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
