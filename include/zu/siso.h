/*
 * zu/siso.h — soft-in soft-out decoding of convolutional codes, and the
 * bit log-likelihood ratios (LLRs) it takes and gives.
 *
 * LLRs. The LLR of a bit b is ln(P(b = 0) / P(b = 1)): positive for a 0, as
 * BPSK sends a 0 as +1 (zu/channel.h). A hard decision takes 1 for a
 * negative LLR and 0 otherwise. Over Gaussian noise of variance sigma^2 the
 * channel LLR of a received value y is 2 y / sigma^2.
 *
 * Bit order. Information bits and coded bits are in the order of the
 * code's bit encoder (zu/convcode.h): step t's k input bits at t*k ..
 * t*k + k - 1, the first of them the most significant bit of the step's
 * input symbol, and its n coded bits at t*n .. t*n + n - 1, the first the
 * most significant bit of the step's label.
 *
 * The decoder. zu_siso_decode runs the forward-backward recursions of the
 * code's trellis in the log domain, from state 0, over T steps (T = the
 * channel LLRs' length / n), with branch metric
 *
 *   gamma = 1/2 sum_i (1 - 2 u_i) La(u_i) + 1/2 sum_j (1 - 2 c_j) Lc(c_j)
 *
 * over the branch's input bits u_i and coded bits c_j, La the a-priori and
 * Lc the channel LLRs: the log of the branch's probability up to a factor
 * common to all branches of a step. Two algorithms combine the paths:
 *
 *   ZU_SISO_LOG_MAP      max*(a, b) = max(a, b) + ln(1 + e^-|a - b|): the
 *                        exact a-posteriori LLRs, as the probability-domain
 *                        bcjr (zu/trellis.h) gives them, to rounding
 *   ZU_SISO_MAX_LOG_MAP  max(a, b): each LLR is the difference of the best
 *                        path metrics with the bit 0 and with the bit 1
 *
 * Log-MAP adds the probabilities e^metric themselves, each held with an
 * exponent of its own so that none leaves a double's range however small
 * it is (docs/coding.md): its LLRs are within 1e-13 (relative, or absolute
 * below 1) of the log-domain recursion with libm's exp and log1p. The
 * decoder's exponentials and logarithms are its own, so the LLRs are the
 * same bits on every processor and with every vector unit (ZU_SIMD caps
 * the one used). Penalties |L| beyond 1.5e15 count as 1.5e15.
 *
 * A frame is either terminated (ZU_SISO_TERMINATED: it ends in state 0, the
 * tail steps that bring it there being part of the T steps) or open
 * (ZU_SISO_OPEN: it may end in any state).
 *
 * Outputs, per information bit and per coded bit:
 *
 *   posterior          L(u | everything received and known a priori)
 *   extrinsic          posterior - La(u): what the code and the channel
 *                      add to the a-priori knowledge of u
 *   coded_posterior    L(c | everything)
 *   coded_extrinsic    coded_posterior - Lc(c): what the code and the rest
 *                      of the frame add to the channel's own word on c
 *
 * These are the outputs of a soft-in soft-out module in an iterative
 * decoder. In a parallel concatenation of systematic codes, the extrinsic
 * information one constituent passes to the other is commonly its
 * extrinsic output minus the systematic bit's channel LLR (which the other
 * constituent receives from the channel itself): that subtraction is the
 * caller's, as only the caller knows which coded bit is systematic.
 *
 * Infinite LLRs are allowed (a bit known for sure); a branch made
 * impossible by them drops out. A frame in which every path is impossible
 * gives NaN LLRs. A NaN among the channel or a-priori LLRs makes every
 * output NaN.
 */
#ifndef ZU_SISO_H
#define ZU_SISO_H

#include "zu/convcode.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum zu_siso_algorithm_e {
  ZU_SISO_LOG_MAP = 0,
  ZU_SISO_MAX_LOG_MAP = 1
} zu_siso_algorithm_t;

typedef enum zu_siso_ending_e {
  ZU_SISO_OPEN = 0,
  ZU_SISO_TERMINATED = 1
} zu_siso_ending_t;

/* The decoder's outputs: four new vectors (k*T, k*T, n*T, n*T elements),
 * or NULL where the caller asked for none. */
typedef struct zu_siso_llrs_s {
  vec posterior;
  vec extrinsic;
  vec coded_posterior;
  vec coded_extrinsic;
} zu_siso_llrs_t;

/* Which outputs to compute: an OR of these (the coded-bit LLRs cost about
 * as much again as the information-bit ones). */
#define ZU_SISO_INFORMATION 1
#define ZU_SISO_CODED 2

/* Decodes one frame: channel holds n*T coded-bit LLRs, apriori k*T
 * information-bit LLRs or NULL (no a-priori knowledge: zeros). Fills *out
 * with the outputs asked for in `outputs` (the others NULL) and returns 0;
 * or warns
 *   "zu_siso_decode: <what is wrong>"
 * and returns -1 with every output NULL, for a code without coded bits
 * (n = 0), a channel length that is not a multiple of n, an a-priori vector
 * of another length than k*T, an unknown algorithm or ending, outputs
 * without either bit set, or when memory runs out (the decoder keeps T + 2
 * rows of the code's 2^M states: 8 bytes a state for max-log-MAP, 16 for
 * log-MAP). The code and the LLRs are only read. Free the outputs with
 * zu_siso_llrs_delete. */
int zu_siso_decode(zu_convolutional_code_t *code, vec channel, vec apriori, zu_siso_algorithm_t algorithm,
                   zu_siso_ending_t ending, int outputs, zu_siso_llrs_t *out);

/* Releases the vectors of *llrs and sets them to NULL. */
void zu_siso_llrs_delete(zu_siso_llrs_t *llrs);

/* ---- LLR helpers ---- */

/* New vector of the channel LLRs 2 y / sigma^2 of BPSK values y received
 * over Gaussian noise of standard deviation sigma > 0 (warns and returns
 * NULL otherwise). */
vec zu_llr_bpsk_awgn(vec received, double sigma);

/* New bvec of hard decisions: 1 where the LLR is negative, 0 where it is
 * zero or positive (a tie goes to 0); NaN gives 0. */
bvec zu_llr_hard_decisions(vec llr);

/* New vector of the n*T coded-bit LLRs from the label probabilities of
 * bcjr (zu/trellis.h): app has 2^n rows (label l, step t) and T columns,
 * and the LLR of bit j of step t is ln of the sum of P(l, t) over the
 * labels whose bit n-1-j is 0, over the sum over those where it is 1.
 * Warns and returns NULL when app does not have 2^n rows, 1 <= n <= 30. */
vec zu_llr_from_label_probabilities(mat app, int n);

#ifdef __cplusplus
}
#endif

#endif /* ZU_SISO_H */
