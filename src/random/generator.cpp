// Generators with their own state: the process-wide generator's arithmetic
// on a state the caller owns.
#include "zu/generator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "mt19937.hpp"
#include "variates.hpp"
#include "zu/diagnostics.h"

struct zu_generator_s {
  zu::Generator g;
  // words_drawn() at the last seeding or restored state, which the count
  // starts from: the count of the regenerations alone would give a state
  // restored at position p a start of p - N.
  std::int64_t origin;
};

namespace {

std::int64_t words_through(const zu::Generator &g) {
  return std::int64_t(g.regenerations) * zu::mt::N + zu::position(g) - zu::mt::N;
}

}  // namespace

extern "C" {

zu_generator_t *zu_generator_new(zu_uint32_t seed) {
  // The state is 64-byte aligned, beyond what malloc promises.
  void *p = std::aligned_alloc(alignof(zu_generator_s), sizeof(zu_generator_s));
  if (!p) return nullptr;
  auto *r = new (p) zu_generator_s{};
  zu_generator_seed(r, seed);
  return r;
}

void zu_generator_delete(zu_generator_t *g) { std::free(g); }

void zu_generator_seed(zu_generator_t *g, zu_uint32_t seed) {
  zu::seed_with(g->g, seed);
  g->origin = words_through(g->g);
}

void zu_generator_seed_by_array(zu_generator_t *g, const zu_uint32_t *init_key, zu_uint32_t key_length) {
  zu::seed_by_array(g->g, init_key, key_length);
  g->origin = words_through(g->g);
}

zu_uint32_t zu_generator_int32(zu_generator_t *g) { return zu::rand_int32(g->g); }

void zu_generator_rand(zu_generator_t *g, double *out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = zu::to_real2(zu::rand_int32(g->g));
}

void zu_generator_randn(zu_generator_t *g, double *out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = zu::normal(g->g);
}

void zu_generator_get_state(const zu_generator_t *g, zu_uint32_t *key, int *position) {
  std::copy(g->g.state, g->g.state + zu::mt::N, key);
  *position = zu::position(g->g);
}

int zu_generator_set_state(zu_generator_t *g, const zu_uint32_t *key, size_t key_length, int position) {
  if (!key || key_length != std::size_t(zu::mt::N)) {
    const std::string given = key ? std::to_string(key_length) : "none";
    zu_warning("zu_generator_set_state: a state has %d words, not %s", zu::mt::N, given.c_str());
    return -1;
  }
  if (position < 0 || position > zu::mt::N) {
    zu_warning("zu_generator_set_state: the position %d is outside 0 .. %d", position, zu::mt::N);
    return -1;
  }
  // The regeneration reads the top bit of word 0 and the whole of the others.
  const bool dead = (key[0] & zu::mt::kUpperMask) == 0 &&
                    std::all_of(key + 1, key + zu::mt::N, [](zu_uint32_t w) { return w == 0; });
  if (dead) {
    zu_warning("zu_generator_set_state: a state whose words are all zero gives nothing but zeros");
    return -1;
  }
  zu::restore(g->g, key, position);
  g->origin = words_through(g->g);
  return 0;
}

unsigned long long zu_generator_words_drawn(const zu_generator_t *g) {
  return static_cast<unsigned long long>(words_through(g->g) - g->origin);
}

}  // extern "C"
