// Decoding the 64-state rate-1/2 code (133, 171 octal) over frames of 10^5
// steps received at Eb/N0 = 3 dB (the channel of examples/ber_curve.c):
//   zu_viterbi_decode from the 4 x T matrix of label log-likelihoods;
//   libfec's portable decoder of the same code from the 8-bit soft symbols
//     of the same received values, its own metric computation included
//     (its decoder object reused, as its interface intends; a fresh output
//     per call, like ours), and once more creating the decoder every call;
//   bcjr over the code's trellis with the label likelihoods.
// Items are decoded bits (trellis steps for bcjr).
//
//   bench_coding --peak-memory   instead reports the memory one
//                                zu_viterbi_decode of 10^6 steps takes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef ZU_HAVE_FEC
extern "C" {
#include <fec.h>
}
#endif

#include "ber_channel.h"
#include "fec_symbols.hpp"

namespace {

constexpr idx_t kSteps = 100000;

// One received frame of `steps` steps in both forms.
struct Frame {
  zu_convolutional_code_t *code = ber_code_133_171();
  mat metrics;
  std::vector<unsigned char> symbols;
  explicit Frame(idx_t steps) : metrics(mat_new(4, steps)), symbols(2 * std::size_t(steps)) {
    zu_seed(1);
    const double sigma = ber_sigma(3.0, 0.5);
    bvec bits = bvec_new_zeros(steps);
    ber_random_bits(bits, steps);
    bvec coded = code->encode(code, bits);
    std::vector<double> received(2 * std::size_t(steps));
    ber_bpsk_awgn(coded, sigma, received.data());
    ber_label_metrics(received.data(), 2, sigma, metrics);
    to_fec_symbols(received.data(), std::size_t(steps), 32.0, symbols.data());
    bvec_delete(bits);
    bvec_delete(coded);
  }
};
Frame &frame() {
  static Frame f(kSteps);
  return f;
}

void BM_zu_viterbi_decode(benchmark::State &state) {
  Frame &f = frame();
  for (auto _ : state) {
    bvec bits = zu_viterbi_decode(f.code, f.metrics);
    benchmark::DoNotOptimize(bits[0]);
    bvec_delete(bits);
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_zu_viterbi_decode)->Unit(benchmark::kMillisecond);

#ifdef ZU_HAVE_FEC
// created_per_call: a decoder object per frame, as libzu allocates its
// back-pointers per call.
void libfec_decode(benchmark::State &state, bool created_per_call) {
  Frame &f = frame();
  void *fec = created_per_call ? nullptr : create_viterbi27_port(kSteps);
  for (auto _ : state) {
    if (created_per_call) fec = create_viterbi27_port(kSteps);
    auto *packed = static_cast<unsigned char *>(std::malloc(kSteps / 8 + 1));
    init_viterbi27_port(fec, 0);
    update_viterbi27_blk_port(fec, f.symbols.data(), kSteps);
    chainback_viterbi27_port(fec, packed, kSteps, 0);
    benchmark::DoNotOptimize(packed[0]);
    std::free(packed);
    if (created_per_call) delete_viterbi27_port(fec);
  }
  if (!created_per_call) delete_viterbi27_port(fec);
  state.SetItemsProcessed(state.iterations() * kSteps);
}
void BM_libfec_viterbi27_port(benchmark::State &state) { libfec_decode(state, false); }
void BM_libfec_viterbi27_port_created_per_call(benchmark::State &state) { libfec_decode(state, true); }
BENCHMARK(BM_libfec_viterbi27_port)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_libfec_viterbi27_port_created_per_call)->Unit(benchmark::kMillisecond);
#endif

void BM_bcjr(benchmark::State &state) {
  Frame &f = frame();
  // bcjr takes plain likelihoods: exp of the log-likelihoods.
  mat likelihoods = mat_new(4, kSteps);
  for (int l = 0; l < 4; l++)
    for (idx_t t = 0; t < kSteps; t++) likelihoods[l][t] = std::exp(f.metrics[l][t]);
  mat weights = mat_new_ones(4, f.code->nb_states);
  vec initial = vec_new_zeros(f.code->nb_states), final = vec_new_ones(f.code->nb_states);
  initial[0] = 1;
  for (auto _ : state) {
    mat app = bcjr(likelihoods, f.code->next_state, weights, initial, final);
    benchmark::DoNotOptimize(app[0][0]);
    mat_delete(app);
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
  mat_delete(likelihoods);
  mat_delete(weights);
  vec_delete(initial);
  vec_delete(final);
}
BENCHMARK(BM_bcjr)->Unit(benchmark::kMillisecond);

long peak_kib() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

long current_kib() {
  long pages = 0, resident = 0;
  if (FILE *f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4;
}

// The growth of the peak resident size over one decode of 10^6 steps, the
// frame itself (its 4 x 10^6 metrics) already made.
int peak_memory() {
  const idx_t steps = 1000000;
  Frame f(steps);
  const long before = current_kib();
  bvec bits = zu_viterbi_decode(f.code, f.metrics);
  const long peak = peak_kib();
  std::printf("zu_viterbi_decode of %d steps (64 states): resident before %ld KiB, peak during %ld KiB: "
              "the decode took at most %.1f MiB (its result: %d bits)\n",
              steps, before, peak, double(peak - before) / 1024.0, bvec_length(bits));
  bvec_delete(bits);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc > 1 && !std::strcmp(argv[1], "--peak-memory")) return peak_memory();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
