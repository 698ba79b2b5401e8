// Internal helpers of the convolutional code: the memory of an input line.
#pragma once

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

}  // namespace zu::convcode
