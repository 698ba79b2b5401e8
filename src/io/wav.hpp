// Internal: the WAV header format and the sample codec on open streams. The
// public functions of zu/wav.h open the files and call these; the fuzz
// targets call them on memory streams.
#pragma once

#include <cstdint>
#include <cstdio>

#include "zu/wav.h"

namespace zu {

// A stream being read, with the one report of its early end: every byte
// missing after that is read as 0 silently.
struct WavStream {
  std::FILE *file;
  bool end_reported = false;
  void report_end();
};

unsigned wav_read8(WavStream &in);
unsigned wav_read16(WavStream &in);
std::uint32_t wav_read32(WavStream &in);
void wav_write8(std::FILE *file, unsigned c);
void wav_write16(std::FILE *file, unsigned c);
void wav_write32(std::FILE *file, std::uint32_t c);

// Bytes per sample of a depth: the depth rounded up to whole bytes.
inline int wav_bytes_per_sample(int depth) { return (depth + 7) / 8; }

// What a header announces, with the length the readers will return.
struct WavHeader {
  int channels = 0;
  int srate = 0;
  int depth = 0;
  int length = 0;
  std::uint32_t data_size = 0;
};

// Reads and checks the 44-byte header; 1 when valid, 0 after one warning
// otherwise. Fields after the failed check stay 0. The stream is left at the
// first sample.
int wav_read_header(WavStream &in, WavHeader &h);

// The length in instants for `data_size` announced bytes when `left` bytes
// are really there (left < 0: unknown, taken as enough). See zu/wav.h.
int wav_length(std::uint32_t data_size, int channels, int depth, std::int64_t left);

void wav_write_header(std::FILE *file, int channels, int srate, int depth, int length);

// Readers and writers of whole files on open streams.
mat wav_read_mat(std::FILE *file);
imat wav_read_imat(std::FILE *file);
void wav_write_mat(std::FILE *file, mat m, int srate, int depth);
void wav_write_imat(std::FILE *file, imat m, int srate, int depth);

}  // namespace zu
