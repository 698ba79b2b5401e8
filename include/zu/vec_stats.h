/*
 * zu/vec_stats.h — vector sums, means, variances, norms, divergence, extremes,
 * selection and medians.
 *
 * Every reduction visits the elements in increasing index order, so its
 * floating-point result is fixed to the last bit. Integer sums wrap around as
 * 32-bit two's complement and say so through zu_warning (zu/diagnostics.h)
 * without stopping. Divisions by a zero length are not guarded: the mean of an
 * empty vector, the variance of a vector of length 0 or 1 and the covariance
 * of empty vectors come out of the floating-point arithmetic (NaN or
 * infinity). Results returned as vectors are new; the caller releases them.
 */
#ifndef ZU_VEC_STATS_H
#define ZU_VEC_STATS_H

#include "zu/vec_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------
 * Sums
 *
 * Running sums from 0 in index order; 0 for an empty vector.
 *
 * ivec_sum and ivec_sum_between test every step before adding: an element
 * a < 0 with s < INT_MIN - a prints the warning "underflow in ivec_sum", an
 * element a > 0 with INT_MAX - a < s prints "overflow in ivec_sum"; the
 * wrapped sum is kept in either case.
 *
 * vec_sum_robust is Kahan's compensated sum, started from v[0]. Choice for
 * the empty vector (which has no v[0]): the result is 0, like vec_sum, and
 * nothing is read.
 *
 * The _between forms sum elements i1 to i2 inclusive and give 0 when
 * i2 < i1. Either bound may be `end`, which stands for the last element.
 * ------------------------------------------------------------------------ */
double vec_sum(vec v);
double vec_sum_robust(vec v);
int ivec_sum(ivec v);
cplx cvec_sum(cvec v);
double vec_sum_sqr(vec v); /* sum of v[i]·v[i] */

double vec_sum_between(vec v, idx_t i1, idx_t i2);
int ivec_sum_between(ivec v, idx_t i1, idx_t i2);
cplx cvec_sum_between(cvec v, idx_t i1, idx_t i2);

/* New vector of the same length whose element i is the sum of v[0..i]; the
 * first element is copied as it is. ivec_cum_sum wraps around and tests each
 * step like ivec_sum, with the texts "underflow in vec_cum_sum" and
 * "overflow in vec_cum_sum". */
vec vec_cum_sum(vec v);
ivec ivec_cum_sum(ivec v);
cvec cvec_cum_sum(cvec v);

/* ------------------------------------------------------------------------
 * Means and spreads
 * ------------------------------------------------------------------------ */
double vec_mean(vec v);        /* vec_sum(v) / length */
double vec_mean_robust(vec v); /* vec_sum_robust(v) / length (NaN when empty) */
double ivec_mean(ivec v);      /* ivec_sum(v), with its warnings, / length */

/* Unbiased, divisor n - 1, one pass: (s2 - s1·s1/n) / (n - 1) with s1 the
 * sum and s2 the sum of squares accumulated together. */
double vec_variance(vec v);

/* Unbiased, divisor n - 1, by the updating formula around the robust mean m:
 * for i = 1..n, d = v[i-1] - m, e = a + (d - a)/i, q += (d - a)·(d - e),
 * a = e. The empty vector gives 0 (the loop never runs). */
double vec_variance_robust(vec v);

/* Covariance of two vectors of the same length n, divisor n (not n - 1):
 * the sum, in index order, of (v1[i] - mean(v1))·(v2[i] - mean(v2)),
 * multiplied by 1/n. */
double vec_cov(vec v1, vec v2);

/* ------------------------------------------------------------------------
 * Norms and normalisation
 * ------------------------------------------------------------------------ */

/* (sum of pow(|v[i]|, n)) raised to 1/n with the C library's pow for every
 * term, whatever n is. ivec_norm takes the elements and n as doubles. */
double vec_norm(vec v, double n);
double ivec_norm(ivec v, int n);

/* Divides every element by a divisor s: when nr is exactly 1, s is the plain
 * signed sum vec_sum(v); otherwise s = vec_norm(v, nr). When s is 0 the
 * vector is left unchanged. */
void vec_normalize(vec v, double nr);

/* New vector holding v[i] / s with s as in vec_normalize. When s is 0 every
 * element of the result is 1/length (a uniform vector). */
vec vec_new_normalize(vec v, double nr);

/* ------------------------------------------------------------------------
 * Divergence
 *
 * vec_distance_kullback_leibler(h, q): the Kullback-Leibler divergence of h
 * from q in bits, the sum in index order over the length of h of
 * h[i]·ln(h[i]/q[i]), divided by ln 2 at the end; q must be at least as long
 * as h. The logarithm is that of the quotient when the quotient is a normal
 * double, else ln h[i] - ln q[i], so the histogram need not be normalised:
 * large counts do not overflow.
 *
 * Zeros: a term with h[i] <= 0 (or NaN) contributes nothing (0·log 0 = 0).
 * A q[i] below DBL_MIN, the smallest normal double (0, underflowed tails,
 * subnormals, NaN), counts as DBL_MIN, so the value is finite whenever the
 * h[i] are: a model that puts no mass where h has some costs
 * h[i]·(log2 h[i] + 1022) bits there instead of infinity, and the value
 * still grows as such a q[i] falls towards DBL_MIN.
 * ------------------------------------------------------------------------ */
double vec_distance_kullback_leibler(vec h, vec q);

/* ------------------------------------------------------------------------
 * Extremes
 *
 * The running extreme starts at +infinity / -infinity (ints: INT_MAX /
 * INT_MIN) and changes only on a strictly better element, so ties keep the
 * first occurrence, NaN is never chosen, and an empty vector gives the
 * starting value. The index forms give NULL_INDEX when no element beats the
 * starting value (an empty vector, or all elements equal to it).
 * ------------------------------------------------------------------------ */
double vec_min(vec v);
double vec_max(vec v);
int ivec_min(ivec v);
int ivec_max(ivec v);
idx_t vec_min_index(vec v);
idx_t vec_max_index(vec v);
idx_t ivec_min_index(ivec v);
idx_t ivec_max_index(ivec v);

/* ------------------------------------------------------------------------
 * k-selection
 *
 * New vector of the min(k, length) smallest values in increasing order
 * (k_min) or largest values in decreasing order (k_max); the _index forms
 * return the positions of those values in an ivec, best value first. The
 * _between forms look only at indices a to b inclusive (positions are still
 * indices into v); the plain forms use a = 0, b = length - 1.
 *
 * The result is defined by a recursive merge: the range is split at
 * mid = (a + b)/2, both halves are selected, and their results are merged
 * keeping at most k elements, taking the head of the left half only when it
 * is strictly better than the head of the right half. Among equal values the
 * later position therefore comes first. With NaN in the range the order of
 * the result still follows that merge exactly (NaN is never strictly better
 * than anything, nor anything than NaN); nothing is read outside a..b.
 *
 * Choices: b < a gives a new empty vector. k <= 0 gives a new empty vector,
 * whatever the range holds.
 * ------------------------------------------------------------------------ */
vec vec_k_min(vec v, int k);
vec vec_k_max(vec v, int k);
ivec ivec_k_min(ivec v, int k);
ivec ivec_k_max(ivec v, int k);
ivec vec_k_min_index(vec v, int k);
ivec vec_k_max_index(vec v, int k);
ivec ivec_k_min_index(ivec v, int k);
ivec ivec_k_max_index(ivec v, int k);

vec vec_k_min_between(vec v, int k, idx_t a, idx_t b);
vec vec_k_max_between(vec v, int k, idx_t a, idx_t b);
ivec ivec_k_min_between(ivec v, int k, idx_t a, idx_t b);
ivec ivec_k_max_between(ivec v, int k, idx_t a, idx_t b);
ivec vec_k_min_index_between(vec v, int k, idx_t a, idx_t b);
ivec vec_k_max_index_between(vec v, int k, idx_t a, idx_t b);
ivec ivec_k_min_index_between(ivec v, int k, idx_t a, idx_t b);
ivec ivec_k_max_index_between(ivec v, int k, idx_t a, idx_t b);

/* ------------------------------------------------------------------------
 * Medians
 *
 * An empty vector prints the warning
 * "Undefined median value for vector of size 0. Return 0.\n" and gives 0;
 * a vector of one element gives that element. Otherwise a sorted clone
 * (vec_sort / ivec_sort) gives its elements at positions (n-1)/2 and n/2,
 * and the median is (a + b)·0.5 for doubles and (a + b)/2, truncated toward
 * zero, for ints. Choice for ints: the sum a + b is formed without overflow,
 * so the int median is always the exact truncated mean of the two middle
 * elements (the median of INT_MAX and INT_MAX is INT_MAX). With NaN in a
 * vec the median is whatever the two middle positions of the sorted clone
 * hold; it never reads outside the clone. When the clone cannot be made
 * (out of memory, after the allocator's warning) the median is NaN for a
 * vec and 0 for an ivec.
 * ------------------------------------------------------------------------ */
double vec_median(vec v);
int ivec_median(ivec v);

#ifdef __cplusplus
}
#endif

#endif /* ZU_VEC_STATS_H */
