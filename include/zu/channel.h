/*
 * zu/channel.h — the channel of bit-error-rate simulations: BPSK over
 * additive white Gaussian noise, and the label metrics a trellis decoder
 * takes from what was received.
 *
 * A coded bit b is sent as the amplitude 1 - 2b (0 -> +1, 1 -> -1) and
 * received as that amplitude plus Gaussian noise of variance sigma^2. For a
 * code of rate R (data bits per coded bit), Eb/N0, the energy per data bit
 * over the noise density, sets sigma^2 = 1 / (2 R Eb/N0).
 *
 * A rate-k/n convolutional code (zu/convcode.h) sends the n bits of each
 * step's label most significant first: received value t*n + j carries bit
 * n-1-j of the label of step t, as its bit encoder writes them. The metric
 * of label l at step t is its log-likelihood up to a constant,
 *
 *   metrics[l][t] = -(sum over j of (received[t*n + j] - x_j(l))^2) / (2 sigma^2)
 *
 * with x_j(l) the amplitude of bit n-1-j of l, the j terms added in that
 * order. The matrix is what zu_viterbi_decode and logviterbi take as label
 * metrics:
 *
 *   bvec coded = code->encode(code, bits);
 *   vec received = vec_new(bvec_length(coded));
 *   double sigma = zu_awgn_sigma(ebn0_db, (double)code->k / code->n);
 *   for (idx_t i = 0; i < bvec_length(coded); i++)
 *     received[i] = (coded[i] ? -1.0 : 1.0) + sigma * zu_randn();
 *   mat metrics = mat_new(code->nb_outputs, bvec_length(coded) / code->n);
 *   zu_bpsk_awgn_label_metrics(received, code->n, sigma, metrics);
 *   bvec decoded = zu_viterbi_decode(code, metrics);
 */
#ifndef ZU_CHANNEL_H
#define ZU_CHANNEL_H

#include "zu/types.h"
#include "zu/vec.h"
#include "zu/mat.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The noise standard deviation for Eb/N0 in decibels and a code of rate
 * R in (0, 1]: sqrt(1 / (2 R 10^(ebn0_db / 10))). A rate outside (0, 1]
 * gives NaN. */
double zu_awgn_sigma(double ebn0_db, double rate);

/* Fills metrics (2^n rows, one column per step) with the label metrics of
 * the BPSK values received, n of them per step, for noise sigma > 0. The
 * received vector must hold n x width(metrics) values and metrics must have
 * 2^n rows, 1 <= n <= 30; otherwise the call warns
 *   "zu_bpsk_awgn_label_metrics: <what is wrong>"
 * and leaves metrics as it was. */
void zu_bpsk_awgn_label_metrics(vec received, int n, double sigma, mat metrics);

#ifdef __cplusplus
}
#endif

#endif /* ZU_CHANNEL_H */
