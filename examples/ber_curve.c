/*
 * ber_curve — one frame of the 64-state rate-1/2 convolutional code (133,
 * 171 octal) through the C API at Eb/N0 = 1 .. 6 dB: random bits and a zero
 * tail, the encoder, BPSK over Gaussian noise, the label log-likelihoods,
 * soft-decision Viterbi decoding, the bit errors.
 *
 *   ber_curve [seed]
 *
 * One frame is a glimpse, not a measurement: the program bersim (see
 * docs/coding.md) sends frames until each point has enough errors, on every
 * core and every MPI rank, resumes from a checkpoint, and plots the curve.
 */
#include <stdio.h>
#include <stdlib.h>

#include "ber_channel.h"

int main(int argc, char **argv) {
  const idx_t frame = 100000;
  zu_convolutional_code_t *code = ber_code_133_171();
  if (!code) return 1;
  const idx_t steps = frame + code->memory; /* the data, then a zero tail */
  bvec bits = bvec_new_zeros(steps);
  vec received = vec_new(steps * code->n);
  mat metrics = mat_new(code->nb_outputs, steps);
  zu_seed(argc > 1 ? atoi(argv[1]) : 1);

  printf("Eb/N0 (dB)  bit errors in %d bits\n", (int)frame);
  for (int db = 1; db <= 6; db++) {
    const double sigma = zu_awgn_sigma(db, (double)code->k / code->n);
    ber_random_bits(bits, frame); /* the tail stays 0 */
    bvec coded = code->encode(code, bits);
    ber_bpsk_awgn(coded, sigma, received);
    zu_bpsk_awgn_label_metrics(received, code->n, sigma, metrics);
    bvec decoded = zu_viterbi_decode(code, metrics);
    long errors = 0;
    for (idx_t i = 0; i < frame; i++) errors += decoded[i] != bits[i];
    printf("%10d  %10ld\n", db, errors);
    bvec_delete(coded);
    bvec_delete(decoded);
  }

  mat_delete(metrics);
  vec_delete(received);
  bvec_delete(bits);
  zu_convolutional_code_delete(code);
  return 0;
}
