// Soft-in soft-out decoding per step: the log-domain decoder (log-MAP and
// max-log-MAP, information bits alone and with the coded bits) beside the
// probability-domain bcjr on the same frames, for the 64-state (133, 171)
// code and the 8-state recursive systematic (13, 15) code.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "zu/zu.h"

namespace {

constexpr int kSteps = 10000;

struct Frame {
  zu_convolutional_code_t *code;
  vec channel;
  mat likelihoods, weights;
  vec initial, final;

  Frame(int g0, int g1, int feedback) {
    imat g = imat_new(1, 2);
    g[0][0] = g0;
    g[0][1] = g1;
    code = zu_convolutional_code_t_instanciate(
        static_cast<zu_convolutional_code_t *>(std::malloc(sizeof(zu_convolutional_code_t))), 0, g, feedback);
    imat_delete(g);
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0.0, 0.8);
    channel = vec_new(2 * kSteps);
    likelihoods = mat_new(4, kSteps);
    int state = 0;
    for (int t = 0; t < kSteps; t++) {
      int u = int(rng() & 1u), label = zu_convolutional_code_trellis_label(code, state, u);
      state = zu_convolutional_code_trellis_next(code, state, u);
      for (int j = 0; j < 2; j++) channel[2 * t + j] = 2 * (((label >> (1 - j)) & 1 ? -1.0 : 1.0) + noise(rng)) / 0.64;
      for (int l = 0; l < 4; l++) {
        double p = 1;
        for (int j = 0; j < 2; j++) p /= 1 + std::exp(((l >> (1 - j)) & 1 ? 1 : -1) * channel[2 * t + j]);
        likelihoods[l][t] = p;
      }
    }
    weights = mat_new_ones(4, code->nb_states);
    initial = vec_new_zeros(code->nb_states);
    initial[0] = 1;
    final = vec_new_ones(code->nb_states);
  }
};
Frame &frame_64() {
  static Frame f(0133, 0171, 0);
  return f;
}
Frame &frame_8() {
  static Frame f(013, 015, 013);
  return f;
}

void siso(benchmark::State &state, Frame &f, zu_siso_algorithm_t algorithm, int outputs) {
  for (auto _ : state) {
    zu_siso_llrs_t out;
    zu_siso_decode(f.code, f.channel, nullptr, algorithm, ZU_SISO_OPEN, outputs, &out);
    benchmark::DoNotOptimize(out.posterior);
    zu_siso_llrs_delete(&out);
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
}
void bcjr_of(benchmark::State &state, Frame &f) {
  for (auto _ : state) {
    mat app = bcjr(f.likelihoods, f.code->next_state, f.weights, f.initial, f.final);
    benchmark::DoNotOptimize(app[0][0]);
    mat_delete(app);
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_bcjr_64_states(benchmark::State &s) { bcjr_of(s, frame_64()); }
void BM_log_map_64_states(benchmark::State &s) { siso(s, frame_64(), ZU_SISO_LOG_MAP, ZU_SISO_INFORMATION); }
void BM_max_log_map_64_states(benchmark::State &s) { siso(s, frame_64(), ZU_SISO_MAX_LOG_MAP, ZU_SISO_INFORMATION); }
void BM_log_map_64_states_coded_too(benchmark::State &s) {
  siso(s, frame_64(), ZU_SISO_LOG_MAP, ZU_SISO_INFORMATION | ZU_SISO_CODED);
}
void BM_bcjr_8_states(benchmark::State &s) { bcjr_of(s, frame_8()); }
void BM_log_map_8_states(benchmark::State &s) { siso(s, frame_8(), ZU_SISO_LOG_MAP, ZU_SISO_INFORMATION); }
void BM_max_log_map_8_states(benchmark::State &s) { siso(s, frame_8(), ZU_SISO_MAX_LOG_MAP, ZU_SISO_INFORMATION); }
void BM_log_map_8_states_coded_too(benchmark::State &s) {
  siso(s, frame_8(), ZU_SISO_LOG_MAP, ZU_SISO_INFORMATION | ZU_SISO_CODED);
}
BENCHMARK(BM_bcjr_64_states)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_log_map_64_states)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_max_log_map_64_states)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_log_map_64_states_coded_too)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bcjr_8_states)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_log_map_8_states)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_max_log_map_8_states)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_log_map_8_states_coded_too)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
