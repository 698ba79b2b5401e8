// WAV headers: the little-endian field readers and writers, the 44-byte
// header and wav_info.
#include <algorithm>
#include <cstdio>

#include "io/diagnostics.hpp"
#include "input.hpp"
#include "wav.hpp"
#include "zu/diagnostics.h"
#include "zu/print.h"

namespace zu {
namespace {

// Packs four characters with the first in the lowest byte, the order in which wav_read32 and
// wav_write32 move bytes, so a chunk name compares and writes as one number: "RIFF" is 0x46464952.
// The array length 5 admits only four characters plus the NUL.
constexpr std::uint32_t tag(const char (&s)[5]) {
  return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
         std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

// Missing data beyond the bytes really present, up to this much more than
// those bytes, is a cut-off file read with zeros; beyond it the header's
// size is not believed.
constexpr std::uint64_t kDataSlack = 65536;

}  // namespace

void WavStream::report_end() {
  if (end_reported) return;
  end_reported = true;
  zu_warning("unexpected end of file\n");
}

// The end of the stream yields 0 after a single report, so the wider readers built on this need no
// error path of their own.
unsigned wav_read8(WavStream &in) {
  int c = std::getc(in.file);
  if (c == EOF) {
    in.report_end();
    return 0;
  }
  return unsigned(c);
}
unsigned wav_read16(WavStream &in) {
  // The low byte is read in its own statement because C++ does not fix the order in which the
  // operands of | are evaluated; wav_read32 does the same with its halves.
  unsigned lo = wav_read8(in);
  return lo | wav_read8(in) << 8;
}
std::uint32_t wav_read32(WavStream &in) {
  std::uint32_t lo = wav_read16(in);
  return lo | std::uint32_t(wav_read16(in)) << 16;
}
void wav_write8(std::FILE *file, unsigned c) { std::putc(int(c & 0xff), file); }
void wav_write16(std::FILE *file, unsigned c) {
  wav_write8(file, c);
  wav_write8(file, c >> 8);
}
void wav_write32(std::FILE *file, std::uint32_t c) {
  wav_write16(file, c & 0xffff);
  wav_write16(file, c >> 16);
}

// Needs channels and depth of at least 1, or the division by frame fails. With 2 channels at 16
// bits a frame is 4 bytes, so 1000003 announced bytes make 250000 instants.
int wav_length(std::uint32_t data_size, int channels, int depth, std::int64_t left) {
  std::uint64_t frame = std::uint64_t(channels) * std::uint64_t(wav_bytes_per_sample(depth));
  std::uint64_t instants = data_size / frame;
  std::uint64_t need = instants * frame;
  // Continuing that example, 1000 bytes left allow 67536, less than the 1000000 needed, so the
  // length becomes 250, a partial last frame counting as one instant. With 500000 left the
  // announced length stands.
  if (left >= 0 && need > 2 * std::uint64_t(left) + kDataSlack)
    instants = (std::uint64_t(left) + frame - 1) / frame;
  // One-byte frames can announce up to 4294967295 instants, more than an int holds.
  return int(std::min<std::uint64_t>(instants, 2147483647u));
}

int wav_read_header(WavStream &in, WavHeader &h) {
  h = WavHeader{};
  if (wav_read32(in) != tag("RIFF")) {
    zu_warning("Invalid format file: not a wav file\n");
    return 0;
  }
  wav_read32(in);  // RIFF size
  // The || evaluates left to right, so the two tags are consumed in file order.
  if (wav_read32(in) != tag("WAVE") || wav_read32(in) != tag("fmt ")) {
    zu_warning("Invalid format file: not a wav file\n");
    return 0;
  }
  wav_read32(in);  // format chunk size: the fields are read at fixed places
  if (wav_read16(in) != 1) {
    zu_warning("WAV: unsupported compressed file\n");
    return 0;
  }
  unsigned channels = wav_read16(in);
  if (channels == 0) {
    zu_warning("Invalid format file: invalid number of channels\n");
    return 0;
  }
  h.channels = int(channels);
  // Rates of 2^31 and above turn negative in the signed type and are refused with zero.
  auto srate = static_cast<std::int32_t>(wav_read32(in));
  if (srate <= 0) {
    zu_warning("Invalid format file: invalid sampling rate\n");
    return 0;
  }
  h.srate = srate;
  wav_read32(in);  // byte rate
  wav_read16(in);  // block alignment
  unsigned depth = wav_read16(in);
  if (depth == 0 || depth > 32) {
    zu_warning("Invalid format file: invalid number of bits per sample\n");
    return 0;
  }
  h.depth = int(depth);
  // The data chunk must follow the format fields directly; a file with another chunk in between is
  // refused.
  if (wav_read32(in) != tag("data")) {
    zu_warning("Invalid format file: not a wav file\n");
    return 0;
  }
  h.data_size = wav_read32(in);
  // Measured only now, with the stream at the first sample, so that the header's own bytes are not
  // counted.
  h.length = wav_length(h.data_size, h.channels, h.depth, bytes_left(in.file));
  return 1;
}

void wav_write_header(std::FILE *file, int channels, int srate, int depth, int length) {
  std::uint32_t bytes = std::uint32_t(wav_bytes_per_sample(depth));
  std::uint32_t ch = std::uint32_t(channels);
  // Sizes wrap modulo 2^32 like the 32-bit fields that hold them.
  std::uint32_t data_size = std::uint32_t(length) * bytes * ch;
  wav_write32(file, tag("RIFF"));
  // The RIFF size counts what follows its own field: the 44 header bytes less the first 8, plus
  // the samples.
  wav_write32(file, data_size + 36);
  wav_write32(file, tag("WAVE"));
  wav_write32(file, tag("fmt "));
  wav_write32(file, 16);
  wav_write16(file, 1);
  wav_write16(file, ch);
  wav_write32(file, std::uint32_t(srate));
  wav_write32(file, std::uint32_t(srate) * ch * bytes);
  wav_write16(file, ch * bytes);
  wav_write16(file, unsigned(depth));
  wav_write32(file, tag("data"));
  wav_write32(file, data_size);
}

}  // namespace zu

// When the file cannot be opened the four outputs are left untouched; otherwise all four are
// written, so each pointer must be valid.
extern "C" int wav_info(const char *filename, int *p_channels, int *p_srate, int *p_depth,
                        int *p_length) {
  const zu::Entry entered(__func__);
  std::FILE *file = zu::open_for_reading(filename);
  if (!file) {
    zu_printf("Unable to open file %s\n", filename);
    return 0;
  }
  zu::WavStream in{file};
  zu::WavHeader h;
  zu::wav_read_header(in, h);
  std::fclose(file);
  *p_channels = h.channels;
  *p_srate = h.srate;
  *p_depth = h.depth;
  *p_length = h.length;
  return 1;
}
