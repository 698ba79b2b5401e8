/*
 * zu/fading.h — the complex baseband channel y = h x + n: Rayleigh fading
 * gains h and circular Gaussian noise n, drawn from a generator the caller
 * gives (zu/generator.h).
 *
 * Rayleigh fading. Each gain is a circular complex Gaussian h = (a + i b) /
 * sqrt(2), a and b independent standard normals: E|h|^2 = 1, |h|^2 follows
 * the exponential law of mean 1 and |h| the Rayleigh law. Gains hold over
 * blocks of `block_length` symbols and are independent from block to block:
 * block_length 1 is fast fading (a new gain per symbol), a block_length of
 * at least the frame's length gives one gain for the whole frame (block
 * fading). The receiver is meant to know h (coherent detection): hand the
 * same gains to zu_demodulate_llr (zu/modulation.h).
 *
 * Noise. n has variance N0 = E|n|^2: its real and imaginary parts are
 * independent normals of variance N0 / 2 (zu/modulation.h relates N0 to
 * Eb/N0).
 *
 * Order of the draws. Everything random comes from the generator passed in,
 * in this order, and from nothing else:
 *   zu_rayleigh_fading   two normals per block, block 0 first, the real
 *                        part before the imaginary part;
 *   zu_channel_output    two normals per symbol, symbol 0 first, the real
 *                        part of its noise before the imaginary part.
 * A frame that draws its gains and then its noise from a generator seeded
 * for that frame alone (zu_generator_seed_by_array) is the same on any
 * thread and in any order of the frames.
 */
#ifndef ZU_FADING_H
#define ZU_FADING_H

#include "zu/generator.h"
#include "zu/types.h"
#include "zu/vec.h"

#ifdef __cplusplus
extern "C" {
#endif

/* New cvec of n Rayleigh gains, constant over blocks of block_length >= 1
 * symbols (the last block may be shorter), drawn from g. Warns
 *   "zu_rayleigh_fading: <what is wrong>"
 * and returns NULL for no generator, n < 0 or block_length < 1. */
cvec zu_rayleigh_fading(zu_generator_t *g, idx_t n, idx_t block_length);

/* New cvec y[i] = h[i] x[i] + n[i] of the symbols x through the gains
 * `fading` (one per symbol, or NULL for h = 1: plain AWGN) and noise of
 * variance n0 >= 0 drawn from g (n0 = 0 draws the normals all the same and
 * adds nothing). Warns
 *   "zu_channel_output: <what is wrong>"
 * and returns NULL for no generator or symbols, gains of another length,
 * or a noise variance that is negative or not finite. */
cvec zu_channel_output(zu_generator_t *g, cvec symbols, cvec fading, double n0);

#ifdef __cplusplus
}
#endif

#endif /* ZU_FADING_H */
