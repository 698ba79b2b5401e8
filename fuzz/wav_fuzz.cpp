// Feeds arbitrary bytes to the WAV header reader and the sample readers, as a
// memory stream, and checks that every sample fits the announced depth.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz_support.hpp"
#include "io/wav.hpp"
#include "zu/mat_storage.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::silence_warnings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // These stay 0 unless the header is accepted; an accepted depth is at least 1, so a non-zero
  // depth later stands for "header valid".
  int depth = 0, channels = 0, length = 0;
  {
    fuzz::MemoryStream in(data, size);
    if (!in.file) return 0;
    zu::WavStream stream{in.file};
    zu::WavHeader h;
    if (zu::wav_read_header(stream, h)) {
      if (h.depth < 1 || h.depth > 32 || h.channels < 1 || h.length < 0) __builtin_trap();
      depth = h.depth;
      channels = h.channels;
      length = h.length;
    }
  }
  {
    // A fresh stream over the same bytes, so this reader parses the header again from the start
    // and must agree with the first pass.
    fuzz::MemoryStream in(data, size);
    imat m = zu::wav_read_imat(in.file);
    if (depth) {
      if (imat_height(m) != channels || imat_width(m) != length) __builtin_trap();
      // Two's complement range: depth 8 gives -128 to 127, depth 1 gives -1 to 0. The 64-bit shift
      // keeps depth 32 from overflowing.
      long long lo = -(1LL << (depth - 1)), hi = (1LL << (depth - 1)) - 1;
      for (idx_t c = 0; c < channels; c++)
        for (idx_t t = 0; t < length; t++)
          if (m[c][t] < lo || m[c][t] > hi) __builtin_trap();
    } else if (imat_height(m) != 0) {
      // A refused header must yield a matrix of no rows.
      __builtin_trap();
    }
    imat_delete(m);
  }
  {
    fuzz::MemoryStream in(data, size);
    mat m = zu::wav_read_mat(in.file);
    mat_delete(m);
  }
  return 0;
}
