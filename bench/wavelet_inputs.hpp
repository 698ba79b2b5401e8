// The inputs of the wavelet benchmarks: a signal and a picture of uniform
// noise from fixed seeds, so that every run transforms the same values.
#pragma once

#include <random>

#include "zu/mat.h"
#include "zu/vec.h"

inline vec random_signal(idx_t n) {
  std::mt19937 g(1);
  std::uniform_real_distribution<double> u(-128, 128);
  vec v = vec_new(n);
  for (idx_t i = 0; i < n; ++i) v[i] = u(g);
  return v;
}

inline mat random_image(idx_t h, idx_t w) {
  std::mt19937 g(2);
  std::uniform_real_distribution<double> u(0, 255);
  mat m = mat_new(h, w);
  for (idx_t y = 0; y < h; ++y)
    for (idx_t x = 0; x < w; ++x) m[y][x] = u(g);
  return m;
}
