// Generators with their own state: the process-wide generator's arithmetic
// on a state the caller owns.
#include "zu/generator.h"

#include <cstdlib>
#include <new>

#include "mt19937.hpp"
#include "variates.hpp"

struct zu_generator_s {
  zu::Generator g;
};

extern "C" {

zu_generator_t *zu_generator_new(zu_uint32_t seed) {
  // The state is 64-byte aligned, beyond what malloc promises.
  void *p = std::aligned_alloc(alignof(zu_generator_s), sizeof(zu_generator_s));
  if (!p) return nullptr;
  auto *r = new (p) zu_generator_s{};
  zu::seed_with(r->g, seed);
  return r;
}

void zu_generator_delete(zu_generator_t *g) { std::free(g); }

void zu_generator_seed(zu_generator_t *g, zu_uint32_t seed) { zu::seed_with(g->g, seed); }

void zu_generator_seed_by_array(zu_generator_t *g, const zu_uint32_t *init_key, zu_uint32_t key_length) {
  zu::seed_by_array(g->g, init_key, key_length);
}

zu_uint32_t zu_generator_int32(zu_generator_t *g) { return zu::rand_int32(g->g); }

void zu_generator_rand(zu_generator_t *g, double *out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = zu::to_real2(zu::rand_int32(g->g));
}

void zu_generator_randn(zu_generator_t *g, double *out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = zu::normal(g->g);
}

}  // extern "C"
