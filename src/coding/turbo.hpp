// Turbo codes inside the library: the code object, the LTE interleaver
// table, the constituent trellis, and the decoder kernels of every vector
// width. The kernels are written once in turbo_kernels.hpp and compiled per
// instruction set (turbo_<set>.cpp); turbo_decode.cpp picks one per call.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/cpu.hpp"
#include "zu/convcode.h"
#include "zu/turbo.h"

struct zu_turbo_code_s {
  int K = 0;
  std::vector<std::int32_t> pi;  // the second encoder's input i is bit pi[i]
  // The positions, in the full frame of 3K + 12 bits (d0 | d1 | d2), of the
  // bits that are sent, in the order they are sent: every position when the
  // code is not punctured.
  std::vector<std::int32_t> sent;
  // The other way round: for each position of the full frame, its index
  // among the bits sent, or -1 for a punctured bit.
  std::vector<std::int32_t> source;
  // The constituent's memory M and polynomials; the trellis of a general
  // constituent (zu_turbo_code_set_constituent), null for the LTE one, which
  // has kernels of its own.
  int memory = 3, feedback = 013, forward = 015;
  std::unique_ptr<zu_convolutional_code_t, void (*)(zu_convolutional_code_t *)> general{
      nullptr, zu_convolutional_code_delete};
};

namespace zu::turbo {

struct Qpp {
  int K, f1, f2;
};
constexpr int lte_qpp_sizes = 188;
extern const Qpp lte_qpp_table[lte_qpp_sizes];

// The constituent code: state s = 4 s1 + 2 s2 + s3, s1 the most recent
// register bit. Input u makes the feedback bit w = u ^ s2 ^ s3 (g0 = 1 + D^2
// + D^3), the parity p = w ^ s1 ^ s3 (g1 = 1 + D + D^3), and the state
// 4 w + 2 s1 + s2.
constexpr int states = 8;
constexpr int feedback_bit(int s, int u) { return u ^ ((s >> 1) & 1) ^ (s & 1); }
constexpr int parity_bit(int s, int u) { return feedback_bit(s, u) ^ (s >> 2) ^ (s & 1); }
constexpr int next_state(int s, int u) { return (feedback_bit(s, u) << 2) | (s >> 1); }

// Where the frame's streams start: d0 at 0, d1 at K + 4, d2 at 2 (K + 4);
// tail bit j (0 .. 11, in the order the encoders emit them: x_K z_K x_K+1
// z_K+1 x_K+2 z_K+2 x'_K ... z'_K+2) is d(j % 3) at K + j / 3. A
// constituent of memory M has 4M tail bits by the same rule, each stream
// ceil(4M / 3) tail columns; the positions past the last tail bit (3c + d
// >= 4M for column K + c of stream d) hold nothing and are never sent.
inline int tail_columns(int M) { return (4 * M + 2) / 3; }
inline int stream(int K, int d, int M = 3) { return d * (K + tail_columns(M)); }
inline int tail_position(int K, int j, int M = 3) { return stream(K, j % 3, M) + K + j / 3; }
inline bool holds_bit(int K, int M, int d, int k) { return k < K || 3 * (k - K) + d < 4 * M; }

// One half-iteration of W frames side by side: every array holds rows of W
// values, lane l of a row belonging to frame l of the group.
//
// The constituent's step t < K reads the systematic LLR sys[r], the
// a-priori LLR apriori[r] and writes extrinsic[r] (scaled) and posterior[r],
// with r = perm ? perm[t] : t: the second constituent reads and writes the
// natural-order rows through the interleaver. par holds its own K parity
// LLRs in its own order, tail its 6 tail LLRs (x, z of steps K .. K+2).
// changed (null: not asked for) [l] becomes 1 where lane l's sign of a posterior LLR differs from
// the one posterior held before (the previous half-iteration's decisions),
// 0 elsewhere. alpha is work room for alpha_rows<T>(K) rows.
//
// int16 frames: LLRs are integers (channel LLR x 8); scale is the scaling
// factor x 16. float and double: scale is the factor itself.
// The kernels keep the forward metrics of every step for short frames, and
// of one step in alpha_block for long ones (recomputing the others), so
// that the rows of a frame group stay in the cache; either way the same
// bits. Measured on AVX-512: 16 bits gain from K = 1024 on, floats only
// beyond 2048 (they spend more on the recomputation).
constexpr int alpha_block = 16;
template <class T> int alpha_block_of(int K) {
  const int every_step_up_to = sizeof(T) == 2 ? 512 : 2048;
  return K <= every_step_up_to ? 1 : alpha_block;
}
template <class T> std::size_t alpha_rows(int K) {
  const int b = alpha_block_of<T>(K);
  return std::size_t((K + b - 1) / b) * states;
}

template <class T> struct Half {
  int K;
  const T *sys, *par, *tail, *apriori;
  const std::int32_t *perm;
  T *extrinsic, *posterior, *alpha;
  int *changed;
  double scale;
};

// The largest channel LLR taken, by either decoder (zu/turbo.h): certainty
// either way.
constexpr double llr_limit = 1e6;

// The integer form's fixed points and bounds (zu/turbo.h).
constexpr int int16_llr_one = 8;
constexpr int int16_channel_max = 255;
constexpr int int16_extrinsic_in_max = 1023;
constexpr int int16_extrinsic_max = 511;
constexpr int int16_scale_one = 16;
constexpr int int16_impossible = -16384;

struct Kernel {
  const char *name;
  int float_lanes, int16_lanes;
  void (*float_max_log)(const Half<float> &h);
  void (*float_log_map)(const Half<float> &h);
  void (*int16_max_log)(const Half<std::int16_t> &h);
};

extern const Kernel scalar_kernel, sse2_kernel, avx2_kernel, avx512_kernel;

// The kernel of a level (the processor must have it), and the one the
// machine and ZU_SIMD allow now.
const Kernel &kernel_at(cpu::Level level);
const Kernel &kernel();

// The reference: doubles, one frame.
void double_max_log(const Half<double> &h);
void double_log_map(const Half<double> &h);

// Sends every bit of the frame again (no puncturing), by the code's memory.
void send_everything(zu_turbo_code_t *code);

// Whether K decided bits pass a CRC the options stop on (ZU_TURBO_STOP_CRC24A
// or ZU_TURBO_STOP_CRC24B, either one passing); false when they ask for none.
bool crc_passes(const zu_turbo_options_t &o, const byte *bits, int K);

// The general constituent (turbo_general.cpp): the encoder of one
// constituent as constituent() in turbo.cpp does it for the LTE one (parity
// z[0 .. K-1], tail[0 .. 2M-1] = x_K z_K ...), and the decoder, frame by
// frame with zu_siso_decode, under zu_turbo_decoder_run's contract.
void general_constituent(const zu_turbo_code_t *code, const byte *info, const std::int32_t *order, byte *z,
                         byte *tail);
int general_run(const zu_turbo_code_t *code, const zu_turbo_options_t &o, const double *llrs, int frames, byte *bits,
                double *posterior, int *halves);

}  // namespace zu::turbo
