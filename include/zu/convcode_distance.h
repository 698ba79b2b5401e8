/*
 * zu/convcode_distance.h — the distance properties of a convolutional code:
 * whether it is catastrophic, its free distance, its distance spectrum and
 * the union bound on its bit-error rate.
 *
 * Everything here is a search on the code's own trellis tables
 * (zu/convcode.h): a branch leaves state s on input symbol u with the label
 * output[u][s] and goes where the encoder goes (next_state, or the
 * registers where two inputs of s share a label). Its output weight is the
 * number of 1 bits of its label, its input weight that of u. So every code
 * the library builds is covered: k x n, feedforward or recursive.
 *
 * Error events. An error event is a path that leaves the all-zero path at
 * its first step (a non-zero input from state 0) and first comes back to
 * state 0 at its last step; a branch from state 0 back to state 0 on a
 * non-zero input is an event of one step.
 * Events may be arbitrarily long: they are the paths a decoder of a
 * terminated trellis of unlimited length can mistake for the all-zero path.
 * Its output weight d is the sum of its branches' output weights, its bit
 * weight the sum of their input weights (the number of wrong data bits when
 * the decoder takes it).
 *
 * Catastrophic codes. A code is catastrophic when some input of infinite
 * weight gives an output of finite weight, so that finitely many channel
 * errors can make the decoder emit infinitely many wrong bits. On the
 * trellis: a cycle of branches of output weight 0, other than the branch
 * of input 0 from state 0 to itself, on which some branch has a non-zero
 * input (repeating the cycle is such an input; and such an input must end
 * up turning in such a cycle). Through states other than 0, or back to 0
 * on a non-zero input. For a feedforward code every zero-weight cycle but
 * state 0's own loop has a non-zero input, and for a rate-1/n one the
 * criterion is that of the generators having a common factor other than a
 * power of D: (6, 5) in octal, with the common factor 1 + D, is the
 * smallest example. Catastrophic codes have error events of unbounded
 * length below a fixed weight, hence no finite spectrum, and their free
 * distance says nothing of their bit errors: the functions below refuse
 * them.
 *
 * A recursive encoder may also have cycles of zero-weight branches whose
 * inputs are all 0: states its outputs do not tell apart, as with two
 * input lines under the same feedback whose contributions to a single
 * parity output cancel (rate-2/3 systematic recursive codes, whose two
 * lines share the feedback, are of this kind). Such a code is not catastrophic and has a free distance, but
 * an event can turn in the cycle for free, so its counts are infinite and
 * the spectrum is refused.
 *
 * The counts are those of the encoder's own trellis, the trellis a Viterbi
 * decoder of the code searches: an encoder with memory it does not need
 * (generators with the common factor D, whose oldest register bit no
 * generator taps) has its own, longer, events and counts.
 */
#ifndef ZU_CONVCODE_DISTANCE_H
#define ZU_CONVCODE_DISTANCE_H

#include "zu/convcode.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the code is catastrophic (above: a cycle of zero-weight branches
 * that has a non-zero input), 0 when it is not. Time and memory grow as
 * 2^M x 2^k (the strongly connected components of the zero-weight
 * branches). A NULL code, or working memory that cannot be had, gives -1
 * with a warning:
 *   "zu_convolutional_code_is_catastrophic: <reason>" */
int zu_convolutional_code_is_catastrophic(zu_convolutional_code_t *code);

/* The free distance d_free: the least output weight of an error event (a
 * shortest-path search by output weight from state 0 back to state 0, in
 * time and memory of the order of 2^M x 2^k). -1 with a warning for a
 * catastrophic code (its free distance says nothing of its errors), a NULL
 * code, or working memory that cannot be had:
 *   "zu_convolutional_code_free_distance: <reason>" */
int zu_convolutional_code_free_distance(zu_convolutional_code_t *code);

/* The first `terms` terms of the distance spectrum, from d_free on: a new
 * 3 x terms matrix whose column j describes the output weight
 * d = d_free + j:
 *   row 0: d;
 *   row 1: a_d, the number of error events of output weight d;
 *   row 2: c_d, the total bit weight of those events: the weight of the
 *          union bound P_b <= (1/k) sum over d of c_d P_2(d).
 * Weights at which no event lies have a_d = c_d = 0 (the odd weights of
 * many rate-1/2 codes). The counts are exact integers while they stay
 * below 2^53 and rounded to the nearest double above.
 *
 * The search is a dynamic programme over (state, output weight so far),
 * weights above d_free + terms - 1 dropped; it visits every branch once
 * per weight from 0 to d_free + terms - 1, so it takes
 *   (d_free + terms) x 2^M x 2^k
 * branch visits and about 2 x (n + 1) x 2^M doubles of working memory.
 * Budget: at most 2^30 branch visits (a few seconds at most: a visit
 * takes a few nanoseconds), which leaves, for a rate-1/2 code of memory 6,
 * some eight million terms, and for memory 16 some eight thousand. Counts past the range of a double
 * are infinity.
 *
 * NULL with a warning for a catastrophic code, an encoder with a cycle of
 * zero-weight branches of zero input (above: infinite counts), terms < 1,
 * a search past the budget (refused before any of it is done), a NULL
 * code, or memory that cannot be had:
 *   "zu_convolutional_code_distance_spectrum: <reason>" */
mat zu_convolutional_code_distance_spectrum(zu_convolutional_code_t *code, int terms);

/* The union bound on the bit-error rate of soft-decision maximum-likelihood
 * decoding, BPSK over additive white Gaussian noise (zu/channel.h) at Eb/N0
 * = ebn0_db decibels, from a spectrum of the code as the function above
 * gives it:
 *   P_b <= (1/k) sum over the columns j of c_j Q(sqrt(2 d_j R Eb/N0))
 * with d_j, c_j rows 0 and 2 of column j, R = k/n the code's rate and Q the
 * Gaussian tail probability. Truncated to the columns given, the sum is the
 * leading part of the bound: below the whole bound, and close to it (and
 * to the simulated rate) from a few dB on, where the first terms dominate;
 * at low Eb/N0 the bound is loose and may pass 1/2. A NULL code or a
 * spectrum that is not a matrix of 3 rows gives NaN with a warning:
 *   "zu_convolutional_code_union_bound: <reason>" */
double zu_convolutional_code_union_bound(zu_convolutional_code_t *code, mat spectrum, double ebn0_db);

#ifdef __cplusplus
}
#endif

#endif /* ZU_CONVCODE_DISTANCE_H */
