/*
 * The sending side shared by the bit-error-rate example and the decoder
 * benchmarks: the 64-state code, random bits, and BPSK over additive white
 * Gaussian noise drawn with libzu's process-wide generator. The noise level
 * and the label metrics are the library's own (zu/channel.h).
 */
#ifndef ZU_EXAMPLE_BER_CHANNEL_H
#define ZU_EXAMPLE_BER_CHANNEL_H

#include <zu/zu.h>

/* The 64-state rate-1/2 code (133, 171 octal); NULL if it cannot be made. */
static inline zu_convolutional_code_t *ber_code_133_171(void) {
  imat g = imat_new(1, 2);
  g[0][0] = zu_cc_generators_conv_code_6[0];
  g[0][1] = zu_cc_generators_conv_code_6[1];
  zu_convolutional_code_t *code = zu_convolutional_code_new(g, 0);
  imat_delete(g);
  return code;
}

/* Fills bits[0 .. count-1] with fair random bits from the generator. */
static inline void ber_random_bits(bvec bits, idx_t count) {
  for (idx_t i = 0; i < count; i++) bits[i] = (byte)(mt19937_rand_int32() >> 31);
}

/* received[i] = (1 - 2 coded[i]) + sigma * N(0, 1), i < length(coded). */
static inline void ber_bpsk_awgn(bvec coded, double sigma, vec received) {
  idx_t count = bvec_length(coded);
  for (idx_t i = 0; i < count; i++) received[i] = (coded[i] ? -1.0 : 1.0) + sigma * zu_randn();
}

#endif /* ZU_EXAMPLE_BER_CHANNEL_H */
