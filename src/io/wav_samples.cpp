// WAV sample data read into and written from matrices, one row per channel.
// The data move through a block buffer: one fread or fwrite per block, and
// the interleaved samples of each channel are converted in a tight loop.
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "io/diagnostics.hpp"
#include "input.hpp"
#include "wav.hpp"
#include "zu/diagnostics.h"
#include "zu/print.h"

namespace zu {
namespace {

template <class E> E **new_sound(idx_t h, idx_t w) {
  if constexpr (std::is_same_v<E, double>) return mat_new(h, w);
  else return imat_new(h, w);
}
idx_t sound_height(double **m) { return mat_height(m); }
idx_t sound_height(int **m) { return imat_height(m); }
idx_t sound_width(double **m) { return mat_width(m); }
idx_t sound_width(int **m) { return imat_width(m); }

// Samples of one channel out of a block of interleaved frames. The depth is
// fixed per call, so the bytes per sample are a template argument and the
// loop has no branch left.
template <int Bytes, class E>
void decode_channel(E *out, const unsigned char *p, std::size_t frames, std::size_t stride,
                    int depth) {
  if (Bytes == 1 && depth == 8) {
    for (std::size_t i = 0; i < frames; i++) out[i] = E(int(p[i * stride]) - 128);
    return;
  }
  const int up = 32 - 8 * Bytes, down = 32 - depth;
  for (std::size_t i = 0; i < frames; i++) {
    const unsigned char *s = p + i * stride;
    std::uint32_t u = s[0];
    if (Bytes > 1) u |= std::uint32_t(s[1]) << 8;
    if (Bytes > 2) u |= std::uint32_t(s[2]) << 16;
    if (Bytes > 3) u |= std::uint32_t(s[3]) << 24;
    out[i] = E(static_cast<std::int32_t>(u << up) >> down);
  }
}

template <class E>
void decode_block(E **m, idx_t t0, const unsigned char *block, std::size_t frames, int channels,
                  int depth) {
  int bytes = wav_bytes_per_sample(depth);
  std::size_t stride = std::size_t(channels) * bytes;
  for (int c = 0; c < channels; c++) {
    const unsigned char *p = block + std::size_t(c) * bytes;
    switch (bytes) {
      case 1: decode_channel<1>(m[c] + t0, p, frames, stride, depth); break;
      case 2: decode_channel<2>(m[c] + t0, p, frames, stride, depth); break;
      case 3: decode_channel<3>(m[c] + t0, p, frames, stride, depth); break;
      default: decode_channel<4>(m[c] + t0, p, frames, stride, depth); break;
    }
  }
}

template <class E> E **wav_read(std::FILE *file) {
  WavStream in{file};
  WavHeader h;
  if (!wav_read_header(in, h)) return new_sound<E>(0, 0);

  const std::size_t frame = std::size_t(h.channels) * wav_bytes_per_sample(h.depth);
  ByteSource data(file, std::uint64_t(h.length) * frame);
  idx_t length = h.length;
  if (data.available() < std::uint64_t(length) * frame) {
    in.report_end();
    // A stream that could not tell its size before the header was read is
    // measured now; the rule is the one the header reading applies.
    length = wav_length(h.data_size, h.channels, h.depth, std::int64_t(data.available()));
  }

  E **m = new_sound<E>(h.channels, length);
  if (!m) return m;  // out of memory, reported by the allocator
  std::size_t frames_per_block = std::max<std::size_t>(1, kBlockBytes / frame);
  std::vector<unsigned char> block(frames_per_block * frame);
  for (idx_t t = 0; t < length;) {
    std::size_t frames = std::min<std::size_t>(frames_per_block, std::size_t(length - t));
    std::size_t want = frames * frame;
    std::size_t got = data.read(block.data(), want);
    if (got < want) std::memset(block.data() + got, 0, want - got);  // missing bytes read as 0
    decode_block(m, t, block.data(), frames, h.channels, h.depth);
    t += idx_t(frames);
  }
  return m;
}

// Rounding half away from zero, clamped to the depth's range; not-a-number
// becomes 0. Written without branches: the signs of sound samples are as
// good as random, and a mispredicted branch per sample costs more than the
// rest of the conversion. Adding copysign(0.5, s) equals the rule "s > 0:
// + 0.5, s < 0: - 0.5" also for s = ±0, whose sum truncates to 0 either way.
struct RoundClamp {
  double lo, hi;
  explicit RoundClamp(int depth)
      : lo(-std::ldexp(1.0, depth - 1)), hi(std::ldexp(1.0, depth - 1) - 1) {}
  int operator()(double s) const {
    s += std::copysign(0.5, s);
    s = s < lo ? lo : s;
    s = s > hi ? hi : s;
    s = s == s ? s : 0.0;
    return static_cast<int>(s);
  }
};

template <int Bytes, class E>
void encode_channel(unsigned char *p, const E *in, std::size_t frames, std::size_t stride,
                    int depth) {
  const int shift = 8 * Bytes - depth;
  const std::uint32_t offset = depth == 8 ? 128 : 0;
  [[maybe_unused]] RoundClamp round(depth);
  for (std::size_t i = 0; i < frames; i++) {
    int v;
    if constexpr (std::is_same_v<E, double>) v = round(in[i]);
    else v = in[i];
    std::uint32_t u = (static_cast<std::uint32_t>(v) + offset) << shift;
    unsigned char *s = p + i * stride;
    s[0] = static_cast<unsigned char>(u);
    if (Bytes > 1) s[1] = static_cast<unsigned char>(u >> 8);
    if (Bytes > 2) s[2] = static_cast<unsigned char>(u >> 16);
    if (Bytes > 3) s[3] = static_cast<unsigned char>(u >> 24);
  }
}

template <class E>
void encode_block(unsigned char *block, E **m, idx_t t0, std::size_t frames, int channels,
                  int depth) {
  int bytes = wav_bytes_per_sample(depth);
  std::size_t stride = std::size_t(channels) * bytes;
  for (int c = 0; c < channels; c++) {
    unsigned char *p = block + std::size_t(c) * bytes;
    switch (bytes) {
      case 1: encode_channel<1>(p, m[c] + t0, frames, stride, depth); break;
      case 2: encode_channel<2>(p, m[c] + t0, frames, stride, depth); break;
      case 3: encode_channel<3>(p, m[c] + t0, frames, stride, depth); break;
      default: encode_channel<4>(p, m[c] + t0, frames, stride, depth); break;
    }
  }
}

// The cases the 44-byte header cannot describe; warned about before any
// file is created.
bool writable(int channels, int depth) {
  if (depth < 1 || depth > 32) {
    zu_warning("WAV: cannot write %d bits per sample\n", depth);
    return false;
  }
  if (channels > 65535) {
    zu_warning("WAV: cannot write %d channels\n", channels);
    return false;
  }
  return true;
}

template <class E> void wav_write(std::FILE *file, E **m, int srate, int depth) {
  int channels = sound_height(m);
  idx_t length = sound_width(m);
  wav_write_header(file, channels, srate, depth, length);
  if (channels <= 0 || length <= 0) return;
  const std::size_t frame = std::size_t(channels) * wav_bytes_per_sample(depth);
  std::size_t frames_per_block = std::max<std::size_t>(1, kBlockBytes / frame);
  std::vector<unsigned char> block(frames_per_block * frame);
  for (idx_t t = 0; t < length;) {
    std::size_t frames = std::min<std::size_t>(frames_per_block, std::size_t(length - t));
    encode_block(block.data(), m, t, frames, channels, depth);
    std::fwrite(block.data(), 1, frames * frame, file);
    t += idx_t(frames);
  }
}

template <class E> E **wav_read_file(const char *filename) {
  std::FILE *file = zu::open_for_reading(filename);
  if (!file) {
    zu_printf("Unable to open file %s\n", filename);
    return nullptr;
  }
  E **m = wav_read<E>(file);
  std::fclose(file);
  return m;
}

template <class E> void wav_write_file(const char *filename, E **m, int srate, int depth) {
  if (!writable(sound_height(m), depth)) return;
  std::FILE *file = std::fopen(filename, "w+b");
  if (!file) {
    zu_printf("Unable to open file %s\n", filename);
    return;
  }
  wav_write(file, m, srate, depth);
  std::fclose(file);
}

}  // namespace

mat wav_read_mat(std::FILE *file) { return wav_read<double>(file); }
imat wav_read_imat(std::FILE *file) { return wav_read<int>(file); }
void wav_write_mat(std::FILE *file, mat m, int srate, int depth) {
  if (writable(mat_height(m), depth)) wav_write(file, m, srate, depth);
}
void wav_write_imat(std::FILE *file, imat m, int srate, int depth) {
  if (writable(imat_height(m), depth)) wav_write(file, m, srate, depth);
}

}  // namespace zu

extern "C" {
mat mat_wav_read(const char *filename) {
  const zu::Entry entered(__func__);
  return zu::wav_read_file<double>(filename);
}
imat imat_wav_read(const char *filename) {
  const zu::Entry entered(__func__);
  return zu::wav_read_file<int>(filename);
}
void mat_wav_write(const char *filename, mat m, int srate, int depth) {
  const zu::Entry entered(__func__);
  zu::wav_write_file(filename, m, srate, depth);
}
void imat_wav_write(const char *filename, imat m, int srate, int depth) {
  const zu::Entry entered(__func__);
  zu::wav_write_file(filename, m, srate, depth);
}
}
