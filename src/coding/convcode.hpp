// Internal helpers of the convolutional code: the memory of an input line,
// the encoder from any state, and the decoded symbols of its decoders
// (plain and tail-biting) as bits.
#pragma once

#include <algorithm>

#include "core/storage.hpp"
#include "zu/convcode.h"

namespace zu::convcode {

// 1-based position of the highest set bit, 0 for 0 (a negative int counts
// all 32 bits).
inline int fls(int x) { return x == 0 ? 0 : 32 - __builtin_clz(unsigned(x)); }

// Memory bits of input line i: one less than the length of the longest of
// its generators and the feedback; -1 for a line of zeros without feedback.
inline int line_memory(imat generators, int line, int feedback, int n) {
  int all = feedback;
  for (int j = 0; j < n; j++) all |= generators[line][j];
  return fls(all) - 1;
}

// The code's n output bits of every step of `bits` (k a step; a last
// partial step is ignored), the encoder starting in `state`; NULL, with a
// warning naming `me`, when they do not fit in one vector.
bvec encode_from(const char *me, zu_convolutional_code_t *c, bvec bits, int state);

// T symbols NULL_INDEX: the answer when no path can be mapped back.
inline ivec unknown_symbols(idx_t T) {
  ivec r = alloc<int>(T);
  if (r) std::fill(r, r + T, int(NULL_INDEX));
  return r;
}

// Symbol t's k bits at t*k .. t*k+k-1, the most significant first; no bits
// (zeros) for a step without a symbol.
inline void to_bits(const int *symbols, idx_t T, int k, byte *bits) {
  if (k == 1) {  // one bit per step, the common case, in one plain loop
    for (idx_t t = 0; t < T; t++) bits[t] = symbols[t] == NULL_INDEX ? 0 : byte(symbols[t] & 1);
    return;
  }
  for (idx_t t = 0; t < T; t++)
    for (int j = 0; j < k; j++)
      bits[t * k + j] = symbols[t] == NULL_INDEX ? 0 : byte((symbols[t] >> (k - 1 - j)) & 1);
}

}  // namespace zu::convcode
