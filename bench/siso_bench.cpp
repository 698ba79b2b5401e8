// Soft-in soft-out decoding per step: the decoder (log-MAP and max-log-MAP,
// information bits alone and with the coded bits) beside the probability-
// domain bcjr on the same frames, for the 64-state (133, 171) code and the
// 8-state recursive systematic (13, 15) code; and, for the latter, IT++'s
// Rec_Syst_Conv_Code::log_decode in its LOGMAX and LOGMAP modes, its LLRs
// compared with ours before it is timed.
//
// The mapping to IT++. Its generators are {013, 015} in its integer form
// (11, 13 in decimal) with constraint length 4, the first the feedback, as
// ours with feedback 013. Our label's bit j is generator column j's output
// and a step's first coded bit the label's most significant, so the parity
// (015) comes first and the systematic bit (013) second: rec_systematic[t]
// is our channel[2t + 1] and rec_parity(t, 0) our channel[2t]. Both take
// LLRs as ln P(0)/P(1) (BPSK sends 0 as +1); IT++'s log_decode requires its
// scaling factor Lc = 1, that is inputs that are LLRs already, which its
// branch metrics halve as ours do. Its a-posteriori LLR is rec_systematic +
// extrinsic_output + extrinsic_input, our posterior; its extrinsic output
// leaves out the systematic bit's channel LLR, which ours keeps. An open
// frame's last steps IT++ ends otherwise than with every end state equally
// likely, so the 8-state frame is terminated (its last three inputs bring
// the encoder back to state 0), which both decoders are told.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "zu/zu.h"

#ifdef ZU_HAVE_ITPP
#include <itpp/comm/rec_syst_conv_code.h>
#endif

namespace {

constexpr int kSteps = 10000;

// A random codeword over Gaussian noise, as channel LLRs and as bcjr's label
// likelihoods; a terminated frame's last inputs bring the encoder back to
// state 0 (for the recursive code, the feedback bits).
struct Frame {
  zu_convolutional_code_t *code;
  vec channel;
  mat likelihoods, weights;
  vec initial, final;
  zu_siso_ending_t ending;

  Frame(int g0, int g1, int feedback, zu_siso_ending_t end) : ending(end) {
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
      int u = int(rng() & 1u);
      if (ending == ZU_SISO_TERMINATED && t >= kSteps - code->memory)
        u = zu_convolutional_code_trellis_next(code, state, 0) < zu_convolutional_code_trellis_next(code, state, 1) ? 0 : 1;
      const int label = zu_convolutional_code_trellis_label(code, state, u);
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
    if (ending == ZU_SISO_TERMINATED) {
      if (state != 0) std::abort();
      for (int s = 1; s < code->nb_states; s++) final[s] = 0;
    }
  }
};
Frame &frame_64() {
  static Frame f(0133, 0171, 0, ZU_SISO_OPEN);
  return f;
}
Frame &frame_8() {
  static Frame f(013, 015, 013, ZU_SISO_TERMINATED);
  return f;
}

void siso(benchmark::State &state, Frame &f, zu_siso_algorithm_t algorithm, int outputs) {
  for (auto _ : state) {
    zu_siso_llrs_t out;
    zu_siso_decode(f.code, f.channel, nullptr, algorithm, f.ending, outputs, &out);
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
#ifdef ZU_HAVE_ITPP
// IT++ on the 8-state frame, checked against our decoder once: log-MAP to
// 1e-10, max-log-MAP against its own max-log (the same maxima of the same
// sums) likewise.
struct Itpp_frame {
  itpp::Rec_Syst_Conv_Code rsc;
  itpp::vec systematic, apriori;
  itpp::mat parity;
  std::string disagreement[2];

  Itpp_frame() {
    Frame &f = frame_8();
    rsc.set_generator_polynomials(itpp::ivec("11 13"), 4);
    rsc.set_scaling_factor(1.0);
    systematic.set_size(kSteps);
    apriori.set_size(kSteps);
    apriori.zeros();
    parity.set_size(kSteps, 1);
    for (int t = 0; t < kSteps; t++) {
      systematic(t) = f.channel[2 * t + 1];
      parity(t, 0) = f.channel[2 * t];
    }
    for (int m = 0; m < 2; m++) {
      itpp::vec extrinsic;
      rsc.log_decode(systematic, parity, apriori, extrinsic, true, m == 0 ? "LOGMAP" : "LOGMAX");
      zu_siso_llrs_t ours;
      zu_siso_decode(f.code, f.channel, nullptr, m == 0 ? ZU_SISO_LOG_MAP : ZU_SISO_MAX_LOG_MAP, f.ending,
                     ZU_SISO_INFORMATION, &ours);
      for (int t = 0; t < kSteps && disagreement[m].empty(); t++) {
        const double theirs = systematic(t) + extrinsic(t) + apriori(t);
        if (!(std::fabs(theirs - ours.posterior[t]) <= 1e-10 * std::fmax(1.0, std::fabs(theirs))))
          disagreement[m] = "IT++ and libzu disagree at step " + std::to_string(t) + ": " + std::to_string(theirs) +
                            " and " + std::to_string(ours.posterior[t]);
      }
      zu_siso_llrs_delete(&ours);
    }
  }
};
Itpp_frame &itpp_frame() {
  static Itpp_frame f;
  return f;
}

void itpp_of(benchmark::State &state, int mode) {
  Itpp_frame &f = itpp_frame();
  if (!f.disagreement[mode].empty()) {
    state.SkipWithError(f.disagreement[mode].c_str());
    return;
  }
  for (auto _ : state) {
    itpp::vec extrinsic;
    f.rsc.log_decode(f.systematic, f.parity, f.apriori, extrinsic, true, mode == 0 ? "LOGMAP" : "LOGMAX");
    benchmark::DoNotOptimize(extrinsic._data());
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
}
void BM_itpp_log_map_8_states(benchmark::State &s) { itpp_of(s, 0); }
void BM_itpp_log_max_8_states(benchmark::State &s) { itpp_of(s, 1); }
BENCHMARK(BM_itpp_log_map_8_states)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_itpp_log_max_8_states)->Unit(benchmark::kMillisecond);
#endif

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
