/*
 * zu/sourcestats.h — entropy, source moments, histograms and Markov sources.
 *
 * A probability vector is a vec with one probability per symbol; nothing
 * forces it to sum to 1 unless is_valid_pdf is asked. A symbol sequence is an
 * ivec of symbols numbered from 0; a histogram over n symbols has n bins,
 * bin s counting symbol s.
 *
 * A Markov transition matrix is a square mat whose element in row j and
 * column i is the probability of moving from state i to state j: every
 * column is a conditional distribution and sums to 1. The conditional
 * histogram uses the same orientation (row = current symbol, column =
 * previous symbol).
 *
 * All entropies are in bits. Sums run in index order, so every result is
 * fixed to the last bit. Results returned as vectors and matrices are new;
 * the caller releases them.
 */
#ifndef ZU_SOURCESTATS_H
#define ZU_SOURCESTATS_H

#include "zu/mat_storage.h"
#include "zu/vec_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------
 * Memoryless sources
 * ------------------------------------------------------------------------ */

/* Entropy in bits: starting from 0, every element p > 0 in index order
 * subtracts p·ln p; the total is divided by ln 2 at the end. Elements equal
 * to 0, negative or NaN contribute nothing; an empty vector gives 0. */
double entropy(vec pdf);

/* Entropy in bits of a binary source with probabilities p and 1 - p:
 * -p·log2 p - (1 - p)·log2(1 - p), each log2 being ln times
 * 1.4426950408889634. 0 when p <= 0 or p >= 1; NaN for a NaN p. */
double entropy_bin(double p);

/* vec_inner_product(b, a): the sum over the length of b of a[i]·b[i]. With
 * one vector holding probabilities and the other the symbol values it is the
 * mean of the source. a must be at least as long as b. */
double source_expectation(vec a, vec b);

/* Sum over the length of `values` of pdf[i]·(values[i] - m)², with
 * m = source_expectation(values, pdf). */
double source_variance(vec pdf, vec values);

/* ------------------------------------------------------------------------
 * Histograms
 *
 * Symbols outside 0 .. n-1, negative ones included, are skipped: they are
 * never counted and never touch memory outside the result. A call that
 * skipped any says so once, with a warning that counts them ("histogram: 2
 * of 8 symbols are outside the 4 bins and were skipped"; for histogram_cond,
 * the transitions skipped). Signed data such as wavelet coefficients is
 * shifted by its minimum first (ivec_min, then ivec_incr by its opposite), so
 * that the entropy of its histogram counts every value. A negative n
 * counts as 0 (an empty result). A result that cannot be made (histogram of
 * INT_MAX bins where memory runs out) is NULL, after the allocator's warning
 * "out of memory: ..." (zu/vec_storage.h).
 * ------------------------------------------------------------------------ */

/* New ivec of n counts: bin s counts the symbols s of v. */
ivec histogram(int n, ivec v);

/* New vec of n relative frequencies: 1/length(v), computed once with the
 * length of the whole sequence, is added to the bin of every symbol in range.
 * The result sums to 1 only when every symbol lies below n and none is
 * negative. */
vec histogram_normalized(int n, ivec v);

/* New n x n imat of transition counts: for every position k from 1 to
 * length(v) - 1, the element in row v[k] and column v[k-1] is incremented.
 * A pair with either symbol outside 0 .. n-1 is skipped. */
imat histogram_cond(int n, ivec v);

/* ------------------------------------------------------------------------
 * Markov sources
 * ------------------------------------------------------------------------ */

/* Stationary distribution of the chain: P is squared seven times in
 * succession (mat_new_mul), which gives P to the power 128; the row sums of
 * that power (mat_rows_sum) are normalised with vec_normalize(v, 1). For a
 * column-stochastic matrix whose powers converge, every column of the limit
 * is the stationary distribution, so row j sums to a multiple of its j-th
 * probability.
 *
 * A slowly mixing chain has not converged by P^128 (the chain that leaves
 * state 0 with probability 1e-4 and state 1 with 2e-4 is still at (0.506,
 * 0.494) there, not (2/3, 1/3)). So the power is squared on, each column
 * divided by its sum after each further squaring to hold off rounding,
 * until every row of the power varies by at most 1e-12 across its columns;
 * the stationary distribution, a mix of those columns, then lies within
 * 1e-12 of the result (in practice a few ulps). A chain that has settled by
 * P^128 is not squared further and its result is that power's, bit for
 * bit. The squaring stops at P^(2^64) at the latest; a chain that leaves a
 * state with probability 2^-53 per step settles by P^(2^57).
 *
 * Warnings; the result is still a vector, so that callers indexing it and
 * entropy_markov, which weighs with it, go on, and vec_null keeps meaning
 * a matrix that is not square:
 * - A matrix that is not column-stochastic (a negative element, or a column
 *   whose sum s has |1 - s| >= 1e-9; a NaN fails) prints
 *   "The matrix is not column-stochastic (a negative element, or a column
 *   sum off 1 by 1e-9 or more), return the normalised row sums of its power
 *   128" and gives exactly that: it has no stationary distribution to
 *   square towards. Rounding of probabilities written with ten decimals or
 *   made by dividing counts by their sum stays well inside 1e-9.
 * - A chain whose powers do not come to equal columns prints "The powers of
 *   the matrix do not converge (a periodic chain, or several closed
 *   classes), return the normalised row sums of its power 2^K" and gives
 *   those of its last power, P^(2^K). That is either a power equal to its
 *   own square, often P^256 (a chain whose period is a power of 2, whose
 *   powers P^(2^k) come to a limit all the same; a chain with several
 *   closed classes, which has many stationary distributions), or P^(2^64)
 *   (a chain of any other period, whose powers P^(2^k) cycle through all 57
 *   further squarings). With several closed classes the vector is one of
 *   the stationary distributions (the mix of the limits from every starting
 *   state); for a periodic chain it is stationary only when the chain is
 *   doubly stochastic, as a cycle is (it is then uniform). For a periodic
 *   chain, ask for the distribution of (P + I)/2 instead: it has the same
 *   stationary distribution, and its powers converge.
 *
 * A non-square matrix prints the warning
 * "Numbers of columns and rows don't match, return void vector" and gives
 * vec_null. NULL, after the allocator's warning, when memory runs out. */
vec markov_marg_pdf(mat P);

/* Entropy rate in bits: with d = markov_marg_pdf(P), minus the sum over
 * columns i (outer loop) and rows j (inner loop) of d[i]·x·ln x for every
 * element x = P[j][i] > 0, divided by ln 2. The warnings of markov_marg_pdf
 * are printed under this function's name, and the rate is weighed with the
 * vector it returns then.
 * Choice: a non-square matrix prints the warning
 * "Numbers of columns and rows don't match, return NaN" once and gives NaN
 * (it has no stationary distribution to weigh the rows with). */
double entropy_markov(mat P);

/* ------------------------------------------------------------------------
 * Plausibility checks (strict tolerances)
 * ------------------------------------------------------------------------ */

/* 1 when |1 - vec_sum(v)| < eps, else 0. The signs of the elements are not
 * looked at; a NaN sum is never valid. */
int is_valid_pdf(vec v, double eps);

/* 1 when every column's sum s (mat_col_sum, columns in order) satisfies
 * |1 - s| < eps, else 0: the first failing column decides. A matrix of width
 * 0 is valid. The shape is not checked: a non-square matrix whose columns
 * sum to 1 is valid here, though markov_marg_pdf refuses it. */
int is_valid_markov_matrix(mat P, double eps);

#ifdef __cplusplus
}
#endif

#endif /* ZU_SOURCESTATS_H */
