/*
 * zu/hard_decision.h — decoding hard bits: the Hamming label metrics the
 * Viterbi decoders take, and the LLRs of a binary symmetric channel for
 * the soft-in soft-out decoder.
 *
 * A hard-decision receiver hands on bits, not values: for BPSK the bit is 1
 * where the received value is negative (zu_llr_hard_decisions, zu/siso.h).
 * The bits are in the order of the code's bit encoder (zu/convcode.h):
 * bit t*n + j of a frame carries bit n-1-j of the label of step t.
 *
 * Erasures. Each function takes an optional bvec of erasure marks, one per
 * bit (non-zero: erased), such as zu_depuncture_bits gives for a punctured
 * frame (zu/puncture.h); an erased bit adds nothing to any metric and has
 * LLR 0. NULL means no erasure.
 *
 * With these metrics zu_viterbi_decode is a minimum-distance decoder: it
 * returns the input whose codeword (from state 0, the frame open at its
 * end) differs from the received bits in the fewest positions that are not
 * erased, and zu_tailbiting_decode (zu/tailbiting.h) the tail-biting
 * codeword nearest to them. Over a binary symmetric channel with crossover
 * probability p < 1/2 that is maximum-likelihood decoding.
 *
 *   mat metrics = mat_new(code->nb_outputs, bvec_length(bits) / code->n);
 *   zu_hard_label_metrics(bits, NULL, code->n, metrics);
 *   bvec decoded = zu_viterbi_decode(code, metrics);
 */
#ifndef ZU_HARD_DECISION_H
#define ZU_HARD_DECISION_H

#include "zu/types.h"
#include "zu/vec.h"
#include "zu/mat.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Fills metrics (2^n rows, one column per step) with minus the Hamming
 * distance between each label and the step's n received bits (non-zero
 * reads as 1), leaving out the erased ones:
 *   metrics[l][t] = -(number of j not erased with bit n-1-j of l != received[t*n + j])
 * The received bits must be n x width(metrics), the marks (if any) as many,
 * metrics must have 2^n rows, 1 <= n <= 30; otherwise the call warns
 *   "zu_hard_label_metrics: <what is wrong>"
 * and leaves metrics as it was. */
void zu_hard_label_metrics(bvec received, bvec erased, int n, mat metrics);

/* New vector of the LLRs of bits received over a binary symmetric channel
 * with crossover probability p, 0 <= p <= 1: ln((1 - p) / p) for a 0,
 * -ln((1 - p) / p) for a 1 (infinite for p = 0; 0 for p = 1/2), and 0 for
 * an erased bit. Warns and returns NULL for a p outside [0, 1] (or NaN) and
 * for marks of another length than the bits. */
vec zu_llr_hard_bits(bvec received, bvec erased, double p);

#ifdef __cplusplus
}
#endif

#endif /* ZU_HARD_DECISION_H */
