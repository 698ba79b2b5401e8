/*
 * The channel of the bit-error-rate example: random bits, BPSK over additive
 * white Gaussian noise drawn with libzu's generator, and the log-likelihood
 * of every label of a rate-1/n code at every step.
 *
 * A bit b is sent as the amplitude 1 - 2b (0 -> +1, 1 -> -1) and received
 * as that amplitude plus Gaussian noise of variance sigma^2. For a code of
 * rate R, Eb/N0 (energy per information bit over noise density) sets
 * sigma^2 = 1 / (2 R Eb/N0).
 */
#ifndef ZU_EXAMPLE_BER_CHANNEL_H
#define ZU_EXAMPLE_BER_CHANNEL_H

#include <math.h>
#include <stdlib.h>

#include <zu/zu.h>

/* The 64-state rate-1/2 code (133, 171 octal); NULL if it cannot be made. */
static inline zu_convolutional_code_t *ber_code_133_171(void) {
  imat g = imat_new(1, 2);
  g[0][0] = zu_cc_generators_conv_code_6[0];
  g[0][1] = zu_cc_generators_conv_code_6[1];
  zu_convolutional_code_t *code = zu_convolutional_code_t_instanciate(
      (zu_convolutional_code_t *)malloc(sizeof(zu_convolutional_code_t)), 0, g, 0);
  imat_delete(g);
  return code;
}

/* Noise standard deviation for Eb/N0 in decibels and a code of rate R. */
static inline double ber_sigma(double ebn0_db, double rate) {
  return sqrt(1.0 / (2.0 * rate * pow(10.0, ebn0_db / 10.0)));
}

/* Fills bits[0 .. count-1] with fair random bits from the generator. */
static inline void ber_random_bits(bvec bits, idx_t count) {
  for (idx_t i = 0; i < count; i++) bits[i] = (byte)(mt19937_rand_int32() >> 31);
}

/* received[i] = (1 - 2 coded[i]) + sigma * N(0, 1), i < length(coded). */
static inline void ber_bpsk_awgn(bvec coded, double sigma, double *received) {
  idx_t count = bvec_length(coded);
  for (idx_t i = 0; i < count; i++) received[i] = (coded[i] ? -1.0 : 1.0) + sigma * zu_randn();
}

/* metrics[l][t] = log-likelihood of label l at step t (up to a constant):
 * minus the squared distance between the n values received at step t and
 * the label's amplitudes, over 2 sigma^2. The encoder sends a label's bits
 * most significant first, so value t*n + j carries bit n-1-j of the label. */
static inline void ber_label_metrics(const double *received, int n, double sigma, mat metrics) {
  idx_t labels = mat_height(metrics), steps = mat_width(metrics);
  double scale = 1.0 / (2.0 * sigma * sigma);
  for (idx_t t = 0; t < steps; t++)
    for (idx_t l = 0; l < labels; l++) {
      double d = 0.0;
      for (int j = 0; j < n; j++) {
        double x = ((l >> (n - 1 - j)) & 1) ? -1.0 : 1.0;
        double e = received[t * n + j] - x;
        d += e * e;
      }
      metrics[l][t] = -d * scale;
    }
}

#endif /* ZU_EXAMPLE_BER_CHANNEL_H */
