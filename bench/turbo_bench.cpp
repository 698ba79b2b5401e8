// Turbo decoding throughput on one core: information bits decoded per
// second for LTE K = 40, 1024 and 6144, 6 iterations of max-log-MAP with
// scaling 0.75 and no early stopping (so that the figure does not depend
// on the noise), in 32-bit floats and 16 bits at every vector level the
// machine has, and the double-precision reference. Each run decodes
// 8 x lanes frames of noisy LLRs at Eb/N0 = 0.7 dB with one decoder, as
// bersim does; the encoder and the channel are measured apart.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/cpu.hpp"
#include "zu/zu.h"

namespace {

struct Frames {
  zu_turbo_code_t *code;
  int K, N;
  std::vector<double> llr;
  std::vector<byte> info;
};

Frames make_frames(int K, int frames) {
  Frames f{zu_turbo_code_new_lte(K), K, 0, {}, {}};
  f.N = zu_turbo_code_n(f.code);
  const double rate = double(K) / f.N, sigma = std::sqrt(1 / (2 * rate * std::pow(10.0, 0.07)));
  std::mt19937 rng(K);
  std::normal_distribution<double> noise(0.0, sigma);
  bvec b = bvec_new(K);
  for (int i = 0; i < frames; i++) {
    for (int k = 0; k < K; k++) b[k] = byte(rng() & 1u);
    f.info.insert(f.info.end(), b, b + K);
    bvec e = zu_turbo_encode(f.code, b);
    for (int j = 0; j < f.N; j++) f.llr.push_back(2 * ((e[j] ? -1.0 : 1.0) + noise(rng)) / (sigma * sigma));
    bvec_delete(e);
  }
  bvec_delete(b);
  return f;
}

void decode(benchmark::State &state, zu_turbo_arithmetic_t arithmetic, zu::cpu::Level level) {
  if (level > zu::cpu::supported()) {
    state.SkipWithError("this processor lacks the level");
    return;
  }
  zu::cpu::limit(level);
  const int K = int(state.range(0));
  zu_turbo_options_t o = zu_turbo_options_default();
  o.arithmetic = arithmetic;
  zu_turbo_code_t *probe = zu_turbo_code_new_lte(K);
  zu_turbo_decoder_t *d = zu_turbo_decoder_new(probe, &o);
  const int frames = arithmetic == ZU_TURBO_DOUBLE ? 1 : 8 * zu_turbo_decoder_lanes(d);
  zu_turbo_decoder_delete(d);
  zu_turbo_code_delete(probe);
  Frames f = make_frames(K, frames);
  d = zu_turbo_decoder_new(f.code, &o);
  std::vector<byte> bits(f.info.size());
  for (auto _ : state) {
    zu_turbo_decoder_run(d, f.llr.data(), frames, bits.data(), nullptr, nullptr);
    benchmark::DoNotOptimize(bits.data());
  }
  long errors = 0;
  for (std::size_t i = 0; i < bits.size(); i++) errors += bits[i] != f.info[i];
  state.counters["bit_errors"] = double(errors);
  state.counters["Mbit/s"] = benchmark::Counter(double(state.iterations()) * frames * K / 1e6, benchmark::Counter::kIsRate);
  zu_turbo_decoder_delete(d);
  zu_turbo_code_delete(f.code);
  zu::cpu::limit(zu::cpu::Level::avx512);
}

// The rest of a simulated frame: the encoder, and BPSK over Gaussian noise
// into LLRs with the library's generator.
void encode_and_channel(benchmark::State &state) {
  const int K = int(state.range(0));
  zu_turbo_code_t *code = zu_turbo_code_new_lte(K);
  const int N = zu_turbo_code_n(code);
  zu_generator_t *g = zu_generator_new(1);
  bvec b = bvec_new(K);
  std::vector<double> noise(static_cast<std::size_t>(N), 0.0), llr(static_cast<std::size_t>(N));
  for (auto _ : state) {
    std::uint32_t word = 0;
    for (int k = 0; k < K; k++) {
      if (k % 32 == 0) word = zu_generator_int32(g);
      b[k] = byte((word >> (31 - k % 32)) & 1u);
    }
    bvec e = zu_turbo_encode(code, b);
    zu_generator_randn(g, noise.data(), std::size_t(N));
    for (int j = 0; j < N; j++) llr[std::size_t(j)] = 2.5 * ((1.0 - 2.0 * e[j]) + 0.9 * noise[std::size_t(j)]);
    benchmark::DoNotOptimize(llr.data());
    bvec_delete(e);
  }
  state.counters["Mbit/s"] = benchmark::Counter(double(state.iterations()) * K / 1e6, benchmark::Counter::kIsRate);
  bvec_delete(b);
  zu_generator_delete(g);
  zu_turbo_code_delete(code);
}

#define ZU_TURBO_LEVEL(NAME, ARITH, LEVEL)                                                           \
  void BM_turbo_##NAME(benchmark::State &s) { decode(s, ARITH, zu::cpu::Level::LEVEL); }           \
  BENCHMARK(BM_turbo_##NAME)->Arg(40)->Arg(1024)->Arg(6144)->Unit(benchmark::kMillisecond);

ZU_TURBO_LEVEL(float_avx512, ZU_TURBO_FLOAT, avx512)
ZU_TURBO_LEVEL(float_avx2, ZU_TURBO_FLOAT, avx2)
ZU_TURBO_LEVEL(float_sse2, ZU_TURBO_FLOAT, sse2)
ZU_TURBO_LEVEL(int16_avx512, ZU_TURBO_INT16, avx512)
ZU_TURBO_LEVEL(int16_avx2, ZU_TURBO_INT16, avx2)
ZU_TURBO_LEVEL(int16_sse2, ZU_TURBO_INT16, sse2)
ZU_TURBO_LEVEL(int16_scalar, ZU_TURBO_INT16, scalar)
ZU_TURBO_LEVEL(double_reference, ZU_TURBO_DOUBLE, scalar)

void BM_turbo_encode_and_channel(benchmark::State &s) { encode_and_channel(s); }
BENCHMARK(BM_turbo_encode_and_channel)->Arg(40)->Arg(1024)->Arg(6144)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
