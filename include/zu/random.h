/*
 * zu/random.h — the MT19937 generator, uniform, normal and sampled variates.
 *
 * All randomness of libzu comes from one process-wide MT19937 generator
 * whose stream is, word for word, the published MT19937 stream for every
 * seeding (by number, by array, by clock). Nobody needs to seed it: the first
 * draw without a seeding seeds it with 5489. Every seeding restarts the
 * stream. The generator is not locked: keep all draws and seedings to one
 * thread at a time.
 *
 * Every variate below advances that one generator, so the order of the calls
 * fixes every value.
 */
#ifndef ZU_RANDOM_H
#define ZU_RANDOM_H

#include "zu/mat_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- seeding ---- */

/* Seeds from one number (the published init_genrand). */
void mt19937_srand(zu_uint32_t seed);
/* Seeds from key_length words of init_key (the published init_by_array:
 * max(624, key_length) mixing steps over the keys, then 623 more). With
 * key_length 0 no key word is read (init_key may be NULL): the seeding is
 * that of the one-word key {0}. */
void mt19937_srand_by_array(const zu_uint32_t *init_key, zu_uint32_t key_length);
/* mt19937_srand with the bit pattern of seed: -1 seeds like 4294967295. */
void zu_seed(int seed);
/* Seeds with the milliseconds field (0 to 999) of the current local
 * wall-clock time, so a process seeded this way runs one of 1000 streams. */
void zu_randomize(void);

/* ---- raw outputs: each consumes one 32-bit output, res53 two ---- */

/* The next 32-bit output, 0 to 2^32 - 1. */
unsigned int mt19937_rand_int32(void);
/* The 32-bit output shifted right by one: 0 to 2^31 - 1. */
int mt19937_rand_int31(void);
/* [0, 1]: the output times the double nearest 1/4294967295. */
double mt19937_rand_real1(void);
/* [0, 1): the output times 2^-32. */
double mt19937_rand_real2(void);
/* (0, 1): (the output + 0.5) times 2^-32. */
double mt19937_rand_real3(void);
/* [0, 1) with 53-bit resolution: ((a >> 5) * 2^26 + (b >> 6)) * 2^-53 for two
 * successive outputs a and b. */
double mt19937_rand_res53(void);

/* ---- variates ---- */

/* A uniform double in [0, 1): exactly mt19937_rand_real2(). */
double zu_rand(void);
/* A standard normal double by the ziggurat method with 256 blocks: one
 * generator word for most variates, more in the wedge and tail steps.
 * The ziggurat starts its tail at r = 3.654152885361009, with blocks of area
 * v = 0.004928673233974655: the one pair for which the base block and the
 * 255 blocks above it all have the same area, so the variates follow the
 * normal law out into the tails. Earlier builds used r = 3.6554204190269
 * and gave about 7 % too many variates beyond 3.65; the stream of normal
 * variates changed with the mend (the uniform stream did not). */
double zu_randn(void);

/* ---- sampling from given distributions ---- */

/* A double in [a, b) drawn with density proportional to pdf (clipped at
 * pdf(0, args)), by rejection under the flat envelope pdf(0, args): repeat
 * x = a + zu_rand() * (b - a), y = zu_rand() * pdf(0, args) until
 * pdf(x, args) > y. Two draws per attempt; args is handed to pdf unchanged.
 * When pdf(0, args) is not a positive finite number nothing is drawn, and
 * when 2^24 attempts are all rejected the search stops: both report through
 * zu_warning and return NaN. */
double zu_randpdf(double a, double b, zu_function_t pdf, zu_args_t args);

/* A symbol k of the memoryless source with probabilities pdf[0 .. n-1]: one
 * x = zu_rand(), and k is the index with x in [p0 + ... + p(k-1),
 * p0 + ... + pk) (a draw on a boundary goes to the symbol above it), so a
 * symbol of probability 0 is never returned. n is returned when x is at
 * least the total (probabilities summing to less than 1). The vector is read
 * as given: negative entries are not detected. An empty vector gives 0 (the
 * one draw is still made). */
int zu_rand_memoryless(vec pdf);

/* ---- random matrices ----
 * Every element becomes zu_rand() (rand) or zu_randn() (randn), drawn row
 * by row, each row from left to right, over the width of row 0. The new
 * forms make an h x w matrix (NULL when memory runs out, nothing drawn). */
void mat_rand(mat m);
void mat_randn(mat m);
mat mat_new_rand(idx_t h, idx_t w);
mat mat_new_randn(idx_t h, idx_t w);

#ifdef __cplusplus
}
#endif

#endif /* ZU_RANDOM_H */
