/* The entropy rate of a Markov source, computed from its transition matrix
 * and estimated from a sequence drawn from it. */
#include <stdio.h>
#include <zu/zu.h>

int main(void) {
  /* Column j holds the probabilities of the next symbol after symbol j: a
   * source that mostly repeats 0 and leaves 1 half of the time. */
  mat P = mat_new_string("[[0.9 0.5] [0.1 0.5]]");
  if (!is_valid_markov_matrix(P, 1e-9)) return 1;
  vec stationary = markov_marg_pdf(P);
  double rate = entropy_markov(P);
  zu_printf("stationary distribution $.4f\n", stationary);
  printf("entropy rate %.4f bits per symbol (%.4f without memory)\n", rate, entropy(stationary));

  /* Draw 100000 symbols from the chain, count the transitions, and make each
   * column of counts a distribution again. */
  mt19937_srand(2024);
  ivec sequence = ivec_new(100000);
  int state = 0;
  for (idx_t t = 0; t < ivec_length(sequence); t++) {
    state = zu_rand() < P[0][state] ? 0 : 1;
    sequence[t] = state;
  }
  imat counts = histogram_cond(2, sequence);
  mat estimate = mat_new(2, 2);
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 2; i++) estimate[i][j] = (double)counts[i][j] / (counts[0][j] + counts[1][j]);
  double estimated = entropy_markov(estimate);
  zu_printf("estimated transitions\n#.4f\n", estimate);
  printf("estimated entropy rate %.4f bits per symbol\n", estimated);

  int far = estimated < rate - 0.02 || estimated > rate + 0.02;
  mat_delete(estimate);
  imat_delete(counts);
  ivec_delete(sequence);
  vec_delete(stationary);
  mat_delete(P);
  return far;
}
