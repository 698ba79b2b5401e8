// A puncturing pattern read once (zu/puncture.h): its rows, its period and
// the ones of each column, shared by puncturing and the common bit order.
#pragma once

#include <cstdint>
#include <vector>

#include "zu/mat_storage.h"

namespace zu::coding {

// A pattern checked once: its rows (n), its period (P) and the ones of each
// column.
struct Pattern {
  imat rows = nullptr;
  int n = 0;
  idx_t P = 0;
  std::vector<int> column_ones;
  std::int64_t ones = 0;

  // The number of bits T steps keep: the whole periods, then the first
  // T mod P columns.
  std::int64_t kept(idx_t steps) const {
    std::int64_t k = std::int64_t(steps / P) * ones;
    for (idx_t c = 0; c < steps % P; c++) k += column_ones[std::size_t(c)];
    return k;
  }
  // Whether the j-th value of step t, in the encoder's order, is sent: it
  // carries generator column n-1-j.
  bool keeps(idx_t t, int j) const { return rows[n - 1 - j][t % P] != 0; }
};

// Reads and checks a pattern: n x P, 1 <= n <= 30, P >= 1, 0s and 1s with
// at least one 1. Otherwise warns, naming the caller, and returns false.
bool read_pattern(const char *me, imat pattern, Pattern &p);

}  // namespace zu::coding
