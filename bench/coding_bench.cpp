// Decoding convolutional codes over frames of 10^5 steps received at
// Eb/N0 = 3 dB (the channel of examples/ber_curve.c), every decoder on the
// same received values:
//   zu_viterbi_decode from the 4 x T matrix of label log-likelihoods, at
//     every vector level this processor has (argument: 0 scalar, 1 SSE2,
//     2 AVX2, 3 AVX-512), for the 64-state code (133, 171) and the
//     256-state code (561, 753 octal);
//   libfec's portable decoders of the same codes from the 8-bit soft
//     symbols of the same received values and a tail of erasures, its own
//     metric computation included (its decoder object reused, as its
//     interface intends; a fresh output per call, like ours), and once more
//     creating the decoder every call; each must decode the bits ours
//     decodes, or its figure is withdrawn;
//   VOLK's 8-bit K = 7 kernel (its add-compare-select over 64 states, then
//     a chainback of its decisions) as the fastest quantised reference;
//   logviterbi over trellises that take the other kernels: random regular
//     trellises of in-degree 4, and with non-uniform branch weights;
//   bcjr over the 64-state code's trellis with the label likelihoods, and a
//     plain -O2 transcription of the forward-backward loops as defined,
//     whose result must be bit for bit the library's.
// Items are decoded bits (trellis steps for bcjr and logviterbi). Each
// decoder's bit errors against the sent bits (counted after the timed
// loop) are reported as a counter, so a misread convention shows.
//
//   bench_coding --peak-memory   instead reports the memory one
//                                zu_viterbi_decode of 10^6 steps takes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#ifdef ZU_HAVE_FEC
extern "C" {
#include <fec.h>
}
#endif
#ifdef ZU_HAVE_VOLK
#include <volk/volk.h>
#endif

#include "ber_channel.h"
#include "coding/bcjr_transcription.hpp"
#include "core/cpu.hpp"
#include "fec_symbols.hpp"

namespace {

constexpr idx_t kSteps = 100000;

zu_convolutional_code_t *make_code(int g0, int g1) {
  imat g = imat_new(1, 2);
  g[0][0] = g0;
  g[0][1] = g1;
  auto *code = zu_convolutional_code_t_instanciate(
      static_cast<zu_convolutional_code_t *>(std::malloc(sizeof(zu_convolutional_code_t))), 0, g, 0);
  imat_delete(g);
  return code;
}

// One received frame of `steps` steps in both forms, and the bits sent.
// libfec's pairs of soft symbols start with the output of 133 for the
// 64-state code, which libzu sends second, but with that of 753 for the
// 256-state one, which libzu sends first (`in_order`); they are followed by
// a tail of erasures long enough for either code (fec_symbols.hpp).
struct Frame {
  zu_convolutional_code_t *code;
  mat metrics;
  std::vector<unsigned char> symbols;
  std::vector<unsigned char> sent;
  Frame(int g0, int g1, idx_t steps, bool in_order = false)
      : code(make_code(g0, g1)),
        metrics(mat_new(4, steps)),
        symbols(2 * (std::size_t(steps) + kFecLongestTail), kFecErasure),
        sent(steps) {
    zu_seed(1);
    const double sigma = zu_awgn_sigma(3.0, 0.5);
    bvec bits = bvec_new_zeros(steps);
    ber_random_bits(bits, steps);
    bvec coded = code->encode(code, bits);
    vec received = vec_new(2 * steps);
    ber_bpsk_awgn(coded, sigma, received);
    zu_bpsk_awgn_label_metrics(received, 2, sigma, metrics);
    to_fec_symbols(received, std::size_t(steps), 32.0, symbols.data());
    vec_delete(received);
    if (in_order)
      for (idx_t t = 0; t < steps; t++) std::swap(symbols[2 * t], symbols[2 * t + 1]);
    std::copy(bits, bits + steps, sent.begin());
    bvec_delete(bits);
    bvec_delete(coded);
  }
  // Bit errors of decoded bits, one per byte or packed most significant
  // first.
  long errors(const unsigned char *bits, bool packed) const { return differences(bits, packed, sent); }
  // Places where decoded bits differ from zu_viterbi_decode's (decoded once,
  // when first asked: every vector level gives the same bits).
  long differences_from_ours(const unsigned char *bits, bool packed) {
    if (ours.empty()) {
      bvec decoded = zu_viterbi_decode(code, metrics);
      ours.assign(decoded, decoded + sent.size());
      bvec_delete(decoded);
    }
    return differences(bits, packed, ours);
  }

 private:
  std::vector<unsigned char> ours;
  static long differences(const unsigned char *bits, bool packed, const std::vector<unsigned char> &want) {
    long e = 0;
    for (std::size_t t = 0; t < want.size(); t++)
      e += (packed ? (bits[t / 8] >> (7 - t % 8)) & 1 : bits[t]) != want[t];
    return e;
  }
};
Frame &frame_64() {
  static Frame f(0133, 0171, kSteps);
  return f;
}
Frame &frame_256() {
  static Frame f(0561, 0753, kSteps, true);
  return f;
}

// Runs the benchmark body with the vector level capped at state.range(0);
// false (and skipped) when the processor lacks it.
bool at_level(benchmark::State &state) {
  const auto level = zu::cpu::Level(state.range(0));
  if (level > zu::cpu::supported()) {
    state.SkipWithError("this processor lacks the level");
    return false;
  }
  zu::cpu::limit(level);
  state.SetLabel(zu::cpu::name(level));
  return true;
}

void zu_decode(benchmark::State &state, Frame &f) {
  if (!at_level(state)) return;
  bvec bits = nullptr;
  for (auto _ : state) {
    bvec_delete(bits);
    bits = zu_viterbi_decode(f.code, f.metrics);
  }
  zu::cpu::limit(zu::cpu::Level::avx512);
  state.SetItemsProcessed(state.iterations() * kSteps);
  state.counters["bit_errors"] = double(f.errors(bits, false));
  bvec_delete(bits);
}
void BM_zu_viterbi_decode(benchmark::State &state) { zu_decode(state, frame_64()); }
void BM_zu_viterbi_decode_256_states(benchmark::State &state) { zu_decode(state, frame_256()); }
BENCHMARK(BM_zu_viterbi_decode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_zu_viterbi_decode_256_states)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

#ifdef ZU_HAVE_FEC
// One of libfec's portable decoders, by its four functions.
struct FecDecoder {
  std::size_t tail;  // the K - 1 steps after the frame that bring the encoder to state 0
  void *(*create)(int);
  int (*init)(void *, int);
  int (*update)(void *, unsigned char *, int);
  int (*chainback)(void *, unsigned char *, unsigned int, unsigned int);
  void (*destroy)(void *);
};
constexpr FecDecoder kViterbi27{6, create_viterbi27_port, init_viterbi27_port, update_viterbi27_blk_port,
                                chainback_viterbi27_port, delete_viterbi27_port};
constexpr FecDecoder kViterbi29{8, create_viterbi29_port, init_viterbi29_port, update_viterbi29_blk_port,
                                chainback_viterbi29_port, delete_viterbi29_port};
static_assert(kViterbi27.tail <= kFecLongestTail && kViterbi29.tail <= kFecLongestTail);

// created_per_call: a decoder object per frame, as libzu allocates its
// back-pointers per call. Its bits must be ours, so must its bit errors:
// anything else is a misfed peer (as a tail left out, which chains back
// through decisions of the call before), and the figure is withdrawn.
void libfec_decode(benchmark::State &state, const FecDecoder &d, Frame &f, bool created_per_call) {
  void *fec = created_per_call ? nullptr : d.create(kSteps);
  unsigned char *packed = nullptr;
  for (auto _ : state) {
    std::free(packed);
    if (created_per_call) fec = d.create(kSteps);
    packed = static_cast<unsigned char *>(std::malloc(kSteps / 8 + 1));
    d.init(fec, 0);
    d.update(fec, f.symbols.data(), int(kSteps + d.tail));
    d.chainback(fec, packed, kSteps, 0);
    if (created_per_call) d.destroy(fec);
  }
  if (!created_per_call) d.destroy(fec);
  state.SetItemsProcessed(state.iterations() * kSteps);
  state.counters["bit_errors"] = double(f.errors(packed, true));
  if (const long differ = f.differences_from_ours(packed, true); differ != 0)
    state.SkipWithError(("libfec's bits differ from zu_viterbi_decode's in " + std::to_string(differ) +
                         " places (its bit errors: " + std::to_string(f.errors(packed, true)) + ")")
                            .c_str());
  std::free(packed);
}
void BM_libfec_viterbi27_port(benchmark::State &state) { libfec_decode(state, kViterbi27, frame_64(), false); }
void BM_libfec_viterbi27_port_created_per_call(benchmark::State &state) {
  libfec_decode(state, kViterbi27, frame_64(), true);
}
void BM_libfec_viterbi29_port(benchmark::State &state) { libfec_decode(state, kViterbi29, frame_256(), false); }
BENCHMARK(BM_libfec_viterbi27_port)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_libfec_viterbi27_port_created_per_call)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_libfec_viterbi29_port)->Unit(benchmark::kMillisecond);
#endif

#ifdef ZU_HAVE_VOLK
// VOLK's kernel keeps 64 one-byte state metrics (the state shifts its
// newest input bit in at the bottom) and writes 64 decision bits per step;
// the chainback walks them back from state 0 (the frame ends anywhere, so
// the last few bits may differ from a best-final-state decoder's).
void BM_volk_conv_k7_r2_8u(benchmark::State &state) {
  Frame &f = frame_64();
  // Its branch table: the parity of each generator's taps on the state's
  // bits for every butterfly, 0 or 255; generators bit-reversed (newest
  // input in the lowest bit), first symbol of a pair from 171.
  const int polys[2] = {0171, 0133};
  auto reversed = [](int g) {
    int r = 0;
    for (int b = 0; b < 7; b++) r |= ((g >> b) & 1) << (6 - b);
    return r;
  };
  auto *table = static_cast<unsigned char *>(volk_malloc(64, volk_get_alignment()));
  for (int s = 0; s < 32; s++)
    for (int j = 0; j < 2; j++) table[j * 32 + s] = __builtin_parity((2 * s) & reversed(polys[j])) ? 255 : 0;
  auto *x = static_cast<unsigned char *>(volk_malloc(64, volk_get_alignment()));
  auto *y = static_cast<unsigned char *>(volk_malloc(64, volk_get_alignment()));
  auto *decisions = static_cast<unsigned char *>(volk_malloc(8 * (kSteps + 6), volk_get_alignment()));
  std::vector<unsigned char> symbols(2 * std::size_t(kSteps) + 12, 128);
  // libfec's symbols come in the opposite order within a pair.
  for (idx_t t = 0; t < kSteps; t++) {
    symbols[2 * t] = f.symbols[2 * t + 1];
    symbols[2 * t + 1] = f.symbols[2 * t];
  }
  unsigned char *bits = nullptr;
  for (auto _ : state) {
    std::free(bits);
    bits = static_cast<unsigned char *>(std::malloc(kSteps));
    std::memset(decisions, 0, 8 * (std::size_t(kSteps) + 6));
    std::memset(x, 63, 64);
    x[0] = 0;
    volk_8u_x4_conv_k7_r2_8u(y, x, symbols.data(), decisions, kSteps, 0, table);
    unsigned state_now = 0;
    for (idx_t t = kSteps - 1; t >= 0; t--) {
      std::uint64_t d;
      std::memcpy(&d, decisions + 8 * t, 8);
      bits[t] = state_now & 1;
      state_now = (state_now >> 1) | unsigned((d >> state_now) & 1) << 5;
    }
  }
  const long errors = f.errors(bits, false);
  std::free(bits);
  volk_free(table);
  volk_free(x);
  volk_free(y);
  volk_free(decisions);
  state.SetItemsProcessed(state.iterations() * kSteps);
  state.counters["bit_errors"] = double(errors);
}
BENCHMARK(BM_volk_conv_k7_r2_8u)->Unit(benchmark::kMillisecond);
#endif

// A random trellis of S states with `in` branches into every state and
// labels 0 .. L-1 (no two branches of a state share one), its metrics over
// T steps, and weights that are uniform per label or not.
struct RandomTrellis {
  imat trellis;
  mat weights, metrics;
  vec initial, final;
  RandomTrellis(int L, int S, int in, idx_t T, bool uniform) {
    std::mt19937 rng(5);
    trellis = imat_new(L, S);
    imat_set(trellis, NULL_INDEX);
    std::vector<int> slots(std::size_t(L) * std::size_t(S));
    for (std::size_t i = 0; i < slots.size(); i++) slots[i] = int(i);
    std::shuffle(slots.begin(), slots.end(), rng);
    for (int i = 0; i < in * S; i++) trellis[slots[i] / S][slots[i] % S] = i / in;
    weights = mat_new_zeros(L, S);
    std::uniform_real_distribution<double> u(-3.0, 0.0);
    for (int l = 0; l < L; l++)
      for (int s = 0; s < S; s++) weights[l][s] = uniform ? 0.0 : u(rng);
    metrics = mat_new(L, T);
    for (int l = 0; l < L; l++)
      for (idx_t t = 0; t < T; t++) metrics[l][t] = u(rng);
    initial = vec_new_zeros(S);
    final = vec_new_zeros(S);
  }
  ~RandomTrellis() {
    imat_delete(trellis);
    mat_delete(weights);
    mat_delete(metrics);
    vec_delete(initial);
    vec_delete(final);
  }
};

void logviterbi_random(benchmark::State &state, bool uniform) {
  if (!at_level(state)) return;
  static RandomTrellis uniform_trellis(8, 64, 4, kSteps, true), weighted_trellis(8, 64, 4, kSteps, false);
  RandomTrellis &r = uniform ? uniform_trellis : weighted_trellis;
  for (auto _ : state) {
    ivec labels = logviterbi(r.metrics, r.trellis, r.weights, r.initial, r.final);
    benchmark::DoNotOptimize(labels[0]);
    ivec_delete(labels);
  }
  zu::cpu::limit(zu::cpu::Level::avx512);
  state.SetItemsProcessed(state.iterations() * kSteps);
}
// 64 states, 8 labels, 4 branches into every state.
void BM_logviterbi_in_degree_4(benchmark::State &state) { logviterbi_random(state, true); }
void BM_logviterbi_in_degree_4_weighted(benchmark::State &state) { logviterbi_random(state, false); }
BENCHMARK(BM_logviterbi_in_degree_4)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_logviterbi_in_degree_4_weighted)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The arguments of bcjr over the 64-state code: plain likelihoods.
struct BcjrArgs {
  mat likelihoods, weights;
  vec initial, final;
  imat trellis;
  explicit BcjrArgs(Frame &f) {
    likelihoods = mat_new(4, kSteps);
    for (int l = 0; l < 4; l++)
      for (idx_t t = 0; t < kSteps; t++) likelihoods[l][t] = std::exp(f.metrics[l][t]);
    weights = mat_new_ones(4, f.code->nb_states);
    initial = vec_new_zeros(f.code->nb_states);
    final = vec_new_ones(f.code->nb_states);
    initial[0] = 1;
    trellis = f.code->next_state;
  }
};
BcjrArgs &bcjr_args() {
  static BcjrArgs a(frame_64());
  return a;
}

void BM_bcjr(benchmark::State &state) {
  if (!at_level(state)) return;
  BcjrArgs &a = bcjr_args();
  for (auto _ : state) {
    mat app = bcjr(a.likelihoods, a.trellis, a.weights, a.initial, a.final);
    benchmark::DoNotOptimize(app[0][0]);
    mat_delete(app);
  }
  zu::cpu::limit(zu::cpu::Level::avx512);
  state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_bcjr)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_bcjr_plain_transcription(benchmark::State &state) {
  BcjrArgs &a = bcjr_args();
  for (auto _ : state) {
    mat app = bcjr_transcription(a.likelihoods, a.trellis, a.weights, a.initial, a.final);
    benchmark::DoNotOptimize(app[0][0]);
    mat_delete(app);
  }
  state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_bcjr_plain_transcription)->Unit(benchmark::kMillisecond);

// The library's bcjr must give the transcription's bits, at every level.
void require_same_bcjr() {
  BcjrArgs &a = bcjr_args();
  mat want = bcjr_transcription(a.likelihoods, a.trellis, a.weights, a.initial, a.final);
  for (int level = 0; level <= int(zu::cpu::supported()); level++) {
    zu::cpu::limit(zu::cpu::Level(level));
    mat got = bcjr(a.likelihoods, a.trellis, a.weights, a.initial, a.final);
    for (int l = 0; l < 4; l++)
      if (std::memcmp(got[l], want[l], sizeof(double) * kSteps) != 0) {
        std::fprintf(stderr, "bcjr at level %s differs from the transcription\n", zu::cpu::name(zu::cpu::Level(level)));
        std::exit(1);
      }
    mat_delete(got);
  }
  zu::cpu::limit(zu::cpu::Level::avx512);
  mat_delete(want);
}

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
  Frame f(0133, 0171, steps);
  const long before = current_kib();
  bvec bits = zu_viterbi_decode(f.code, f.metrics);
  const long peak = peak_kib();
  std::printf("zu_viterbi_decode of %d steps (64 states, %s): resident before %ld KiB, peak during %ld KiB: "
              "the decode took at most %.1f MiB (its result: %d bits)\n",
              steps, zu::cpu::name(zu::cpu::level()), before, peak, double(peak - before) / 1024.0,
              bvec_length(bits));
  bvec_delete(bits);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc > 1 && !std::strcmp(argv[1], "--peak-memory")) return peak_memory();
  benchmark::Initialize(&argc, argv);
  require_same_bcjr();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
