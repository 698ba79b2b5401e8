// Random vectors and permutations, drawn from the shared generator in
// increasing element order.
#include "core/storage.hpp"
#include "random/variates.hpp"
#include "zu/vec_gen.h"

extern "C" {

void vec_rand(vec v) {
  idx_t n = zu::length(v);
  for (idx_t i = 0; i < n; i++) v[i] = zu::uniform();
}

void vec_randn(vec v) {
  idx_t n = zu::length(v);
  for (idx_t i = 0; i < n; i++) v[i] = zu::normal();
}

vec vec_new_rand(idx_t n) {
  vec v = zu::alloc<double>(n);
  if (v) vec_rand(v);
  return v;
}

vec vec_new_randn(idx_t n) {
  vec v = zu::alloc<double>(n);
  if (v) vec_randn(v);
  return v;
}

ivec ivec_new_perm(idx_t len) {
  ivec v = ivec_new_arithm(0, 1, len);
  for (idx_t i = 0; i < len; i++) {
    // zu_rand() < 1, so the product stays below len - i and p below len.
    idx_t p = i + idx_t(zu::uniform() * double(len - i));
    int t = v[i];
    v[i] = v[p];
    v[p] = t;
  }
  return v;
}

}  // extern "C"
