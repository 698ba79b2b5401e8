/*
 * zu/generator.h — MT19937 generators with their own state.
 *
 * The variates of zu/random.h all advance one process-wide generator, which
 * is not locked. A zu_generator_t holds a stream of its own: the same
 * MT19937 words, uniform and normal variates as the process-wide generator
 * seeded with the same number, drawn in the same order, and independent of
 * every other generator. One generator per thread serves threads; a single
 * generator is not locked either. Normal variates follow zu_randn's
 * ziggurat (zu/random.h), including its mended constants.
 */
#ifndef ZU_GENERATOR_H
#define ZU_GENERATOR_H

#include <stddef.h>

#include "zu/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct zu_generator_s zu_generator_t;

/* New generator seeded with `seed` (mt19937_srand's seeding), NULL when
 * memory runs out. zu_generator_delete releases it (a null one is ignored). */
zu_generator_t *zu_generator_new(zu_uint32_t seed);
void zu_generator_delete(zu_generator_t *g);

/* Restarts the stream from `seed`. */
void zu_generator_seed(zu_generator_t *g, zu_uint32_t seed);
/* Restarts the stream from key_length words of init_key, as
 * mt19937_srand_by_array seeds the process-wide generator (key_length 0
 * reads no word). Keys that differ in any word give unrelated streams: a
 * simulation derives the stream of work item i from {seed, i, ...}, so
 * every item draws the same numbers whichever thread runs it. */
void zu_generator_seed_by_array(zu_generator_t *g, const zu_uint32_t *init_key, zu_uint32_t key_length);

/* The next 32-bit output (mt19937_rand_int32's word). */
zu_uint32_t zu_generator_int32(zu_generator_t *g);

/* n uniform variates in [0, 1) (zu_rand's rule) or n standard normal
 * variates (zu_randn's ziggurat) written to out[0 .. n-1], in order. */
void zu_generator_rand(zu_generator_t *g, double *out, size_t n);
void zu_generator_randn(zu_generator_t *g, double *out, size_t n);

/* ---- the state ----
 *
 * A generator's whole state is the published MT19937 state: the 624 words
 * of its state vector and the position of the next word in it (0 .. 624;
 * 624, as right after seeding, makes the next draw regenerate the vector
 * first). Nothing else carries over between draws (the normal variates keep
 * no state of their own), so a generator given the state of another draws
 * the very numbers the other would draw next, in every form. Saving a
 * simulation, or sending a stream to another process, is this pair. */
#define ZU_GENERATOR_STATE_WORDS 624

/* Copies g's state vector to key[0 .. 623] and its position to *position. */
void zu_generator_get_state(const zu_generator_t *g, zu_uint32_t *key, int *position);

/* Gives g the state of key_length words of key at `position`: 0, or -1
 * with a warning that says why and g left as it was, for a key_length
 * other than 624 (or a null key), a position outside 0 .. 624, and a key
 * whose words the regeneration reads (the top bit of word 0 and words
 * 1 .. 623) are all zero, which yields nothing but zeros after the current
 * vector. */
int zu_generator_set_state(zu_generator_t *g, const zu_uint32_t *key, size_t key_length, int position);

/* The number of 32-bit words g has handed out (each uniform variate takes
 * one, a normal variate one or more) since it was made, seeded or given a
 * state: where in its stream it stands, for a description of it. */
unsigned long long zu_generator_words_drawn(const zu_generator_t *g);

#ifdef __cplusplus
}
#endif

#endif /* ZU_GENERATOR_H */
