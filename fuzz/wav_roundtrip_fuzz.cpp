// Sounds written as WAV and read back: the header gives back the channels,
// rate, depth and length written, and both readers give back, sample for
// sample, what zu/wav.h says the writer keeps:
//   the int writer     the low `depth` bits of each int, as two's complement;
//   the double writer  half away from zero (x > 0: x + 0.5, x < 0: x - 0.5),
//                      clamped to the depth's range, the fraction cut off,
//                      not-a-number as 0.
// A depth outside 1..32 writes nothing; a sound of no channel writes a header
// the reader refuses.
//
// Input: depth, channels and writer, rate, tiling, then the samples (an int
// of 4 bytes each for the int writer; for the double writer an int and a
// byte that scales it by a power of two, or picks not-a-number, an infinity
// or the raw bits of a double that follows).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "io/wav.hpp"
#include "support/captured_text.hpp"
#include "zu/mat_storage.h"

namespace {

using fuzz::check;

// The value of the low `depth` bits of v in two's complement.
std::int64_t low_bits(std::int32_t v, int depth) {
  const std::int64_t span = std::int64_t(1) << depth;
  const std::int64_t r = std::int64_t(std::uint32_t(v)) & (span - 1);
  return r >= span / 2 ? r - span : r;
}

// The double writer's rule, spelled out as zu/wav.h states it.
std::int64_t rounded_clamped(double x, int depth) {
  if (std::isnan(x)) return 0;
  const double lo = -std::ldexp(1.0, depth - 1), hi = std::ldexp(1.0, depth - 1) - 1;
  const double s = x > 0 ? x + 0.5 : x < 0 ? x - 0.5 : x;
  return std::int64_t(std::trunc(std::fmin(std::fmax(s, lo), hi)));
}

double double_sample(fuzz::ByteReader &in) {
  const auto v = in.take<std::int32_t>();
  const unsigned e = in.take<std::uint8_t>();
  if (e == 255) return std::numeric_limits<double>::quiet_NaN();
  if (e == 254) return v < 0 ? -HUGE_VAL : HUGE_VAL;
  if (e == 253) return in.take<double>();
  // From 2^-24 (fractions, ties at .5) to 2^23 (beyond every depth's range).
  return std::ldexp(double(v), int(e % 48) - 24);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::silence_warnings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  fuzz::ByteReader in(data, size);
  const int depth = in.take<std::uint8_t>() % 34;
  const unsigned how = in.take<std::uint8_t>();
  const int channels = int(how % 6);
  const bool from_doubles = how / 6 % 2;
  const int srate = 1 + in.take<std::uint16_t>();
  // Tiling repeats the samples, so that long sounds cross the block
  // boundaries of the writer's and the reader's data loops.
  const int tiles = 1 + in.take<std::uint8_t>() % 64;

  std::vector<double> samples;
  std::vector<std::int32_t> ints;
  while (in.left() > 0) {
    if (from_doubles) samples.push_back(double_sample(in));
    else ints.push_back(in.take<std::int32_t>());
  }
  const std::size_t given = from_doubles ? samples.size() : ints.size();
  const idx_t length = channels ? idx_t(given / std::size_t(channels)) * tiles : idx_t(given % 5);

  // The sound and the samples the readers must give back.
  std::vector<std::int64_t> expected(std::size_t(channels) * std::size_t(length));
  mat m = mat_new(channels, length);
  imat im = imat_new(channels, length);
  for (int c = 0; c < channels; c++)
    for (idx_t t = 0; t < length; t++) {
      const std::size_t k = std::size_t(t % (length / tiles)) * std::size_t(channels) + std::size_t(c);
      std::int64_t &want = expected[std::size_t(c) * std::size_t(length) + std::size_t(t)];
      if (from_doubles) {
        m[c][t] = samples[k];
        if (depth >= 1 && depth <= 32) want = rounded_clamped(samples[k], depth);
      } else {
        im[c][t] = ints[k];
        if (depth >= 1 && depth <= 32) want = low_bits(ints[k], depth);
      }
    }

  const std::string file = zu_test::captured([&](std::FILE *f) {
    if (from_doubles) zu::wav_write_mat(f, m, srate, depth);
    else zu::wav_write_imat(f, im, srate, depth);
  });
  mat_delete(m);
  imat_delete(im);

  if (depth < 1 || depth > 32) {
    check(file.empty());
    return 0;
  }
  check(file.size() == 44 + std::size_t(length) * std::size_t(channels) * std::size_t(zu::wav_bytes_per_sample(depth)));
  const auto *bytes = reinterpret_cast<const std::uint8_t *>(file.data());

  {
    fuzz::MemoryStream f(bytes, file.size());
    zu::WavStream stream{f.file};
    zu::WavHeader h;
    const int valid = zu::wav_read_header(stream, h);
    check(valid == (channels > 0));
    if (valid) check(h.channels == channels && h.srate == srate && h.depth == depth && h.length == length);
  }
  const idx_t height = channels > 0 ? channels : 0;
  {
    fuzz::MemoryStream f(bytes, file.size());
    imat back = zu::wav_read_imat(f.file);
    check(imat_height(back) == height);
    for (int c = 0; c < height; c++) {
      check(ivec_length(back[c]) == length);
      for (idx_t t = 0; t < length; t++) check(back[c][t] == expected[std::size_t(c) * std::size_t(length) + std::size_t(t)]);
    }
    imat_delete(back);
  }
  {
    fuzz::MemoryStream f(bytes, file.size());
    mat back = zu::wav_read_mat(f.file);
    check(mat_height(back) == height);
    for (int c = 0; c < height; c++) {
      check(vec_length(back[c]) == length);
      for (idx_t t = 0; t < length; t++)
        check(back[c][t] == double(expected[std::size_t(c) * std::size_t(length) + std::size_t(t)]));
    }
    mat_delete(back);
  }
  return 0;
}
