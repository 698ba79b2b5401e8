/* A K = 7 convolutional code from encoding to decoding: the 64-state code
 * (133, 171 octal) of rate 1/2, BPSK over Gaussian noise at Eb/N0 = 3 dB,
 * the label metrics of what was received, then the Viterbi decoder for the
 * bits and BCJR for the a-posteriori probabilities of the labels. */
#include <math.h>
#include <stdio.h>
#include <zu/zu.h>

int main(void) {
  imat g = imat_new(1, 2);
  g[0][0] = zu_cc_generators_conv_code_6[0];
  g[0][1] = zu_cc_generators_conv_code_6[1];
  zu_convolutional_code_t *code = zu_convolutional_code_new(g, 0);
  imat_delete(g); /* the code keeps its own copy */
  if (!code) return 1;

  mt19937_srand(7);
  const idx_t steps = 2000;
  bvec bits = bvec_new(steps);
  for (idx_t t = 0; t < steps; t++) bits[t] = zu_rand() < 0.5;
  bvec coded = code->encode(code, bits); /* n = 2 bits per step */

  /* BPSK: bit b is sent as 1 - 2b; the noise level follows from Eb/N0 and
   * the rate k/n. */
  double sigma = zu_awgn_sigma(3.0, (double)code->k / code->n);
  vec received = vec_new(bvec_length(coded));
  for (idx_t i = 0; i < bvec_length(coded); i++) received[i] = (coded[i] ? -1.0 : 1.0) + sigma * zu_randn();
  mat metrics = mat_new(code->nb_outputs, steps); /* log-likelihood of each label per step */
  zu_bpsk_awgn_label_metrics(received, code->n, sigma, metrics);

  bvec decoded = zu_viterbi_decode(code, metrics);
  int errors = 0;
  for (idx_t t = 0; t < steps; t++) errors += decoded[t] != bits[t];
  printf("Viterbi: %d bit errors in %d bits (sigma %.3f)\n", errors, (int)steps, sigma);

  /* BCJR works on probabilities, the code's tables and the metrics are
   * logarithms: exponentiate copies (each step shifted by its largest
   * metric, so that no column underflows to zeros). */
  vec initial = vec_clone(code->start_metrics);
  vec_exp(initial);
  vec final = vec_clone(code->end_metrics);
  vec_exp(final);
  mat weights = mat_clone(code->branch_weights);
  mat_elem_exp(weights);
  mat likelihoods = mat_clone(metrics);
  for (idx_t t = 0; t < steps; t++) {
    double top = -INFINITY;
    for (idx_t l = 0; l < code->nb_outputs; l++) top = fmax(top, metrics[l][t]);
    for (idx_t l = 0; l < code->nb_outputs; l++) likelihoods[l][t] = exp(metrics[l][t] - top);
  }
  mat app = bcjr(likelihoods, code->next_state, weights, initial, final);

  /* The most probable label of each step against the label sent. */
  ivec symbols = ivec_new(steps);
  for (idx_t t = 0; t < steps; t++) symbols[t] = bits[t];
  ivec sent = code->encode_symbolic(code, symbols);
  int label_errors = 0, broken = 0;
  for (idx_t t = 0; t < steps; t++) {
    idx_t best = 0;
    double sum = 0;
    for (idx_t l = 0; l < code->nb_outputs; l++) {
      sum += app[l][t];
      if (app[l][t] > app[best][t]) best = l;
    }
    label_errors += best != sent[t];
    broken += !(fabs(sum - 1) < 1e-9); /* NaN counts as broken */
  }
  printf("BCJR: %d label errors in %d steps, %d columns not summing to 1\n", label_errors, (int)steps, broken);

  ivec_delete(sent);
  ivec_delete(symbols);
  mat_delete(app);
  mat_delete(likelihoods);
  mat_delete(weights);
  vec_delete(final);
  vec_delete(initial);
  bvec_delete(decoded);
  mat_delete(metrics);
  vec_delete(received);
  bvec_delete(coded);
  bvec_delete(bits);
  zu_convolutional_code_delete(code);
  return errors > steps / 100 || label_errors > steps / 20 || broken > 0;
}
