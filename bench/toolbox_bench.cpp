// The punctured and tail-biting decoders against IT++'s on the same noisy
// frames, in the same run:
//   punctured/<rate>: the code [133 171] punctured to 2/3, 3/4 and 5/6 by
//     the 802.11a patterns, frames of 1014 data bits and a tail of 6 zeros
//     at Eb/N0 = 4 dB; ours depunctures the received values, makes the
//     erased BPSK metrics and runs zu_viterbi_decode ending in state 0;
//     IT++'s Punctured_Convolutional_Code::decode_tail takes the same values
//     in its order (zu_punctured_values_to_common);
//   tailbiting/<code>: (133, 171, 165) on frames of 40 bits and (133, 171)
//     on frames of 96 bits at Eb/N0 = 2 dB; ours the exact search and the
//     wrap-around search (4 passes) of zu_tailbiting_decode, the BPSK label
//     metrics made from the received values in each decode; IT++'s Convolutional_Code::decode_tailbite, which tries
//     every start state.
// Before timing, each benchmark checks that IT++'s encoder gives the same
// frames as ours (in its order) and that both decoders of a maximum-
// likelihood decision agree bit for bit on every frame; otherwise it stops
// with an error. Items are decoded data bits; bit_errors counts the errors
// of the decoder timed over all frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "zu/zu.h"
#ifdef ZU_HAVE_ITPP
#include "toolbox_peer.hpp"
#endif

namespace {

using Bits = std::vector<std::uint8_t>;

struct CodeDeleter {
  void operator()(zu_convolutional_code_t *c) const { zu_convolutional_code_delete(c); }
};
using Code = std::unique_ptr<zu_convolutional_code_t, CodeDeleter>;

Code make_code(const std::vector<int> &generators) {
  imat g = imat_new(1, idx_t(generators.size()));
  for (std::size_t j = 0; j < generators.size(); j++) g[0][j] = generators[j];
  Code c(zu_convolutional_code_new(g, 0));
  imat_delete(g);
  return c;
}

Bits bits_of(bvec v) { return Bits(v, v + bvec_length(v)); }
bvec to_bvec(const Bits &b) {
  bvec v = bvec_new(idx_t(b.size()));
  for (std::size_t i = 0; i < b.size(); i++) v[i] = b[i];
  return v;
}
vec to_vec(const std::vector<double> &x) {
  vec v = vec_new(idx_t(x.size()));
  for (std::size_t i = 0; i < x.size(); i++) v[i] = x[i];
  return v;
}
std::vector<double> values_of(vec v) { return std::vector<double>(v, v + vec_length(v)); }

int errors(const Bits &a, const Bits &b) {
  int e = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); i++) e += a[i] != b[i];
  return e + int(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

// BPSK values of the bits through Gaussian noise.
std::vector<double> received(const Bits &sent, double sigma, std::mt19937_64 &rng) {
  std::normal_distribution<double> noise(0.0, sigma);
  std::vector<double> r(sent.size());
  for (std::size_t i = 0; i < sent.size(); i++) r[i] = (sent[i] ? -1.0 : 1.0) + noise(rng);
  return r;
}

// The generators in the order of the generator matrix (IT++'s order too).
const std::vector<int> k133_171 = {0133, 0171};

// ---- punctured frames ----

struct Rate {
  int numerator, denominator;
};
const Rate kRates[] = {{2, 3}, {3, 4}, {5, 6}};
constexpr int kDataBits = 1014, kPuncturedSteps = kDataBits + 6, kPuncturedFrames = 32;

struct PuncturedFrames {
  Code code, terminated;  // terminated: end metrics 0 in state 0 only
  imat pattern = nullptr;
  double sigma = 0;
  std::vector<Bits> data;
  std::vector<std::vector<double>> ours;  // received punctured values, the library's order
  std::string problem;                    // why the comparison cannot be made, if it cannot
#ifdef ZU_HAVE_ITPP
  std::unique_ptr<toolbox_peer::Decoder> peer;
#endif
  ~PuncturedFrames() { imat_delete(pattern); }

  Bits decode(int f) const {
    vec r = to_vec(ours[std::size_t(f)]);
    bvec erased = nullptr;
    vec full = zu_depuncture_values(pattern, r, kPuncturedSteps, &erased);
    mat metrics = mat_new(4, kPuncturedSteps);
    zu_bpsk_awgn_label_metrics_erased(full, erased, 2, sigma, metrics);
    bvec decoded = zu_viterbi_decode(terminated.get(), metrics);
    Bits bits(decoded, decoded + kDataBits);
    bvec_delete(decoded);
    bvec_delete(erased);
    mat_delete(metrics);
    vec_delete(full);
    vec_delete(r);
    return bits;
  }
};

PuncturedFrames &punctured_frames(int which) {
  static std::unique_ptr<PuncturedFrames> made[3];
  if (made[which]) return *made[which];
  made[which] = std::make_unique<PuncturedFrames>();
  PuncturedFrames &p = *made[which];
  const Rate rate = kRates[which];
  p.code = make_code(k133_171);
  p.terminated = make_code(k133_171);
  for (idx_t s = 1; s < p.terminated->nb_states; s++) p.terminated->end_metrics[s] = -std::numeric_limits<double>::infinity();
  p.pattern = zu_puncture_pattern_133_171(rate.numerator, rate.denominator);
  p.sigma = zu_awgn_sigma(4.0, double(rate.numerator) / rate.denominator);
  std::vector<std::vector<int>> rows(2, std::vector<int>(std::size_t(imat_width(p.pattern))));
  for (int r = 0; r < 2; r++)
    for (std::size_t c = 0; c < rows[0].size(); c++) rows[std::size_t(r)][c] = p.pattern[r][c];
#ifdef ZU_HAVE_ITPP
  p.peer = std::make_unique<toolbox_peer::Decoder>(k133_171, 7, rows);
#endif
  std::mt19937_64 rng(1000 + which);
  for (int f = 0; f < kPuncturedFrames; f++) {
    Bits data(kDataBits);
    for (auto &b : data) b = std::uint8_t(rng() & 1);
    Bits with_tail = data;
    with_tail.resize(kPuncturedSteps, 0);
    bvec bits = to_bvec(with_tail), coded = p.code->encode(p.code.get(), bits);
    bvec sent = zu_puncture_bits(p.pattern, coded);
    std::vector<double> r = received(bits_of(sent), p.sigma, rng);
#ifdef ZU_HAVE_ITPP
    bvec common = zu_punctured_bits_to_common(p.pattern, sent);
    if (p.problem.empty() && bits_of(common) != p.peer->encode(data))
      p.problem = "IT++'s encoder sends other frames than zu_punctured_bits_to_common of ours";
    bvec_delete(common);
    vec rv = to_vec(r), rc = zu_punctured_values_to_common(p.pattern, rv);
    p.peer->add_frame(values_of(rc));
    vec_delete(rv);
    vec_delete(rc);
#endif
    p.data.push_back(data);
    p.ours.push_back(r);
    for (bvec v : {bits, coded, sent}) bvec_delete(v);
  }
#ifdef ZU_HAVE_ITPP
  int differ = 0;
  for (int f = 0; f < kPuncturedFrames && p.problem.empty(); f++) differ += p.decode(f) != p.peer->decode(f);
  if (p.problem.empty() && differ)
    p.problem = std::to_string(differ) + " frames decoded differently by IT++ and by zu_viterbi_decode";
#endif
  return p;
}

template <class Decode> void run(benchmark::State &state, const std::string &problem, int frames, int bits_per_frame,
                                 const std::vector<Bits> &data, Decode decode) {
  if (!problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  int bit_errors = 0;
  for (int f = 0; f < frames; f++) bit_errors += errors(decode(f), data[std::size_t(f)]);
  for (auto _ : state)
    for (int f = 0; f < frames; f++) benchmark::DoNotOptimize(decode(f));
  state.SetItemsProcessed(std::int64_t(state.iterations()) * frames * bits_per_frame);
  state.counters["bit_errors"] = bit_errors;
  state.counters["bits"] = double(frames) * bits_per_frame;
}

void label_rate(benchmark::State &state, int which) {
  state.SetLabel(std::to_string(kRates[which].numerator) + "/" + std::to_string(kRates[which].denominator));
}

void BM_punctured_zu(benchmark::State &state) {
  const int which = int(state.range(0));
  PuncturedFrames &p = punctured_frames(which);
  label_rate(state, which);
  run(state, p.problem, kPuncturedFrames, kDataBits, p.data, [&p](int f) { return p.decode(f); });
}
BENCHMARK(BM_punctured_zu)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

#ifdef ZU_HAVE_ITPP
void BM_punctured_itpp(benchmark::State &state) {
  const int which = int(state.range(0));
  PuncturedFrames &p = punctured_frames(which);
  label_rate(state, which);
  run(state, p.problem, kPuncturedFrames, kDataBits, p.data, [&p](int f) { return p.peer->decode(f); });
}
BENCHMARK(BM_punctured_itpp)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
#endif

// ---- tail-biting frames ----

struct Tailbiting_case {
  const char *name;
  std::vector<int> generators;
  int bits;
};
const Tailbiting_case kTailbiting[] = {{"(133,171,165) 40 bits", {0133, 0171, 0165}, 40},
                                       {"(133,171) 96 bits", {0133, 0171}, 96}};
constexpr int kTailbitingFrames = 400;

struct TailbitingFrames {
  Code code;
  double sigma = 0;
  std::vector<Bits> data;
  std::vector<std::vector<double>> ours;  // received values, the library's order
  std::string problem;
#ifdef ZU_HAVE_ITPP
  std::unique_ptr<toolbox_peer::Decoder> peer;
#endif
  // The label metrics made from the received values, as IT++ makes its own.
  Bits decode(int f, zu_tailbiting_search_t search) const {
    vec r = to_vec(ours[std::size_t(f)]);
    mat metrics = mat_new(code->nb_outputs, vec_length(r) / code->n);
    zu_bpsk_awgn_label_metrics(r, code->n, sigma, metrics);
    bvec decoded = zu_tailbiting_decode(code.get(), metrics, search, 4, nullptr);
    Bits bits = bits_of(decoded);
    bvec_delete(decoded);
    mat_delete(metrics);
    vec_delete(r);
    return bits;
  }
};

TailbitingFrames &tailbiting_frames(int which) {
  static std::unique_ptr<TailbitingFrames> made[2];
  if (made[which]) return *made[which];
  made[which] = std::make_unique<TailbitingFrames>();
  TailbitingFrames &p = *made[which];
  const Tailbiting_case &c = kTailbiting[which];
  p.code = make_code(c.generators);
  const int n = p.code->n;
  p.sigma = zu_awgn_sigma(2.0, 1.0 / n);
#ifdef ZU_HAVE_ITPP
  p.peer = std::make_unique<toolbox_peer::Decoder>(c.generators, 7, std::vector<std::vector<int>>{});
#endif
  std::mt19937_64 rng(2000 + which);
  for (int f = 0; f < kTailbitingFrames; f++) {
    Bits data(std::size_t(c.bits));
    for (auto &b : data) b = std::uint8_t(rng() & 1);
    bvec bits = to_bvec(data), coded = zu_tailbiting_encode(p.code.get(), bits);
    std::vector<double> r = received(bits_of(coded), p.sigma, rng);
    vec rv = to_vec(r);
#ifdef ZU_HAVE_ITPP
    bvec common = zu_coded_bits_to_common(p.code.get(), coded);
    if (p.problem.empty() && bits_of(common) != p.peer->encode(data))
      p.problem = "IT++'s tail-biting encoder sends other frames than zu_coded_bits_to_common of ours";
    bvec_delete(common);
    vec rc = zu_coded_values_to_common(p.code.get(), rv);
    p.peer->add_frame(values_of(rc));
    vec_delete(rc);
#endif
    vec_delete(rv);
    p.data.push_back(data);
    p.ours.push_back(r);
    bvec_delete(bits);
    bvec_delete(coded);
  }
#ifdef ZU_HAVE_ITPP
  int differ = 0;
  for (int f = 0; f < kTailbitingFrames && p.problem.empty(); f++)
    differ += p.decode(f, ZU_TAILBITING_EXACT) != p.peer->decode(f);
  if (p.problem.empty() && differ)
    p.problem = std::to_string(differ) + " frames decoded differently by IT++ and by the exact search";
#endif
  return p;
}

void BM_tailbiting_zu_exact(benchmark::State &state) {
  const int which = int(state.range(0));
  TailbitingFrames &p = tailbiting_frames(which);
  state.SetLabel(kTailbiting[which].name);
  run(state, p.problem, kTailbitingFrames, kTailbiting[which].bits, p.data,
      [&p](int f) { return p.decode(f, ZU_TAILBITING_EXACT); });
}
BENCHMARK(BM_tailbiting_zu_exact)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_tailbiting_zu_wrap4(benchmark::State &state) {
  const int which = int(state.range(0));
  TailbitingFrames &p = tailbiting_frames(which);
  state.SetLabel(kTailbiting[which].name);
  run(state, p.problem, kTailbitingFrames, kTailbiting[which].bits, p.data,
      [&p](int f) { return p.decode(f, ZU_TAILBITING_WRAP); });
}
BENCHMARK(BM_tailbiting_zu_wrap4)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

#ifdef ZU_HAVE_ITPP
void BM_tailbiting_itpp(benchmark::State &state) {
  const int which = int(state.range(0));
  TailbitingFrames &p = tailbiting_frames(which);
  state.SetLabel(kTailbiting[which].name);
  run(state, p.problem, kTailbitingFrames, kTailbiting[which].bits, p.data, [&p](int f) { return p.peer->decode(f); });
}
BENCHMARK(BM_tailbiting_itpp)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
