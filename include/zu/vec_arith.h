/*
 * zu/vec_arith.h — element-wise vector arithmetic, inner products,
 * convolution and function application.
 *
 * In-place operations change their first vector and walk over its length; a
 * second vector operand must hold at least that many elements (it may be the
 * same vector as the first). The `new` forms leave their arguments alone and
 * return a fresh vector the caller releases with the delete of its type.
 *
 * Exact arithmetic. Every element result is the one the formula below gives
 * in IEEE double arithmetic, in the stated order, whatever the optimisation:
 *  - int operations wrap around as two's complement (the sum, difference,
 *    product, negation and absolute value of the smallest int included);
 *  - int division truncates toward zero; the smallest int divided by −1
 *    wraps to the smallest int. A zero int divisor is a precondition
 *    violation (the processor traps);
 *  - the complex operations are those of zu/cplx.h; complex division is the
 *    scaled method (cplx_div);
 *  - sums (inner products, convolution) add their terms in increasing index,
 *    starting from +0, and are never reassociated.
 * Nothing is checked or reported: lengths are trusted.
 */
#ifndef ZU_VEC_ARITH_H
#define ZU_VEC_ARITH_H

#include "zu/vec_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- operations with a scalar, in place ---- */

void vec_incr(vec v, double a);   /* x + a */
void vec_decr(vec v, double a);   /* x − a */
void vec_mul_by(vec v, double a); /* x · a */
/* x · r with r = 1/a computed once before the loop: a result may differ in
 * the last bit from x / a (use vec_div for true division). */
void vec_div_by(vec v, double a);

void ivec_incr(ivec v, int a);   /* x + a, wrapping */
void ivec_decr(ivec v, int a);   /* x − a, wrapping */
void ivec_mul_by(ivec v, int a); /* x · a, wrapping */
void ivec_div_by(ivec v, int a); /* x / a truncated toward zero; a ≠ 0 */

void cvec_incr_real(cvec v, double a);   /* real part + a, imaginary part kept */
void cvec_decr_real(cvec v, double a);   /* real part − a, imaginary part kept */
void cvec_mul_by_real(cvec v, double a); /* both parts · a */
void cvec_div_by_real(cvec v, double a); /* both parts · r, r = 1/a computed once */
void cvec_incr(cvec v, cplx a);          /* x + a */
void cvec_decr(cvec v, cplx a);          /* x − a */
void cvec_mul_by(cvec v, cplx a);        /* x · a (complex product) */
/* x · r where r = 1/a is computed once by the scaled method: with a = c + e·i,
 * t = c/e, h = e + c·t gives r = (t/h, −1/h) when |c| < |e|, otherwise
 * t = e/c, h = c + e·t gives r = (1/h, −t/h). No c² + e² is formed, so a huge
 * divisor such as 1e300 + 1e300i does not overflow. */
void cvec_div_by(cvec v, cplx a);
void cvec_conj(cvec v); /* imaginary part negated */

/* ---- vector with vector, in place: v1[i] = v1[i] op v2[i] ---- */

void vec_add(vec v1, vec v2);
void vec_sub(vec v1, vec v2);
void vec_mul(vec v1, vec v2);
void vec_div(vec v1, vec v2); /* true division */

void ivec_add(ivec v1, ivec v2); /* wrapping */
void ivec_sub(ivec v1, ivec v2); /* wrapping */
void ivec_mul(ivec v1, ivec v2); /* wrapping */
void ivec_div(ivec v1, ivec v2); /* truncated toward zero; no zero divisor */

void cvec_add(cvec v1, cvec v2);
void cvec_sub(cvec v1, cvec v2);
void cvec_mul(cvec v1, cvec v2);
void cvec_div(cvec v1, cvec v2);      /* scaled complex quotient, cplx_div */
void cvec_conj_mul(cvec v1, cvec v2); /* v1[i] · conj(v2[i]) */

/* New vector: a clone of v1 with the in-place operation applied. */
vec vec_new_add(vec v1, vec v2);
vec vec_new_sub(vec v1, vec v2);
vec vec_new_mul(vec v1, vec v2);
vec vec_new_div(vec v1, vec v2);
ivec ivec_new_add(ivec v1, ivec v2);
ivec ivec_new_sub(ivec v1, ivec v2);
ivec ivec_new_mul(ivec v1, ivec v2);
ivec ivec_new_div(ivec v1, ivec v2);

/* ---- one-argument functions, in place ---- */

void vec_neg(vec v);     /* sign flipped: 0 becomes −0 */
void ivec_neg(ivec v);   /* −x, the smallest int stays itself */
void cvec_neg(cvec v);   /* both parts negated */
void vec_sqr(vec v);     /* x · x */
void ivec_sqr(ivec v);   /* x · x, wrapping */
void cvec_abssqr(cvec v); /* re² + im² in the real part, imaginary part 0 */
/* Square root of every x ≥ 0; an element below 0 (or NaN) is left as it is. */
void vec_sqrt(vec v);
void vec_log(vec v);   /* natural logarithm, as the C library's log gives it */
void vec_log10(vec v); /* C library's log10 */
void vec_exp(vec v);   /* C library's exp */
void vec_abs(vec v);   /* −x when x < 0, else x: −0 and NaN are left as they are */
void ivec_abs(ivec v); /* −x when x < 0, the smallest int stays itself */
void vec_pow(vec v, double a); /* C library's pow(x, a) */

vec vec_new_abs(vec v);         /* new vector of the absolute values */
ivec ivec_new_abs(ivec v);      /* new vector of the absolute values */
vec cvec_new_abs(cvec v);       /* new vec of the moduli, cplx_mod (no overflow) */
vec vec_new_pow(vec v, double a); /* new vector of pow(v[i], a) */

/* ---- inner products over the length of v1 ---- */

/* Running sum from +0 of v1[i]·v2[i] in increasing i. */
double vec_inner_product(vec v1, vec v2);
/* The same sum with compensated summation: s = v1[0]·v2[0], c = 0, then for
 * each following i: y = v1[i]·v2[i] − c, t = s + y, c = (t − s) − y, s = t.
 * An empty v1 gives 0 (there is no first product to start from). */
double vec_inner_product_robust(vec v1, vec v2);
int ivec_inner_product(ivec v1, ivec v2);     /* wrapping */
double vecivec_inner_product(vec v1, ivec v2); /* v2[i] converted exactly */
int bvecivec_inner_product(bvec v1, ivec v2);  /* wrapping */

/* ---- full linear convolution ----
 * New vector of length length(v1) + length(v2) − 1: element k is the sum of
 * v1[i]·v2[j] over i + j = k, formed by starting from zeros and adding
 * v1[i]·v2[j] to element i + j for i increasing and, inside, j increasing.
 * One empty operand gives zeros of length (other length − 1); two empty
 * operands give a new vector of length 0. ivec_conv wraps. A result longer
 * than 2^31 - 1 elements gives NULL and the warning "conv: N1 and N2
 * elements give more than one vector holds". */
vec vec_conv(vec v1, vec v2);
ivec ivec_conv(ivec v1, ivec v2);

/* ---- applying a function to every element ----
 * The function is called once per element in increasing index with the
 * element and `args` (passed through unchanged, may be null), and its result
 * replaces the element (or fills the new vector). An empty vector never calls
 * it. */
void vec_apply_function(vec v, zu_function_t function, zu_args_t args);
vec vec_new_apply_function(vec v, zu_function_t function, zu_args_t args);
ivec ivec_apply_function(ivec v, zu_ifunction_t function, zu_args_t args); /* returns v */
ivec ivec_new_apply_function(ivec v, zu_ifunction_t function, zu_args_t args);

/* Plain functions of one argument (the C library's log, a caller's own
 * double f(double)) do not have the zu_function_t type, and calling one
 * through it is undefined. Hand them over through these adapters instead:
 *
 *     zu_plain_args_t a = { log };
 *     vec_apply_function(v, zu_apply_plain, &a);
 *
 * zu_apply_plain calls ((zu_plain_args_t *)args)->function(x);
 * zu_iapply_plain does the same for int functions. */
typedef struct {
  double (*function)(double x);
} zu_plain_args_t;
typedef struct {
  int (*function)(int x);
} zu_iplain_args_t;
double zu_apply_plain(double x, zu_args_t args);
int zu_iapply_plain(int x, zu_args_t args);

#ifdef __cplusplus
}
#endif

#endif /* ZU_VEC_ARITH_H */
