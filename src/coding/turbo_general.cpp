// Turbo codes of any recursive systematic constituent of rate 1/2: the
// constituent's trellis (zu/convcode.h), its encoder with its own tail, and
// a decoder made of iterations of the soft-in soft-out decoder. This is the
// general path: one frame at a time in doubles, far slower than the kernels
// of the LTE constituent (which it equals to rounding on that constituent).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "coding/siso.hpp"
#include "coding/turbo.hpp"
#include "zu/convcode.h"
#include "zu/diagnostics.h"
#include "zu/siso.h"
#include "zu/vec_storage.h"

namespace zu::turbo {
namespace {

// The largest constituent memory taken: 2^16 states already make a decoder
// that takes minutes per frame.
constexpr int max_memory = 16;

// The constituent's generator matrix puts the parity in column 0 and the
// systematic bit (the feedback polynomial as a generator, which taps the
// input itself) in column 1, so that each step emits x then z: the order
// the frame and zu_siso_decode's bit order both use.
constexpr int parity_of(int label) { return label & 1; }

}  // namespace

void general_constituent(const zu_turbo_code_t *code, const byte *info, const std::int32_t *order, byte *z,
                         byte *tail) {
  zu_convolutional_code_t *cc = code->general.get();
  const int K = code->K, M = code->memory;
  int s = 0;
  for (int i = 0; i < K; i++) {
    const int u = info[order ? order[i] : i] != 0;
    z[i] = byte(parity_of(zu_convolutional_code_trellis_label(cc, s, u)));
    s = zu_convolutional_code_trellis_next(cc, s, u);
  }
  for (int j = 0; j < M; j++) {
    // The register's newest bit (its highest) is the feedback bit: the tail
    // input is the one that makes it 0, as the LTE tail does.
    const int u = (zu_convolutional_code_trellis_next(cc, s, 0) >> (M - 1)) & 1;
    tail[2 * j] = byte(u);
    tail[2 * j + 1] = byte(parity_of(zu_convolutional_code_trellis_label(cc, s, u)));
    s = zu_convolutional_code_trellis_next(cc, s, u);
  }
}

int general_run(const zu_turbo_code_t *code, const zu_turbo_options_t &o, const double *llrs, int frames, byte *bits,
                double *posterior, int *halves) {
  const char *me = "zu_turbo_decoder_run";
  zu_convolutional_code_t *cc = code->general.get();
  const int K = code->K, M = code->memory, T = K + M, N = int(code->sent.size());
  const std::int32_t *pi = code->pi.data(), *from = code->source.data();
  std::vector<double> sys(static_cast<std::size_t>(K)), ext[2], post(static_cast<std::size_t>(K)),
      decoded(static_cast<std::size_t>(T));
  std::vector<byte> decided(static_cast<std::size_t>(K));
  vec channel[2] = {vec_new_zeros(2 * T), vec_new_zeros(2 * T)}, apriori = vec_new_zeros(T);
  int status = 0;
  auto release = [&] {
    vec_delete(channel[0]);
    vec_delete(channel[1]);
    vec_delete(apriori);
  };
  // One plan of the constituent's trellis, one work space and one kernel
  // for every half-iteration of every frame: the soft-in soft-out decode of
  // zu_siso_decode without its checks, allocations and extrinsic LLRs.
  zu::siso::Plan plan;
  zu::siso::Work work;
  if (!channel[0] || !channel[1] || !apriori || !zu::siso::make_plan(cc, plan) || !work.make(plan, T)) {
    release();
    zu_warning("%s: out of memory for K = %d", me, K);
    return -1;
  }
  const zu::siso::Kernel &kernel = zu::siso::kernel(plan.S);
  zu::siso::DecodeFn *const decode = o.algorithm == ZU_TURBO_LOG_MAP ? kernel.log_map : kernel.max_log;
  zu::siso::Frame frame;
  frame.apriori = apriori;
  frame.T = T;
  frame.terminated = true;
  frame.outputs = ZU_SISO_INFORMATION;
  frame.posterior = decoded.data();
  frame.work = work.at;
  for (int f = 0; f < frames && status == 0; f++) {
    const double *in = llrs + std::size_t(f) * N;
    const double *nan = std::find_if(in, in + N, [](double x) { return std::isnan(x); });
    if (nan != in + N) {
      zu_warning("%s: LLR %ld is NaN", me, long(std::size_t(f) * N + std::size_t(nan - in)));
      status = -1;
      break;
    }
    // The LLR at position p of the full frame, 0 where punctured.
    auto at = [&](int p) { return from[p] >= 0 ? std::clamp(in[from[p]], -llr_limit, llr_limit) : 0.0; };
    for (int t = 0; t < K; t++) sys[std::size_t(t)] = at(t);
    for (int c = 0; c < 2; c++)
      for (int t = 0; t < K; t++) {
        channel[c][2 * t] = sys[std::size_t(c ? pi[t] : t)];
        channel[c][2 * t + 1] = at(stream(K, c + 1, M) + t);
      }
    // Tail bit j: constituent j / 2M, step K + (j mod 2M) / 2, x then z.
    for (int j = 0; j < 4 * M; j++)
      channel[j / (2 * M)][2 * K + j % (2 * M)] = at(tail_position(K, j, M));
    ext[0].assign(std::size_t(K), 0.0);
    ext[1].assign(std::size_t(K), 0.0);
    std::fill(post.begin(), post.end(), 0.0);
    for (int h = 0; h < 2 * o.iterations; h++) {
      const int c = h % 2;
      for (int t = 0; t < K; t++) apriori[t] = ext[1 - c][std::size_t(c ? pi[t] : t)];
      frame.channel = channel[c];
      // NaN a-priori LLRs give NaN posteriors, as in zu_siso_decode.
      if (std::any_of(apriori, apriori + T, [](double x) { return std::isnan(x); }))
        std::fill(decoded.begin(), decoded.end(), std::numeric_limits<double>::quiet_NaN());
      else
        decode(plan, frame);
      bool changed = false;
      for (int t = 0; t < K; t++) {
        const std::size_t r = std::size_t(c ? pi[t] : t);
        const double p = decoded[std::size_t(t)];
        changed |= (p < 0) != (post[r] < 0);
        post[r] = p;
        // What this constituent passes on: neither the a-priori LLR the
        // other gave nor the systematic LLR the other has from the channel.
        ext[c][r] = (p - apriori[t] - sys[r]) * o.scaling;
      }
      bool stop = h == 2 * o.iterations - 1 || ((o.stop & ZU_TURBO_STOP_AGREE) && h > 0 && !changed);
      if (!stop && (o.stop & (ZU_TURBO_STOP_CRC24A | ZU_TURBO_STOP_CRC24B))) {
        for (int t = 0; t < K; t++) decided[std::size_t(t)] = post[std::size_t(t)] < 0;
        stop = crc_passes(o, decided.data(), K);
      }
      if (stop) {
        for (int t = 0; t < K; t++) {
          bits[std::size_t(f) * K + t] = post[std::size_t(t)] < 0;
          if (posterior) posterior[std::size_t(f) * K + t] = post[std::size_t(t)];
        }
        if (halves) halves[f] = h + 1;
        break;
      }
    }
  }
  release();
  return status;
}

}  // namespace zu::turbo

using namespace zu::turbo;

extern "C" {

int zu_turbo_code_set_constituent(zu_turbo_code_t *code, int feedback, int forward) {
  const char *me = "zu_turbo_code_set_constituent";
  if (!code) {
    zu_warning("%s: no code", me);
    return -1;
  }
  const int M = int(std::bit_width(unsigned(feedback))) - 1;
  const char *bad = nullptr;
  if (feedback < 0 || M < 1 || M > max_memory) bad = "the feedback polynomial must have a degree of 1 .. 16";
  else if (forward <= 0 || int(std::bit_width(unsigned(forward))) > M + 1)
    bad = "the forward polynomial must be non-zero and of no higher degree than the feedback";
  else if (code->sent.size() != std::size_t(3) * code->K + std::size_t(4) * code->memory)
    bad = "the code is punctured: set the constituent first";
  if (bad) {
    zu_warning("%s: %s (feedback %o, forward %o octal)", me, bad, unsigned(feedback), unsigned(forward));
    return -1;
  }
  imat g = imat_new(1, 2);
  if (!g) return -1;
  g[0][0] = forward;
  g[0][1] = feedback;
  zu_convolutional_code_t *cc = zu_convolutional_code_new(g, feedback);
  imat_delete(g);
  if (!cc) {
    zu_warning("%s: the constituent of %d states could not be made", me, 1 << M);
    return -1;
  }
  const int old_memory = code->memory;
  try {
    code->memory = M;
    send_everything(code);
  } catch (const std::bad_alloc &) {
    code->memory = old_memory;  // the frame is as it was
    zu_convolutional_code_delete(cc);
    zu_warning("%s: out of memory", me);
    return -1;
  }
  code->feedback = feedback;
  code->forward = forward;
  code->general.reset(cc);
  return 0;
}

int zu_turbo_code_set_constituent_code(zu_turbo_code_t *code, const struct zu_convolutional_code_s *constituent) {
  const char *me = "zu_turbo_code_set_constituent_code";
  if (!constituent || constituent->k != 1 || constituent->n != 2 || constituent->feedback == 0 ||
      (constituent->generators[0][0] != constituent->feedback && constituent->generators[0][1] != constituent->feedback)) {
    zu_warning("%s: %s", me,
               !constituent ? "no constituent"
                            : "the constituent must be a recursive systematic code of rate 1/2 (k = 1, n = 2, a "
                              "feedback polynomial that is also one of its generators)");
    return -1;
  }
  const int *g = constituent->generators[0];
  return zu_turbo_code_set_constituent(code, constituent->feedback, g[1] == constituent->feedback ? g[0] : g[1]);
}

void zu_turbo_code_constituent(const zu_turbo_code_t *code, int *feedback, int *forward) {
  if (feedback) *feedback = code ? code->feedback : 0;
  if (forward) *forward = code ? code->forward : 0;
}

}  // extern "C"
