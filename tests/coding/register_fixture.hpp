// What the puncturing, tail-biting, hard-decision and bit-order tests
// share: a shift-register encoder written out from the definition of a
// convolutional code, independent of the library's trellis tables, in the
// common convention.
#pragma once

#include <cstdlib>
#include <memory>
#include <vector>

#include "coding/code_fixture.hpp"
#include "support/matrices.hpp"
#include "support/vectors.hpp"
#include "zu/convcode.h"

namespace zu_test {

using Bits = std::vector<int>;

inline int memory_of_row(const std::vector<int> &row) {
  int all = 0;
  for (int x : row) all |= x;
  int m = -1;
  for (; all; all >>= 1) m++;
  return m;
}

// outputs[t][j]: the output of generator column j at step t for the inputs
// x[t][i] of row i, a feedforward code: the XOR over rows i and delays
// d = 0 .. m_i of bit m_i - d of g[i][j] times the input of row i d steps
// earlier (octal: the most significant tap is the current bit). Before the
// frame the registers hold zeros, or, tail-biting, the frame's own last
// inputs (the input d steps before step t is that of step t - d mod T).
inline std::vector<Bits> register_outputs(const IRows &g, const std::vector<Bits> &x, bool tailbiting) {
  const int k = int(g.size()), n = int(g[0].size()), T = int(x.size());
  std::vector<Bits> out(T, Bits(n, 0));
  for (int t = 0; t < T; t++)
    for (int j = 0; j < n; j++)
      for (int i = 0; i < k; i++) {
        const int m = memory_of_row(g[i]);
        for (int d = 0; d <= m; d++) {
          int before = t - d;
          if (before < 0) {
            if (!tailbiting) continue;
            before = ((before % T) + T) % T;
          }
          out[t][j] ^= ((g[i][j] >> (m - d)) & 1) & x[before][i];
        }
      }
  return out;
}

// The common convention's frames: step t's information bits drive rows
// 0 .. k-1 in turn, its coded bits are sent column 0 first.
inline std::vector<Bits> steps_of(const Bits &bits, int k) {
  std::vector<Bits> x(bits.size() / k, Bits(k));
  for (std::size_t t = 0; t < x.size(); t++)
    for (int i = 0; i < k; i++) x[t][i] = bits[t * k + i];
  return x;
}
inline Bits common_frame(const std::vector<Bits> &outputs) {
  Bits f;
  for (const Bits &step : outputs) f.insert(f.end(), step.begin(), step.end());
  return f;
}
// The library's order is the reverse within each step: column n-1 first,
// and the first information bit of a step drives row k-1.
inline Bits reversed_steps(const Bits &frame, int per_step) {
  Bits f(frame.size());
  for (std::size_t s = 0; s < frame.size(); s += per_step)
    for (int j = 0; j < per_step; j++) f[s + j] = frame[s + per_step - 1 - j];
  return f;
}

// The library-order codeword of library-order information bits.
inline Bits library_codeword(const IRows &g, const Bits &bits, bool tailbiting) {
  const int k = int(g.size()), n = int(g[0].size());
  return reversed_steps(common_frame(register_outputs(g, steps_of(reversed_steps(bits, k), k), tailbiting)), n);
}

// The label of each step of a library-order codeword (bit j of the label
// is column j's output, the first bit of a step the label's top bit).
inline std::vector<int> labels_of(const Bits &codeword, int n) {
  std::vector<int> labels(codeword.size() / n, 0);
  for (std::size_t t = 0; t < labels.size(); t++)
    for (int j = 0; j < n; j++) labels[t] = labels[t] << 1 | codeword[t * n + j];
  return labels;
}

// The metric of a label sequence: its label metrics added step by step.
inline double path_metric(mat metrics, const std::vector<int> &labels) {
  double m = 0.0;
  for (std::size_t t = 0; t < labels.size(); t++) m += metrics[labels[t]][t];
  return m;
}

inline Bits bits_of(bvec v) { return Bits(v, v + bvec_length(v)); }
inline std::vector<double> values_of(vec v) { return std::vector<double>(v, v + vec_length(v)); }

// All the bits of an integer sequence number, most significant first.
inline Bits bits_of_number(long number, int count) {
  Bits b(count);
  for (int i = 0; i < count; i++) b[i] = int((number >> (count - 1 - i)) & 1);
  return b;
}

}  // namespace zu_test
