/*
 * zu/vec_gen.h — regular and random vector generators, bit packing and sparse vectors.
 *
 * Nothing here checks lengths: a buffer handed to the bit routines must hold
 * ceil(length / 8) bytes, and a negative length given to a `new` form is a
 * caller error, as everywhere in the vector storage.
 */
#ifndef ZU_VEC_GEN_H
#define ZU_VEC_GEN_H

#include "zu/vec_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- regular sequences, in place (the vector keeps its length) ----
 * range: element i becomes i; 1N: i + 1;
 * arithm(start, incr): start, then the previous element plus incr (repeated
 *   addition, so rounding accumulates as it would in a running sum);
 * geom(start, r): start, then the previous element times r.
 * ivec arithmetic wraps modulo 2^32; bvec elements are kept modulo 256 (the
 * int scalars count by their low 8 bits); cvec range and 1N are real, while
 * cvec arithm and geom use complex start, incr and r (complex product). */
void vec_range(vec v);
void ivec_range(ivec v);
void bvec_range(bvec v);
void cvec_range(cvec v);
void vec_1N(vec v);
void ivec_1N(ivec v);
void bvec_1N(bvec v);
void cvec_1N(cvec v);
void vec_arithm(vec v, double start, double incr);
void ivec_arithm(ivec v, int start, int incr);
void bvec_arithm(bvec v, int start, int incr);
void cvec_arithm(cvec v, cplx start, cplx incr);
void vec_geom(vec v, double start, double r);
void ivec_geom(ivec v, int start, int r);
void bvec_geom(bvec v, int start, int r);
void cvec_geom(cvec v, cplx start, cplx r);

/* ---- regular sequences, new vectors of length N ---- */
vec vec_new_range(idx_t N);
ivec ivec_new_range(idx_t N);
bvec bvec_new_range(idx_t N);
cvec cvec_new_range(idx_t N);
vec vec_new_1N(idx_t N);
ivec ivec_new_1N(idx_t N);
bvec bvec_new_1N(idx_t N);
cvec cvec_new_1N(idx_t N);
vec vec_new_arithm(double start, double incr, idx_t N);
ivec ivec_new_arithm(int start, int incr, idx_t N);
bvec bvec_new_arithm(int start, int incr, idx_t N);
cvec cvec_new_arithm(cplx start, cplx incr, idx_t N);
vec vec_new_geom(double start, double r, idx_t N);
ivec ivec_new_geom(int start, int r, idx_t N);
bvec bvec_new_geom(int start, int r, idx_t N);
cvec cvec_new_geom(cplx start, cplx r, idx_t N);

/* The N complex roots of unity: element k is cos(a) + i sin(a) with
 * a = (2k) * 3.141592653589793 / N. N = 0 gives an empty vector. */
cvec cvec_new_unit_roots(idx_t N);

/* ---- random vectors (zu/random.h: one shared generator) ----
 * Element i is drawn in increasing i: zu_rand() for rand, zu_randn() for
 * randn. */
void vec_rand(vec v);
void vec_randn(vec v);
vec vec_new_rand(idx_t n);
vec vec_new_randn(idx_t n);
/* A random permutation of 0 .. len - 1 by the forward Fisher-Yates shuffle:
 * for i from 0, exchange element i with element i + (int)(zu_rand() * (len - i)).
 * Exactly len values are drawn, so a seed fixes the permutation. */
ivec ivec_new_perm(idx_t len);

/* ---- bit packing: eight elements to a byte, the first in the most
 * significant bit; a last partial group fills the highest bits of one more
 * byte, whose low bits are 0. ceil(length(v) / 8) bytes in either direction. */
/* Every element that is not 0 packs as a 1 bit (a byte vector of truth
 * values packs as such); a vector of 0 and 1 round-trips through unpack. */
void bvec_pack(byte *buf, bvec v);
/* Every element of v becomes its bit (0 or 1) of buf. */
void bvec_unpack(bvec v, const byte *buf);

/* ---- sparse vectors: a pair (positions svi, values sv) of equal length,
 * positions increasing, every other position of the dense vector 0 ---- */

/* Stores in *svi_out and *sv_out two new vectors: the positions and values of
 * the elements of v that are not equal to 0 (NaN counts as not 0, -0.0 as
 * 0), in increasing position. When either cannot be made (out of memory,
 * after the allocator's warning) both are NULL. */
void vec_to_spvec(vec v, ivec *svi_out, vec *sv_out);
void ivec_to_spivec(ivec v, ivec *svi_out, ivec *sv_out);

/* New dense vector of length n holding sv[k] at position svi[k]. With a
 * negative n the length is the largest position plus 1, and 0 when svi is
 * empty. Entries whose position lies outside 0 .. length - 1 (a position at
 * or beyond a given n, or a negative one) are left out: the result is the
 * dense vector cut to the requested length, and nothing outside it is
 * written. With repeated positions the later entry wins. */
vec spvec_to_vec(ivec svi, vec sv, int n);
ivec spivec_to_ivec(ivec svi, ivec sv, int n);

/* Sum of sv1[a] * sv2[b] over the pairs with svi1[a] == svi2[b], added in
 * increasing position; both position lists must be increasing. The int form
 * wraps modulo 2^32. */
double spvec_inner_product(ivec svi1, vec sv1, ivec svi2, vec sv2);
int spivec_inner_product(ivec svi1, ivec sv1, ivec svi2, ivec sv2);

#ifdef __cplusplus
}
#endif

#endif /* ZU_VEC_GEN_H */
