/*
 * ber_curve — bit error rate of the 64-state rate-1/2 convolutional code
 * (generators 133, 171 octal) with soft-decision Viterbi decoding, BPSK over
 * an additive white Gaussian noise channel, Eb/N0 from 1 to 6 dB.
 *
 *   ber_curve [--bits N] [--errors E] [--frame F] [--seed S] [--csv FILE]
 *
 * Each point sends frames of F random bits (10000 by default) followed by 6
 * zero bits that bring the encoder back to state 0 (so the last data bits
 * are as well protected as the others; Eb counts the data bits only), until
 * it has counted E bit errors (200) or sent N bits (10^7). Errors are
 * counted on the data bits. The noise comes from libzu's generator, seeded
 * with S (1): the same seed gives the same curve. --csv also writes
 * "ebn0_db,bits,errors,ber" lines to FILE.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ber_channel.h"

typedef struct {
  long long max_bits;
  long long min_errors;
  idx_t frame;
  int seed;
  const char *csv;
} options_t;

static int parse_options(int argc, char **argv, options_t *o) {
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i], *value = i + 1 < argc ? argv[i + 1] : NULL;
    if (!value) return 0;
    if (!strcmp(arg, "--bits")) o->max_bits = atoll(value);
    else if (!strcmp(arg, "--errors")) o->min_errors = atoll(value);
    else if (!strcmp(arg, "--frame")) o->frame = (idx_t)atol(value);
    else if (!strcmp(arg, "--seed")) o->seed = atoi(value);
    else if (!strcmp(arg, "--csv")) o->csv = value;
    else return 0;
    i++;
  }
  return o->max_bits > 0 && o->min_errors > 0 && o->frame > 0 && o->frame <= 100000000;
}

int main(int argc, char **argv) {
  options_t o = {10000000LL, 200, 10000, 1, NULL};
  if (!parse_options(argc, argv, &o)) {
    fprintf(stderr, "usage: %s [--bits N] [--errors E] [--frame F] [--seed S] [--csv FILE]\n", argv[0]);
    return 2;
  }
  FILE *csv = NULL;
  if (o.csv && !(csv = fopen(o.csv, "w"))) {
    fprintf(stderr, "%s: cannot write %s\n", argv[0], o.csv);
    return 1;
  }

  zu_convolutional_code_t *code = ber_code_133_171();
  if (!code) return 1;

  const idx_t steps = o.frame + code->memory; /* data, then the zero tail */
  bvec bits = bvec_new_zeros(steps);
  mat metrics = mat_new(code->nb_outputs, steps);
  double *received = (double *)malloc(sizeof(double) * (size_t)steps * (size_t)code->n);
  zu_seed(o.seed);

  printf("Eb/N0 (dB)        bits    errors      BER\n");
  if (csv) fprintf(csv, "ebn0_db,bits,errors,ber\n");
  for (int db = 1; db <= 6; db++) {
    const double sigma = ber_sigma(db, 1.0 / code->n);
    long long sent = 0, errors = 0;
    while (sent < o.max_bits && errors < o.min_errors) {
      ber_random_bits(bits, o.frame); /* the tail stays 0 */
      bvec coded = code->encode(code, bits);
      ber_bpsk_awgn(coded, sigma, received);
      ber_label_metrics(received, code->n, sigma, metrics);
      bvec decoded = zu_viterbi_decode(code, metrics);
      for (idx_t i = 0; i < o.frame; i++) errors += decoded[i] != bits[i];
      sent += o.frame;
      bvec_delete(coded);
      bvec_delete(decoded);
    }
    const double ber = (double)errors / (double)sent;
    printf("%10d %11lld %9lld   %.3e\n", db, sent, errors, ber);
    if (csv) fprintf(csv, "%d,%lld,%lld,%.6e\n", db, sent, errors, ber);
  }

  free(received);
  mat_delete(metrics);
  bvec_delete(bits);
  code->super.destructor(&code->super);
  if (csv && fclose(csv) != 0) {
    fprintf(stderr, "%s: cannot write %s\n", argv[0], o.csv);
    return 1;
  }
  return 0;
}
