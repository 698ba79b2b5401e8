/*
 * zu/puncture.h — punctured convolutional codes: dropping coded bits by a
 * pattern after encoding, putting neutral values back in their places
 * before decoding, and label metrics that leave the dropped bits out.
 *
 * The pattern. An n x P imat of 0s and 1s for a code of n output bits per
 * step (zu/convcode.h): row j belongs to generator column j, the output of
 * the generators g_0j .. g_(k-1)j, and column t mod P to step t. Coded bit
 * j of step t is sent when pattern[j][t mod P] is 1 and dropped when it is
 * 0. Rows follow the generator matrix, not the order in which the encoder
 * sends a step's bits: for the code of generator matrix [133 171] (octal,
 * zu_cc_generators_conv_code_6), row 0 is the output of 133 and row 1 that
 * of 171, whereas the encoder sends 171's bit first.
 *
 * Order of the punctured frame. Step by step; within a step, the bits that
 * are kept in the bit encoder's order (the label's most significant bit,
 * generator column n-1, first). A frame of T steps keeps as many bits as
 * the pattern has ones in its columns 0 .. P-1 repeated, then the first
 * T mod P columns once more. To exchange punctured frames with tools that
 * send the first generator's bit first, see zu_punctured_values_to_common
 * (zu/bit_order.h).
 *
 * The rate of a punctured code of k input bits per step is k P / (number
 * of ones in the pattern): 1/2 becomes 2/3 with the pattern [1 1; 1 0].
 *
 * Decoding. Depuncturing spreads the received values of a punctured frame
 * back to n values per step, with 0 where a bit was dropped, and can mark
 * those places as erased:
 * - zu_siso_decode (zu/siso.h) takes the depunctured channel LLRs as they
 *   are: an LLR of 0 says nothing about the bit;
 * - the Viterbi decoders take label metrics. zu_bpsk_awgn_label_metrics_erased
 *   below and zu_hard_label_metrics (zu/hard_decision.h) leave the erased
 *   positions out of every label's metric, so that a dropped bit adds
 *   nothing to any label. (A received BPSK value of 0 adds the same 1/(2
 *   sigma^2) to every label, which the Viterbi decoder ignores too; the
 *   marks make the metrics exact and serve hard bits, which have no
 *   neutral value.)
 *
 *   imat pattern = zu_puncture_pattern_133_171(3, 4);
 *   bvec coded = code->encode(code, bits);                  2T bits
 *   bvec sent = zu_puncture_bits(pattern, coded);            4T/3 bits
 *   ... vec received = BPSK of sent plus noise ...
 *   bvec erased = NULL;
 *   vec full = zu_depuncture_values(pattern, received, T, &erased);
 *   mat metrics = mat_new(code->nb_outputs, T);
 *   zu_bpsk_awgn_label_metrics_erased(full, erased, code->n, sigma, metrics);
 *   bvec decoded = zu_viterbi_decode(code, metrics);
 *
 * Refused with a warning, "<function>: <reason>", and NULL (NaN for the
 * rate; metrics left as they were): a pattern that is not a matrix of 0s
 * and 1s with at least one row, one column and one 1; a frame that is not
 * whole steps of n bits; kept values whose number is not that of T steps;
 * erasure marks of another length than the values.
 */
#ifndef ZU_PUNCTURE_H
#define ZU_PUNCTURE_H

#include "zu/types.h"
#include "zu/vec.h"
#include "zu/mat.h"

#ifdef __cplusplus
extern "C" {
#endif

/* New 2 x P pattern of the code [133 171] (k = 1, n = 2) at rate
 * numerator/denominator, the patterns of IEEE 802.11a, rows 133 then 171:
 *   1/2  [1; 1]             (nothing dropped)
 *   2/3  [1 1; 1 0]
 *   3/4  [1 1 0; 1 0 1]
 *   5/6  [1 1 0 1 0; 1 0 1 0 1]
 * Any other rate warns and gives NULL. */
imat zu_puncture_pattern_133_171(int numerator, int denominator);

/* k P / (number of ones): the rate of a code of k input bits per step
 * punctured by the pattern. */
double zu_puncture_rate(imat pattern, int k);

/* How many of the n T coded bits of a T-step frame the pattern keeps; -1,
 * with a warning, for a refused pattern or T < 0. */
idx_t zu_puncture_kept(imat pattern, idx_t steps);

/* New vector of the bits (or values: LLRs, BPSK amplitudes) the pattern
 * keeps of a frame of n values per step, n the pattern's height. */
bvec zu_puncture_bits(imat pattern, bvec coded);
vec zu_puncture_values(imat pattern, vec coded);

/* The inverse for a frame of `steps` steps: a new vector of n x steps
 * elements, the kept ones in their places and 0 where the pattern dropped
 * a bit. When erased is not NULL, *erased receives a new bvec of the same
 * length, 1 at the dropped places and 0 elsewhere (NULL when the call is
 * refused). */
bvec zu_depuncture_bits(imat pattern, bvec kept, idx_t steps, bvec *erased);
vec zu_depuncture_values(imat pattern, vec kept, idx_t steps, bvec *erased);

/* New bvec of n x steps erasure marks: 1 where the pattern drops a bit. */
bvec zu_puncture_erasures(imat pattern, idx_t steps);

/* zu_bpsk_awgn_label_metrics (zu/channel.h) without the erased positions:
 *   metrics[l][t] = -(sum over j not erased of (received[t*n + j] - x_j(l))^2) / (2 sigma^2)
 * erased holds one mark per received value (non-zero: erased), or is NULL
 * for none, which gives exactly the metrics of zu_bpsk_awgn_label_metrics.
 * A step whose values are all erased has metric 0 for every label. The
 * arguments are checked as there; erasure marks of the wrong length warn
 * too, and metrics is then left as it was. */
void zu_bpsk_awgn_label_metrics_erased(vec received, bvec erased, int n, double sigma, mat metrics);

#ifdef __cplusplus
}
#endif

#endif /* ZU_PUNCTURE_H */
