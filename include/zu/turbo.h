/*
 * zu/turbo.h — parallel concatenated convolutional (turbo) codes: the LTE
 * code and its relatives, their encoder, and an iterative decoder.
 *
 * The code. K information bits c_0 .. c_(K-1) go into two identical
 * recursive systematic encoders, the first in their own order, the second
 * through an interleaver: its input i is c_pi(i). Each constituent is the
 * 8-state code of transfer function [1, g1(D) / g0(D)] with
 *
 *   g0(D) = 1 + D^2 + D^3   (feedback, octal 13)
 *   g1(D) = 1 + D + D^3     (parity,   octal 15)
 *
 * from state 0. After the K bits, each encoder is terminated on its own by
 * three tail steps whose input is its feedback bit (which leaves the
 * register at zero), each tail step giving a systematic tail bit x and a
 * parity tail bit z.
 *
 * The encoded frame: 3 (K + 4) bits, three streams of K + 4 bits one after
 * the other, d0 then d1 then d2, as 3GPP TS 36.212 (section 5.1.3.2)
 * defines them:
 *
 *   d0_k = x_k, d1_k = z_k, d2_k = z'_k          for k < K
 *
 * where x_k = c_k, z_k the first encoder's parity and z'_k the second's;
 * and the 12 tail bits, x, z of the first encoder and x', z' of the second
 * at tail steps K, K + 1, K + 2:
 *
 *   d0_K = x_K    d0_K+1 = z_K+1   d0_K+2 = x'_K    d0_K+3 = z'_K+1
 *   d1_K = z_K    d1_K+1 = x_K+2   d1_K+2 = z'_K    d1_K+3 = x'_K+2
 *   d2_K = x_K+1  d2_K+1 = z_K+2   d2_K+2 = x'_K+1  d2_K+3 = z'_K+2
 *
 * (read down the columns, the tail comes in the order the encoders emit
 * it). The code rate is K / (3K + 12): 6144 / 18444 for K = 6144.
 *
 * Interleavers:
 *   zu_turbo_code_new_lte     the quadratic permutation polynomial of LTE,
 *                             pi(i) = (f1 i + f2 i^2) mod K, for the 188
 *                             block sizes K = 40 .. 6144 of TS 36.212,
 *                             table 5.1.3-3 (zu_lte_qpp_parameters)
 *   zu_turbo_code_new_random  a permutation drawn from a seed (Fisher-Yates
 *                             over zu_generator_t's words, unbiased): the
 *                             same seed gives the same code everywhere
 *   zu_turbo_code_new_permutation  a permutation the caller gives
 *
 * Punctured rates. A puncturing pattern (zu_turbo_code_set_puncturing, in
 * the pattern form of zu/puncture.h) keeps only some of the parity bits z_k
 * and z'_k (k < K) and so raises the rate; the systematic bits and the 12 tail bits are always sent. The
 * encoder then returns only the bits that are sent, in the order above
 * with the punctured ones left out, and the decoder takes LLRs in that
 * order (the punctured bits count as LLR 0: unknown).
 *
 * LLRs. As in zu/siso.h: L = ln P(0) / P(1), positive for a 0 (BPSK sends
 * 0 as +1, zu/channel.h), so that over Gaussian noise of variance sigma^2
 * the channel LLR of a received y is 2 y / sigma^2 (zu_llr_bpsk_awgn).
 *
 * The decoder. Each iteration runs the first constituent's soft-in
 * soft-out decoder (forward-backward over its terminated trellis, tail
 * included), then the second's on the interleaved bits; each passes the
 * other its extrinsic LLRs of the K information bits (its a-posteriori
 * LLR less the systematic channel LLR and less the a-priori LLR it was
 * given), multiplied by the scaling factor. The decisions after each
 * half-iteration are the signs of the a-posteriori LLRs (1 for a negative
 * one). Algorithms:
 *
 *   ZU_TURBO_MAX_LOG  max-log-MAP: max(a, b) combines paths
 *   ZU_TURBO_LOG_MAP  log-MAP: max*(a, b) = max(a, b) + ln(1 + e^-|a-b|),
 *                     the exact a-posteriori LLRs of each constituent
 *
 * and arithmetic:
 *
 *   ZU_TURBO_DOUBLE   doubles, one frame at a time: the reference, equal
 *                     to zu_siso_decode on the constituent code to
 *                     rounding; either algorithm
 *   ZU_TURBO_FLOAT    32-bit floats, several frames at once in each
 *                     vector register (4 with SSE2, 8 with AVX2, 16 with
 *                     AVX-512); either algorithm (log-MAP is much slower)
 *   ZU_TURBO_INT16    16-bit integers, 8, 16 or 32 frames per register,
 *                     max-log only. Channel LLRs are rounded to multiples
 *                     of 1/8 and clipped to +-31.875 (integers +-255); the
 *                     extrinsic LLRs are clipped to +-128 before and +-64
 *                     after scaling, and the scaling factor is rounded to
 *                     a multiple of 1/16 (0 .. 2). These bounds keep every
 *                     state metric and sum within 16 bits without
 *                     saturation, so that the integers are exact.
 *
 * Every vector width gives the same bits as the plain (scalar) one: each
 * frame has its own lanes and the same operations in the same order, no
 * fused multiply-add. A frame's results do not depend on the frames it
 * is decoded with.
 *
 * Early stopping (ZU_TURBO_STOP_*, an OR of them): after a half-iteration
 * whose decisions are those of the half-iteration before it (AGREE), or
 * whose decisions pass the CRC their last 24 bits carry (CRC24A, CRC24B,
 * zu/crc.h). Without it every frame runs all its iterations.
 *
 * Channel LLRs beyond +-10^6 are taken as +-10^6 (certainty either way);
 * NaN LLRs are refused.
 *
 * Other constituents (zu_turbo_code_set_constituent). Both encoders may be
 * any recursive systematic code of rate 1/2, [1, g1(D) / g0(D)], with
 * feedback g0 and forward (parity) polynomial g1 in the octal notation of
 * zu/convcode.h (the most significant bit taps the current bit: 13 is
 * 1 + D^2 + D^3), memory M = deg g0 (1 .. 16), deg g1 <= M. For example
 * the 16-state code of feedback 23 and forward 33 octal:
 * g0 = 1 + D^3 + D^4, g1 = 1 + D + D^3 + D^4. Each encoder is terminated
 * by M tail steps of its own by the rule above (the input is the feedback
 * bit, so the register's new bit is 0), each giving x then z: 4M tail
 * bits, bit j (in the order the encoders emit them, the first encoder's
 * 2M then the second's) in stream d(j mod 3) at column K + j / 3. Each
 * stream then has K + ceil(4M / 3) columns; the positions past the last
 * tail bit hold nothing and are not sent. The frame has 3K + 4M bits
 * (3K + 16 for M = 4), in the order d0, d1, d2 with those positions left
 * out; for M = 3 this is the LTE frame above. Puncturing applies as above
 * (the 4M tail bits are always sent).
 *
 * Such a code is decoded on the general path, whatever the options'
 * arithmetic: doubles, one frame at a time (zu_turbo_decoder_lanes is 1),
 * each half-iteration a run of zu_siso_decode (log-MAP or max-log-MAP) on
 * the constituent's terminated trellis, exchanging the extrinsic LLRs as
 * above (less the systematic channel LLR and the a-priori LLR, times the
 * scaling factor), with the same early stopping. It is much slower than
 * the kernels of the LTE constituent (which a code keeps unless its
 * constituent is set: setting 13, 15 explicitly takes the general path,
 * whose results equal ZU_TURBO_DOUBLE's to rounding).
 */
#ifndef ZU_TURBO_H
#define ZU_TURBO_H

#include "zu/mat_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct zu_turbo_code_s zu_turbo_code_t;

/* The largest K the codes take (an LTE block is at most 6144 bits). */
#define ZU_TURBO_MAX_K (1 << 20)

/* The QPP parameters of LTE block size K: stores f1 and f2 (either may be
 * NULL) and returns the size's index 1 .. 188 in the table, or 0 when K is
 * not one of the table's sizes. */
int zu_lte_qpp_parameters(int K, int *f1, int *f2);

/* The block size of index i (1 .. 188) of that table, 0 for another i. */
int zu_lte_block_size(int i);

/* New codes, NULL with a warning ("<function>: <reason>") when K is not an
 * LTE size (new_lte), K < 1 or K > ZU_TURBO_MAX_K, the permutation is not
 * one of 0 .. K-1 (new_permutation; K is its length), or memory runs out. */
zu_turbo_code_t *zu_turbo_code_new_lte(int K);
zu_turbo_code_t *zu_turbo_code_new_random(int K, zu_uint32_t seed);
zu_turbo_code_t *zu_turbo_code_new_permutation(ivec permutation);
void zu_turbo_code_delete(zu_turbo_code_t *code); /* NULL is ignored */

/* K, and the number of bits a frame sends (3K + 12 without puncturing;
 * 3K + 4M for a constituent of memory M). */
int zu_turbo_code_k(const zu_turbo_code_t *code);
int zu_turbo_code_n(const zu_turbo_code_t *code);

/* New vector of the interleaver: element i is pi(i). */
ivec zu_turbo_code_interleaver(const zu_turbo_code_t *code);

/* Punctures the parity streams by a pattern in the form of zu/puncture.h:
 * a 2 x P imat of 0s and 1s, row 0 for the first encoder's parity z_k, row
 * 1 for the second's z'_k, column k mod P for bit k < K (a 1 sends it).
 * The systematic bits and the 12 tail bits are always sent. For example
 * [1 0; 0 1] gives rate K / (2K + 12), about 1/2; [1 0 0 0; 0 0 1 0] about
 * 2/3. NULL sends every bit again. Returns 0, or -1 with the code
 * unchanged and a warning for a pattern zu/puncture.h refuses
 * ("zu_turbo_code_set_puncturing: <reason>") or one of another height than
 * 2. */
int zu_turbo_code_set_puncturing(zu_turbo_code_t *code, imat pattern);

/* Makes both constituents the recursive systematic code of the given
 * feedback and forward polynomials (octal notation, above), on the general
 * path; the frame becomes 3K + 4M bits. Returns 0, or -1 with the code
 * unchanged and a warning ("zu_turbo_code_set_constituent: <reason>") for
 * a feedback polynomial of degree outside 1 .. 16, a forward polynomial
 * that is zero, negative or of higher degree, a punctured code (set the
 * constituent before the puncturing), or memory that runs out. */
int zu_turbo_code_set_constituent(zu_turbo_code_t *code, int feedback, int forward);

/* The same from a convolutional code object (zu/convcode.h, only read):
 * k = 1, n = 2, a non-zero feedback polynomial that is also one of its two
 * generators (the systematic output); the other generator is the forward
 * polynomial. -1 with a warning
 * ("zu_turbo_code_set_constituent_code: <reason>") for another code. */
struct zu_convolutional_code_s;
int zu_turbo_code_set_constituent_code(zu_turbo_code_t *code, const struct zu_convolutional_code_s *constituent);

/* The constituent's feedback and forward polynomials (13 and 15 for the
 * LTE constituent); either pointer may be NULL; 0s for a NULL code. */
void zu_turbo_code_constituent(const zu_turbo_code_t *code, int *feedback, int *forward);

/* New vector of the zu_turbo_code_n bits sent for the K bits of info (any
 * non-zero byte a 1), NULL with a warning when info does not hold K bits. */
bvec zu_turbo_encode(const zu_turbo_code_t *code, bvec info);

typedef enum zu_turbo_algorithm_e { ZU_TURBO_MAX_LOG = 0, ZU_TURBO_LOG_MAP = 1 } zu_turbo_algorithm_t;

typedef enum zu_turbo_arithmetic_e {
  ZU_TURBO_DOUBLE = 0,
  ZU_TURBO_FLOAT = 1,
  ZU_TURBO_INT16 = 2
} zu_turbo_arithmetic_t;

#define ZU_TURBO_STOP_AGREE 1
#define ZU_TURBO_STOP_CRC24A 2
#define ZU_TURBO_STOP_CRC24B 4

typedef struct zu_turbo_options_s {
  int iterations;                   /* at most this many, >= 1 */
  zu_turbo_algorithm_t algorithm;
  zu_turbo_arithmetic_t arithmetic;
  double scaling;                   /* extrinsic scaling, > 0 */
  int stop;                         /* ZU_TURBO_STOP_* or 0 */
} zu_turbo_options_t;

/* The defaults: 6 iterations, max-log-MAP, 32-bit floats, scaling 0.75,
 * no early stopping. */
zu_turbo_options_t zu_turbo_options_default(void);

/* A decoder of a code with its options, and the work memory it keeps
 * between calls (about 1.1 KiB per information bit in 16 bits or floats,
 * reused by every run of the same lane count). NULL with a warning
 * ("zu_turbo_decoder_new: <reason>") for options out of range: iterations
 * < 1, a scaling factor that is not positive and finite (or above 2 in 16
 * bits), log-MAP in 16 bits, an unknown algorithm, arithmetic or stop bit,
 * or a CRC stop with K < 25. The code must outlive the decoder, which only
 * reads it. A decoder serves one thread at a time; decoders of one code
 * serve threads. */
typedef struct zu_turbo_decoder_s zu_turbo_decoder_t;
zu_turbo_decoder_t *zu_turbo_decoder_new(const zu_turbo_code_t *code, const zu_turbo_options_t *options);
void zu_turbo_decoder_delete(zu_turbo_decoder_t *decoder); /* NULL is ignored */

/* How many frames the decoder decodes side by side on this machine now (1
 * for doubles; 4 to 32 for floats and 16 bits, by the vector unit and
 * ZU_SIMD): runs of a multiple of this many frames waste no lanes. */
int zu_turbo_decoder_lanes(const zu_turbo_decoder_t *decoder);

/* Decodes `frames` frames: llrs holds frames x zu_turbo_code_n LLRs, frame
 * after frame; bits receives frames x K decisions (0 or 1), posterior
 * (NULL for none) frames x K a-posteriori LLRs of the last half-iteration
 * each frame ran, and half_iterations (NULL for none) how many it ran.
 * Returns 0; or -1 with a warning ("zu_turbo_decoder_run: <reason>") for
 * NaN LLRs (the frames decoded side by side before the one holding it are
 * written), frames < 0, or memory that runs out (nothing written). */
int zu_turbo_decoder_run(zu_turbo_decoder_t *decoder, const double *llrs, int frames, byte *bits,
                         double *posterior, int *half_iterations);

/* One frame with a decoder made for the call (options NULL: the defaults):
 * a new vector of the K decisions for the zu_turbo_code_n LLRs of llr, or
 * NULL with a warning for another length and as above. */
bvec zu_turbo_decode(const zu_turbo_code_t *code, vec llr, const zu_turbo_options_t *options);

#ifdef __cplusplus
}
#endif

#endif /* ZU_TURBO_H */
