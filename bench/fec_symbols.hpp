// libfec's soft symbols for its rate-1/2 decoder of the (133, 171) code:
// bytes 0 .. 255, 0 a certain 0 bit and 255 a certain 1, each pair starting
// with the output of 133. libzu's encoder sends the output of 171 (column
// 1) first, so each pair of received values is swapped.
#pragma once

#include <cmath>
#include <cstddef>

// symbols[2t + j] = 127.5 - amplitude x received[2t + 1 - j], rounded and
// clipped, for t < steps.
inline void to_fec_symbols(const double *received, std::size_t steps, double amplitude, unsigned char *symbols) {
  for (std::size_t t = 0; t < steps; t++)
    for (int j = 0; j < 2; j++) {
      const double s = std::nearbyint(127.5 - amplitude * received[2 * t + 1 - j]);
      symbols[2 * t + j] = static_cast<unsigned char>(s < 0 ? 0 : s > 255 ? 255 : s);
    }
}
