// The turbo decoder: options, the choice of kernel, and the iterations.
//
// Frames are decoded in groups of as many as the kernel has lanes. A group's
// LLRs are laid out row by row (row t holds step t of every frame of the
// group), converted to the kernel's numbers, and the two constituents run
// in turn; each reads the other's extrinsic LLRs through the interleaver,
// which in this layout is a load of one whole row. A frame that stops early
// has its decisions taken out at once, so that the half-iterations its
// lane-mates still run cannot change them: its results are those it would
// have alone.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "coding/turbo.hpp"
#include "core/work_block.hpp"
#include "zu/crc.h"
#include "zu/diagnostics.h"
#include "zu/vec_storage.h"

namespace zu::turbo {

bool crc_passes(const zu_turbo_options_t &o, const byte *bits, int K) {
  return ((o.stop & ZU_TURBO_STOP_CRC24A) && zu_crc24_check(bits, std::size_t(K), ZU_CRC24A) == 1) ||
         ((o.stop & ZU_TURBO_STOP_CRC24B) && zu_crc24_check(bits, std::size_t(K), ZU_CRC24B) == 1);
}

const Kernel &kernel_at(cpu::Level level) {
  switch (level) {
#if ZU_X86_KERNELS
    case cpu::Level::avx512: {
      // 16-bit lanes need AVX-512BW, which AVX-512F alone does not promise.
      static const bool bw = __builtin_cpu_supports("avx512bw");
      static const Kernel float_only = {avx512_kernel.name, avx512_kernel.float_lanes, avx2_kernel.int16_lanes,
                                        avx512_kernel.float_max_log, avx512_kernel.float_log_map,
                                        avx2_kernel.int16_max_log};
      return bw ? avx512_kernel : float_only;
    }
    case cpu::Level::avx2: return avx2_kernel;
    case cpu::Level::sse2: return sse2_kernel;
#endif
    default: break;
  }
  return scalar_kernel;
}

const Kernel &kernel() { return kernel_at(cpu::level()); }

namespace {

constexpr int fill_block = 64;

// Work rows of one group, for elements of type T and W lanes.
template <class T> struct Rows {
  int W = 0;
  Block<T> block;
  T *sys, *par[2], *tail[2], *ext[2], *post, *alpha;

  bool make(int K, int lanes) {
    if (W == lanes && block) return true;
    const std::size_t rows = std::size_t(K) * 6 + 12 + alpha_rows<T>(K);
    block = zu::block<T>(rows * std::size_t(lanes));
    W = block ? lanes : 0;
    if (!block) return false;
    T *p = block.get();
    auto take = [&](std::size_t n) {
      T *q = p;
      p += n * std::size_t(lanes);
      return q;
    };
    sys = take(std::size_t(K));
    par[0] = take(std::size_t(K));
    par[1] = take(std::size_t(K));
    ext[0] = take(std::size_t(K));
    ext[1] = take(std::size_t(K));
    post = take(std::size_t(K));
    tail[0] = take(6);
    tail[1] = take(6);
    alpha = take(alpha_rows<T>(K));
    return true;
  }
};

}  // namespace
}  // namespace zu::turbo

struct zu_turbo_decoder_s {
  const zu_turbo_code_t *code;
  zu_turbo_options_t options;
  zu::turbo::Rows<double> d;
  zu::turbo::Rows<float> f;
  zu::turbo::Rows<std::int16_t> i16;
};

namespace zu::turbo {
namespace {

template <class T> T convert(double x) {
  if constexpr (std::is_same_v<T, std::int16_t>) {
    // Rounded half away from zero, without a branch on the sign (which
    // noise makes unpredictable).
    const double q = std::min(std::max(x * int16_llr_one, -double(int16_channel_max)), double(int16_channel_max));
    return T(int(q + std::copysign(0.5, q)));
  } else {
    return T(std::min(std::max(x, -llr_limit), llr_limit));
  }
}

template <class T> double value(T x) {
  if constexpr (std::is_same_v<T, std::int16_t>) return double(x) / int16_llr_one;
  else return double(x);
}

template <class T> void (*half_of(const zu_turbo_options_t &o, const Kernel &k))(const Half<T> &) {
  if constexpr (std::is_same_v<T, std::int16_t>) return k.int16_max_log;
  else if constexpr (std::is_same_v<T, float>) return o.algorithm == ZU_TURBO_LOG_MAP ? k.float_log_map : k.float_max_log;
  else return o.algorithm == ZU_TURBO_LOG_MAP ? double_log_map : double_max_log;
}

template <class T> int lanes_of(const zu_turbo_options_t &, const Kernel &k) {
  if constexpr (std::is_same_v<T, std::int16_t>) return k.int16_lanes;
  else if constexpr (std::is_same_v<T, float>) return k.float_lanes;
  else return 1;
}

// The decisions of the lanes l with take[l] into bits + f * K (f the
// lane's frame), their LLRs into posterior likewise (when asked), by blocks
// of steps as the frames went in.
template <class T>
void take_out(const Rows<T> &w, int K, const std::vector<int> &take, int g0, byte *bits, double *posterior) {
  for (int t0 = 0; t0 < K; t0 += fill_block) {
    const int t1 = std::min(K, t0 + fill_block);
    for (int l = 0; l < w.W; l++) {
      if (!take[std::size_t(l)]) continue;
      const std::size_t f = std::size_t(g0 + l) * K;
      for (int k = t0; k < t1; k++) {
        const T p = w.post[std::size_t(k) * w.W + l];
        bits[f + k] = p < T(0);
        if (posterior) posterior[f + k] = value(p);
      }
    }
  }
}


template <class T>
int run(zu_turbo_decoder_t *dec, Rows<T> &w, const double *llrs, int frames, byte *bits, double *posterior,
        int *halves) {
  const zu_turbo_code_t *code = dec->code;
  const zu_turbo_options_t &o = dec->options;
  const Kernel &k = kernel();
  const int K = code->K, N = int(code->sent.size()), W = lanes_of<T>(o, k);
  auto half = half_of<T>(o, k);
  if (!w.make(K, W)) {
    zu_warning("zu_turbo_decoder_run: out of memory for %d frames of K = %d side by side", W, K);
    return -1;
  }
  double scale = o.scaling;
  if constexpr (std::is_same_v<T, std::int16_t>) scale = std::round(o.scaling * int16_scale_one);
  std::vector<int> changed(static_cast<std::size_t>(W)), done(static_cast<std::size_t>(W)),
      take(static_cast<std::size_t>(W));
  std::vector<byte> lane_bits(static_cast<std::size_t>(K));

  for (int g0 = 0; g0 < frames; g0 += W) {
    // The frames go in by blocks of steps, every lane of a block before the
    // next block, so that the rows being filled stay in the cache.
    const std::int32_t *from = code->source.data();
    bool nan = false;  // the group's LLRs are checked as they are read
    for (int t0 = 0; t0 < K; t0 += fill_block) {
      const int t1 = std::min(K, t0 + fill_block);
      for (int l = 0; l < W; l++) {
        const int f = g0 + l;
        // The LLR at position p of the full frame, 0 where punctured or
        // past the last frame.
        const double *in = llrs + std::size_t(f < frames ? f : 0) * N;
        auto at = [&](int p) {
          const double x = f < frames && from[p] >= 0 ? in[from[p]] : 0.0;
          nan |= x != x;
          return x;
        };
        for (int t = t0; t < t1; t++) {
          const std::size_t r = std::size_t(t) * W + l;
          w.sys[r] = convert<T>(at(t));
          w.par[0][r] = convert<T>(at(stream(K, 1) + t));
          w.par[1][r] = convert<T>(at(stream(K, 2) + t));
        }
      }
    }
    std::fill(w.ext[1], w.ext[1] + std::size_t(K) * W, T(0));
    std::fill(w.post, w.post + std::size_t(K) * W, T(0));
    for (int l = 0; l < W; l++) {
      const int f = g0 + l;
      const double *in = llrs + std::size_t(f < frames ? f : 0) * N;
      for (int j = 0; j < 12; j++) {
        const int p = tail_position(K, j);
        const double x = f < frames && from[p] >= 0 ? in[from[p]] : 0.0;
        nan |= x != x;
        w.tail[j / 6][std::size_t(j % 6) * W + l] = convert<T>(x);
      }
      done[std::size_t(l)] = f >= frames;  // an empty lane holds nobody up
    }
    if (nan) {
      const std::size_t first = std::size_t(g0) * N, last = std::size_t(std::min(frames, g0 + W)) * N;
      std::size_t i = first;
      while (i < last && !std::isnan(llrs[i])) i++;
      zu_warning("zu_turbo_decoder_run: LLR %ld is NaN", long(i));
      return -1;
    }
    for (int h = 0; h < 2 * o.iterations; h++) {
      const int c = h % 2;
      const Half<T> args{K,          w.sys,       w.par[c], w.tail[c],    w.ext[1 - c],
                         c ? code->pi.data() : nullptr, w.ext[c], w.post,   w.alpha,      (o.stop & ZU_TURBO_STOP_AGREE) ? changed.data() : nullptr,
                         scale};
      half(args);
      bool all = true;
      std::fill(take.begin(), take.end(), 0);
      for (int l = 0; l < W; l++) {
        if (done[std::size_t(l)]) continue;
        const int f = g0 + l;
        bool stop = h == 2 * o.iterations - 1 || ((o.stop & ZU_TURBO_STOP_AGREE) && h > 0 && !changed[std::size_t(l)]);
        if (!stop && (o.stop & (ZU_TURBO_STOP_CRC24A | ZU_TURBO_STOP_CRC24B))) {
          for (int t = 0; t < K; t++) lane_bits[std::size_t(t)] = w.post[std::size_t(t) * W + l] < T(0);
          stop = crc_passes(o, lane_bits.data(), K);
        }
        if (stop) {
          if (halves) halves[f] = h + 1;
          done[std::size_t(l)] = take[std::size_t(l)] = 1;
        } else {
          all = false;
        }
      }
      take_out(w, K, take, g0, bits, posterior);
      if (all) break;
    }
  }
  return 0;
}

}  // namespace
}  // namespace zu::turbo

extern "C" {

zu_turbo_options_t zu_turbo_options_default(void) {
  return zu_turbo_options_t{6, ZU_TURBO_MAX_LOG, ZU_TURBO_FLOAT, 0.75, 0};
}

zu_turbo_decoder_t *zu_turbo_decoder_new(const zu_turbo_code_t *code, const zu_turbo_options_t *options) {
  const char *me = "zu_turbo_decoder_new";
  const zu_turbo_options_t o = options ? *options : zu_turbo_options_default();
  const char *bad = nullptr;
  const int stops = ZU_TURBO_STOP_AGREE | ZU_TURBO_STOP_CRC24A | ZU_TURBO_STOP_CRC24B;
  if (!code) bad = "no code";
  else if (o.iterations < 1) bad = "iterations must be at least 1";
  else if (o.algorithm != ZU_TURBO_MAX_LOG && o.algorithm != ZU_TURBO_LOG_MAP) bad = "unknown algorithm";
  else if (o.arithmetic != ZU_TURBO_DOUBLE && o.arithmetic != ZU_TURBO_FLOAT && o.arithmetic != ZU_TURBO_INT16)
    bad = "unknown arithmetic";
  else if (!(o.scaling > 0) || !std::isfinite(o.scaling)) bad = "the scaling factor must be positive and finite";
  else if (o.arithmetic == ZU_TURBO_INT16 && o.scaling > 2) bad = "the scaling factor must be at most 2 in 16 bits";
  else if (o.arithmetic == ZU_TURBO_INT16 && o.algorithm == ZU_TURBO_LOG_MAP) bad = "log-MAP needs floating point";
  else if (o.stop & ~stops) bad = "unknown stop rule";
  else if ((o.stop & (ZU_TURBO_STOP_CRC24A | ZU_TURBO_STOP_CRC24B)) && code->K < 25)
    bad = "a CRC stop needs K > 24 (the last 24 bits are the CRC)";
  if (bad) {
    zu_warning("%s: %s", me, bad);
    return nullptr;
  }
  auto *d = new (std::nothrow) zu_turbo_decoder_t;
  if (!d) {
    zu_warning("%s: out of memory", me);
    return nullptr;
  }
  d->code = code;
  d->options = o;
  return d;
}

void zu_turbo_decoder_delete(zu_turbo_decoder_t *decoder) { delete decoder; }

int zu_turbo_decoder_lanes(const zu_turbo_decoder_t *decoder) {
  if (!decoder) return 0;
  if (decoder->code->general) return 1;
  const zu::turbo::Kernel &k = zu::turbo::kernel();
  switch (decoder->options.arithmetic) {
    case ZU_TURBO_FLOAT: return k.float_lanes;
    case ZU_TURBO_INT16: return k.int16_lanes;
    default: return 1;
  }
}

int zu_turbo_decoder_run(zu_turbo_decoder_t *decoder, const double *llrs, int frames, byte *bits, double *posterior,
                         int *half_iterations) {
  const char *me = "zu_turbo_decoder_run";
  if (!decoder || frames < 0 || (frames > 0 && (!llrs || !bits))) {
    zu_warning("%s: %s", me, !decoder ? "no decoder" : frames < 0 ? "a negative frame count" : "no LLRs or no room for the bits");
    return -1;
  }
  if (decoder->code->general)
    return zu::turbo::general_run(decoder->code, decoder->options, llrs, frames, bits, posterior, half_iterations);
  switch (decoder->options.arithmetic) {
    case ZU_TURBO_FLOAT: return zu::turbo::run(decoder, decoder->f, llrs, frames, bits, posterior, half_iterations);
    case ZU_TURBO_INT16: return zu::turbo::run(decoder, decoder->i16, llrs, frames, bits, posterior, half_iterations);
    default: return zu::turbo::run(decoder, decoder->d, llrs, frames, bits, posterior, half_iterations);
  }
}

bvec zu_turbo_decode(const zu_turbo_code_t *code, vec llr, const zu_turbo_options_t *options) {
  if (!code || !llr || vec_length(llr) != idx_t(code->sent.size())) {
    zu_warning("zu_turbo_decode: %s", !code ? "no code" : "the LLRs are not zu_turbo_code_n values");
    return nullptr;
  }
  zu_turbo_decoder_t *d = zu_turbo_decoder_new(code, options);
  if (!d) return nullptr;
  bvec bits = bvec_new(code->K);
  if (bits && zu_turbo_decoder_run(d, llr, 1, bits, nullptr, nullptr) != 0) {
    bvec_delete(bits);
    bits = nullptr;
  }
  zu_turbo_decoder_delete(d);
  return bits;
}

}  // extern "C"
