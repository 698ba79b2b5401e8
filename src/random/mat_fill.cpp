// Matrices of random values: one draw per element, rows in order and each
// row from left to right, over the width of row 0.
#include "variates.hpp"
#include "zu/mat_storage.h"
#include "zu/random.h"

extern "C" {

void mat_rand(mat m) {
  idx_t h = mat_height(m), w = mat_width(m);
  for (idx_t i = 0; i < h; i++)
    for (idx_t j = 0; j < w; j++) m[i][j] = zu::uniform();
}

void mat_randn(mat m) {
  idx_t h = mat_height(m), w = mat_width(m);
  for (idx_t i = 0; i < h; i++)
    for (idx_t j = 0; j < w; j++) m[i][j] = zu::normal();
}

mat mat_new_rand(idx_t h, idx_t w) {
  mat m = mat_new(h, w);
  if (m) mat_rand(m);
  return m;
}

mat mat_new_randn(idx_t h, idx_t w) {
  mat m = mat_new(h, w);
  if (m) mat_randn(m);
  return m;
}

}  // extern "C"
