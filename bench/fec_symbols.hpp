// libfec's soft symbols for its rate-1/2 decoder of the (133, 171) code:
// bytes 0 .. 255, 0 a certain 0 bit and 255 a certain 1, each pair starting
// with the output of 133. libzu's encoder sends the output of 171 (column
// 1) first, so each pair of received values is swapped.
#pragma once

#include <cmath>
#include <cstddef>

// libfec's decoders read a frame followed by a tail of K - 1 steps (6 for the
// 64-state code, 8 for the 256-state one) that brings the encoder back to
// state 0, and chainback starts from the state at the tail's end: the tail's
// decisions must be made by the same call, or it traces back from what an
// earlier frame left. A frame that ends in any state gets a tail of erasures:
// the byte nearest to no information, whose branch metrics (254 to 256
// against 0 to 510 for a pair) barely tell the final states apart.
constexpr unsigned char kFecErasure = 128;
constexpr std::size_t kFecLongestTail = 8;

// symbols[2t + j] = 127.5 - amplitude x received[2t + 1 - j], rounded and
// clipped, for t < steps.
inline void to_fec_symbols(const double *received, std::size_t steps, double amplitude, unsigned char *symbols) {
  for (std::size_t t = 0; t < steps; t++)
    for (int j = 0; j < 2; j++) {
      const double s = std::nearbyint(127.5 - amplitude * received[2 * t + 1 - j]);
      symbols[2 * t + j] = static_cast<unsigned char>(s < 0 ? 0 : s > 255 ? 255 : s);
    }
}
