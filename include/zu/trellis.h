/*
 * zu/trellis.h — decoders over a trellis given as tables.
 *
 * A trellis has L branch labels and S states and is run over T steps:
 *
 *   trellis  imat L x S  trellis[l][s]: the state reached from state s by the
 *                        branch labelled l, or NULL_INDEX when s has none
 *   weights  mat  L x S  a-priori weight of branch (l, s)
 *   metrics  mat  L x T  metrics[l][t]: likelihood of label l at step t
 *   initial  vec  S      weight of each state before the first step
 *   final    vec  S      weight of each state after the last step
 *
 * L is the trellis' height, S its width, T the metrics' width. A branch is
 * identified by its label and its starting state. `logviterbi` takes log
 * weights and log-likelihoods; the other decoders take plain ones.
 *
 * The side forms take, instead of final weights, side information about the
 * states: `positions` (steps 1 .. T, increasing) and `side`, one row of S
 * state weights per position; row j weighs the states reached at step
 * positions[j]. Rows are applied in order and the scan stops at the first
 * position that does not fit the current step, so an out-of-order or
 * out-of-range position holds back every row after it (viterbi_side takes a
 * row while its position is at most the current step, so rows at position 0
 * count at step 1).
 *
 * Every decoder only reads its arguments and returns a new result that the
 * caller owns. Time is proportional to T x L x S.
 *
 * Viterbi: the result is the label sequence of the most likely path, one
 * label per step. The candidates into a state are compared with a strict
 * "greater than", in the order of their starting state and then their label,
 * so a tie keeps the branch from the lower state, then the lower label; among
 * equally good final states the lowest wins. A state that no path reaches
 * keeps a metric of -infinity (never a survivor). The path metric of
 * `logviterbi` is the running sum delta[s] + (weights[l][s] + metrics[l][t]);
 * `viterbi` runs the same recursion on natural logarithms: it starts from
 * log(initial), adds log(weights[l][s] * metrics[l][t]) and compares
 * delta[s] + log(final[s]) at the end (zero weights give -infinity).
 *
 * When no final state has a metric above -infinity (every path impossible),
 * there is no most likely path: the Viterbi decoders then return T labels,
 * all NULL_INDEX. T = 0 gives an empty vector.
 *
 * BCJR: the result is an L x T matrix whose element [l][t] is the
 * a-posteriori probability of label l at step t, each column summing to 1.
 * The forward and backward state probabilities are normalised to sum 1 at
 * every step (a step whose sum is 0 is left as it is); a column whose labels
 * all have probability 0 (no path has a non-zero weight) becomes NaN. T = 0
 * gives an L x 0 matrix.
 *
 * Arguments that would make a decoder read or write outside its tables are
 * refused with a warning (zu/diagnostics.h), and the decoder returns the
 * result of an impossible trellis (T labels NULL_INDEX; an L x T matrix of
 * NaN). The checks, in this order, and their messages (after
 * "<decoder>: "):
 *   a metric row for every label  "the metric matrix has <h> rows for <L> labels"
 *   metric rows of T elements      "metric row <l> has <n> elements for <T> steps"
 *   trellis rows of S elements     "trellis row <l> has <n> elements for <S> states"
 *   trellis entries                "trellis[<l>][<s>] = <x> is not a state of 0 .. <S-1>"
 *   a weight row for every label   "the weight matrix has <h> rows for <L> labels"
 *   weight rows of S elements      "weight row <l> has <n> elements for <S> states"
 *   initial weights of S elements  "the initial weights have <n> elements for <S> states"
 *   final weights of S elements    "the final weights have <n> elements for <S> states"
 *   (side forms) a row per position "<h> side rows for <P> positions"
 *   (side forms) rows of S elements "side row <j> has <n> elements for <S> states"
 * Longer rows and vectors are fine: the decoders read their first elements.
 *
 * Speed: the decoders choose their kernels once per call from the shape of
 * the trellis and the processor (SSE2, AVX2 or AVX-512 where it has them;
 * the environment variable ZU_SIMD = scalar, sse2, avx2 or avx512 caps the
 * choice). Every kernel gives the same results, bit for bit, ties and NaN
 * included; docs/coding.md lists which runs where.
 *
 * When memory runs out a decoder returns NULL, having released what it had
 * obtained.
 */
#ifndef ZU_TRELLIS_H
#define ZU_TRELLIS_H

#include "zu/mat_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Most likely label sequence, probability domain. */
ivec viterbi(mat metrics, imat trellis, mat weights, vec initial, vec final);

/* Most likely label sequence, everything in the log domain. */
ivec logviterbi(mat metrics, imat trellis, mat weights, vec initial, vec final);

/* `viterbi` without final weights, with side information: once the metrics
 * of step t are complete, every row j not yet used with positions[j] <= t
 * adds log(side[j][s]) to the metric of each state s. The best final state is
 * the lowest state with the largest metric. */
ivec viterbi_side(mat metrics, imat trellis, mat weights, vec initial, ivec positions, mat side);

/* A-posteriori label probabilities, L x T.
 *
 * A trap: bcjr works on probabilities, while a convolutional code's tables
 * (zu/convcode.h) are in the log domain, made for logviterbi: start_metrics
 * holds 0 and -infinity, end_metrics and branch_weights zeros, and the label
 * metrics of zu_bpsk_awgn_label_metrics (zu/channel.h) are log-likelihoods.
 * Passed as they are, they give columns of NaN, without a warning. Take the
 * exponential of copies first; each step's metrics are shifted by their
 * largest one so that no column underflows to all zeros (a common factor of
 * one step's labels does not change the probabilities):
 *
 *   vec initial = vec_clone(code->start_metrics);  vec_exp(initial);
 *   vec final = vec_clone(code->end_metrics);      vec_exp(final);
 *   mat weights = mat_clone(code->branch_weights); mat_elem_exp(weights);
 *   mat likelihoods = mat_clone(metrics);
 *   for (idx_t t = 0; t < mat_width(metrics); t++) {
 *     double top = -INFINITY;
 *     for (idx_t l = 0; l < mat_height(metrics); l++) top = fmax(top, metrics[l][t]);
 *     for (idx_t l = 0; l < mat_height(metrics); l++) likelihoods[l][t] = exp(metrics[l][t] - top);
 *   }
 *   mat app = bcjr(likelihoods, code->next_state, weights, initial, final);
 */
mat bcjr(mat metrics, imat trellis, mat weights, vec initial, vec final);

/* `bcjr` with side information in place of final weights: the backward pass
 * starts from 1/S in every state; row j multiplies the forward and the
 * backward probabilities of step positions[j] (before they are normalised),
 * so each row counts once in every a-posteriori probability. */
mat bcjr_side(mat metrics, imat trellis, mat weights, vec initial, ivec positions, mat side);

#ifdef __cplusplus
}
#endif

#endif /* ZU_TRELLIS_H */
