/*
 * zu/vec_storage.h — vector storage: the hidden header, creation, growth,
 * filling, copying, sub-vectors, equality and element-type conversions.
 *
 * A vector handle points at element 0 and is indexed like an array; the
 * header Vec_header_t sits immediately before element 0, and the element area
 * starts on a 16-byte boundary. Operations whose name starts with one
 * underscore may move the vector: always keep the handle they return (the
 * macros vec_push, vec_ins, vec_set_length and vec_set_length_max do that for
 * a variable). Nothing here checks indices; sizes are checked only where a
 * new vector is made (below).
 *
 * Sizes that describe no vector and running out of memory: every operation
 * that makes a new vector (the new forms, clones, sub-vectors, conversions,
 * and the operations of the other headers that return a new vector) returns
 * NULL after a warning (zu/diagnostics.h), and touches nothing:
 *   "a vector cannot have length L and capacity C"   (L or C below 0, or
 *        L above C: vec_new(INT_MIN), vec_new_alloc(10, 5))
 *   "out of memory: a vector of N E-byte elements cannot be made"
 *   "get_subvector: the indices I1 and I2 select no sub-vector"   (I2 more
 *        than one below I1)
 * Growth (__Vec_new_realloc and the underscore operations that move a
 * vector) cannot hand a null handle back to a caller who keeps using it: it
 * ends the process through zu_error, "out of memory: a vector of E-byte
 * elements cannot grow to N elements" (or "a vector cannot have length L and
 * capacity C" for __Vec_new_realloc given such a shape, or "a vector of
 * E-byte elements cannot grow past 2147483647 elements" for an insertion
 * into a vector that already has the largest length), status 1. The
 * insertion's new capacity 4*L/3 + 1 is counted in 64 bits and capped at
 * that largest length, 2^31 - 1.
 *
 * Element conversions: int/byte -> double is exact; double -> int truncates
 * toward zero; int -> byte keeps the low 8 bits; cplx -> scalar takes the real
 * part. Doubles whose truncation is outside the int range are reduced modulo
 * 2^32 (to int) or 2^8 (to byte), the same wrap-around the int -> byte rule
 * uses; NaN and the infinities convert to 0. No conversion reports anything.
 */
#ifndef ZU_VEC_STORAGE_H
#define ZU_VEC_STORAGE_H

#include <stddef.h>

#include "zu/cplx.h"
#include "zu/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void *Vec;   /* untyped handle */
typedef double *vec; /* element size 8 */
typedef int *ivec;   /* element size 4 */
typedef byte *bvec;  /* element size 1 */
typedef cplx *cvec;  /* element size 16 */

/* The hidden header in front of element 0. `ptr` is the start of the block
 * that holds the vector; deleting a vector gives that block back, never the
 * handle. Always release vectors with vec_delete (or the matching delete):
 * the rows of a large matrix share one allocation, and `ptr` then starts the
 * row's own part of it, which the library returns to the allocator when the
 * last of those rows is deleted. */
typedef struct {
  idx_t length;        /* elements in use */
  idx_t length_max;    /* capacity */
  void *ptr;           /* start of the heap block, null for the null vectors */
  size_t element_size; /* bytes per element */
} Vec_header_t;

/* Empty constant vectors with no heap block. They stand for an absent or
 * empty result; growing one returns a fresh heap vector. */
extern const vec vec_null;
extern const ivec ivec_null;
extern const bvec bvec_null;
extern const cvec cvec_null;

/* ---- generic forms over any element size ---- */

/* New vector of `length` elements and capacity `length_max` (not cleared). */
Vec __Vec_new_alloc(size_t elem_size, idx_t length, idx_t length_max);
/* __Vec_new_alloc(elem_size, N, N). */
Vec __Vec_new(size_t elem_size, idx_t N);
/* New vector of the given length and capacity holding the first elements of
 * V (as many as V's length, at most length_max); V (may be null) is
 * released. */
Vec __Vec_new_realloc(Vec V, size_t elem_size, idx_t length, idx_t length_max);
/* Copies length(v1) elements from v2 into v1; returns v1. */
Vec __Vec_copy(Vec v1, Vec v2);
/* New vector with v's element size, length and contents, capacity = length. */
Vec Vec_clone(Vec v);
/* Releases any vector; the null vectors release nothing. */
void Vec_delete(Vec v);
idx_t Vec_length(Vec v);
idx_t Vec_length_max(Vec v);
size_t Vec_element_size(Vec v);
/* ---- vec: elements of type double (8 bytes) ---- */
vec vec_new_alloc(idx_t length, idx_t length_max);
vec vec_new(idx_t length);                 /* length = capacity, not cleared */
vec vec_new_void(void);                    /* heap vector of length 0 (not vec_null) */
vec vec_new_set(double val, idx_t N);
vec vec_new_zeros(idx_t N);
vec vec_new_ones(idx_t N);
void vec_delete(vec v);

idx_t vec_length(vec v);
idx_t vec_length_max(vec v);
vec _vec_set_length(vec v, idx_t N);       /* grows to capacity exactly N when needed */
vec _vec_set_length_max(vec v, idx_t N);   /* moves when N > length */
vec _vec_ins(vec v, idx_t pos, double elt);   /* growth: capacity 4*L/3 + 1 */
vec _vec_push(vec v, double elt);
vec vec_del(vec v, idx_t pos);
vec vec_pop(vec v);
double vec_head(vec v);                       /* last element */
void vec_void(vec v);                      /* length 0, capacity kept */

vec vec_init(vec v, const double *buf, idx_t N);
vec vec_set(vec v, double val);
void vec_zeros(vec v);
void vec_ones(vec v);
vec vec_set_between(vec v, idx_t i1, idx_t i2, double val);   /* i2 may be end */
void vec_set_subvector(vec v, vec s, idx_t idx);          /* idx may be end */
vec vec_get_subvector(vec v, idx_t i1, idx_t i2);         /* both may be end */
void vec_copy(vec dest, vec orig);                         /* length(dest) elements */
vec vec_clone(vec v);
void vec_copy_mem(double *buf, vec v);
double *__vec(vec v, idx_t i);                                /* i may be end */
int vec_eq(vec v1, vec v2);

#define vec_push(v, elt) ((v) = _vec_push((v), (elt)))
#define vec_ins(v, pos, elt) ((v) = _vec_ins((v), (pos), (elt)))
#define vec_set_length(v, N) ((v) = _vec_set_length((v), (N)))
#define vec_set_length_max(v, N) ((v) = _vec_set_length_max((v), (N)))

/* ---- ivec: elements of type int (4 bytes) ---- */
ivec ivec_new_alloc(idx_t length, idx_t length_max);
ivec ivec_new(idx_t length);                 /* length = capacity, not cleared */
ivec ivec_new_void(void);                    /* heap vector of length 0 (not ivec_null) */
ivec ivec_new_set(int val, idx_t N);
ivec ivec_new_zeros(idx_t N);
ivec ivec_new_ones(idx_t N);
void ivec_delete(ivec v);

idx_t ivec_length(ivec v);
idx_t ivec_length_max(ivec v);
ivec _ivec_set_length(ivec v, idx_t N);       /* grows to capacity exactly N when needed */
ivec _ivec_set_length_max(ivec v, idx_t N);   /* moves when N > length */
ivec _ivec_ins(ivec v, idx_t pos, int elt);   /* growth: capacity 4*L/3 + 1 */
ivec _ivec_push(ivec v, int elt);
ivec ivec_del(ivec v, idx_t pos);
ivec ivec_pop(ivec v);
int ivec_head(ivec v);                       /* last element */
void ivec_void(ivec v);                      /* length 0, capacity kept */

ivec ivec_init(ivec v, const int *buf, idx_t N);
ivec ivec_set(ivec v, int val);
void ivec_zeros(ivec v);
void ivec_ones(ivec v);
ivec ivec_set_between(ivec v, idx_t i1, idx_t i2, int val);   /* i2 may be end */
void ivec_set_subvector(ivec v, ivec s, idx_t idx);          /* idx may be end */
ivec ivec_get_subvector(ivec v, idx_t i1, idx_t i2);         /* both may be end */
void ivec_copy(ivec dest, ivec orig);                         /* length(dest) elements */
ivec ivec_clone(ivec v);
void ivec_copy_mem(int *buf, ivec v);
int *__ivec(ivec v, idx_t i);                                /* i may be end */
int ivec_eq(ivec v1, ivec v2);

#define ivec_push(v, elt) ((v) = _ivec_push((v), (elt)))
#define ivec_ins(v, pos, elt) ((v) = _ivec_ins((v), (pos), (elt)))
#define ivec_set_length(v, N) ((v) = _ivec_set_length((v), (N)))
#define ivec_set_length_max(v, N) ((v) = _ivec_set_length_max((v), (N)))

/* ---- bvec: elements of type byte (1 bytes); scalars are ints stored as their low 8 bits ---- */
bvec bvec_new_alloc(idx_t length, idx_t length_max);
bvec bvec_new(idx_t length);                 /* length = capacity, not cleared */
bvec bvec_new_void(void);                    /* heap vector of length 0 (not bvec_null) */
bvec bvec_new_set(int val, idx_t N);
bvec bvec_new_zeros(idx_t N);
bvec bvec_new_ones(idx_t N);
void bvec_delete(bvec v);

idx_t bvec_length(bvec v);
idx_t bvec_length_max(bvec v);
bvec _bvec_set_length(bvec v, idx_t N);       /* grows to capacity exactly N when needed */
bvec _bvec_set_length_max(bvec v, idx_t N);   /* moves when N > length */
bvec _bvec_ins(bvec v, idx_t pos, int elt);   /* growth: capacity 4*L/3 + 1 */
bvec _bvec_push(bvec v, int elt);
bvec bvec_del(bvec v, idx_t pos);
bvec bvec_pop(bvec v);
byte bvec_head(bvec v);                       /* last element */
void bvec_void(bvec v);                      /* length 0, capacity kept */

bvec bvec_init(bvec v, const byte *buf, idx_t N);
bvec bvec_set(bvec v, int val);
void bvec_zeros(bvec v);
void bvec_ones(bvec v);
bvec bvec_set_between(bvec v, idx_t i1, idx_t i2, int val);   /* i2 may be end */
void bvec_set_subvector(bvec v, bvec s, idx_t idx);          /* idx may be end */
bvec bvec_get_subvector(bvec v, idx_t i1, idx_t i2);         /* both may be end */
void bvec_copy(bvec dest, bvec orig);                         /* length(dest) elements */
bvec bvec_clone(bvec v);
void bvec_copy_mem(byte *buf, bvec v);
byte *__bvec(bvec v, idx_t i);                                /* i may be end */
int bvec_eq(bvec v1, bvec v2);

#define bvec_push(v, elt) ((v) = _bvec_push((v), (elt)))
#define bvec_ins(v, pos, elt) ((v) = _bvec_ins((v), (pos), (elt)))
#define bvec_set_length(v, N) ((v) = _bvec_set_length((v), (N)))
#define bvec_set_length_max(v, N) ((v) = _bvec_set_length_max((v), (N)))

/* ---- cvec: elements of type cplx (16 bytes) ---- */
cvec cvec_new_alloc(idx_t length, idx_t length_max);
cvec cvec_new(idx_t length);                 /* length = capacity, not cleared */
cvec cvec_new_void(void);                    /* heap vector of length 0 (not cvec_null) */
cvec cvec_new_set(cplx val, idx_t N);
cvec cvec_new_zeros(idx_t N);
cvec cvec_new_ones(idx_t N);
void cvec_delete(cvec v);

idx_t cvec_length(cvec v);
idx_t cvec_length_max(cvec v);
cvec _cvec_set_length(cvec v, idx_t N);       /* grows to capacity exactly N when needed */
cvec _cvec_set_length_max(cvec v, idx_t N);   /* moves when N > length */
cvec _cvec_ins(cvec v, idx_t pos, cplx elt);   /* growth: capacity 4*L/3 + 1 */
cvec _cvec_push(cvec v, cplx elt);
cvec cvec_del(cvec v, idx_t pos);
cvec cvec_pop(cvec v);
cplx cvec_head(cvec v);                       /* last element */
void cvec_void(cvec v);                      /* length 0, capacity kept */

cvec cvec_init(cvec v, const cplx *buf, idx_t N);
cvec cvec_set(cvec v, cplx val);
void cvec_zeros(cvec v);
void cvec_ones(cvec v);
cvec cvec_set_between(cvec v, idx_t i1, idx_t i2, cplx val);   /* i2 may be end */
void cvec_set_subvector(cvec v, cvec s, idx_t idx);          /* idx may be end */
cvec cvec_get_subvector(cvec v, idx_t i1, idx_t i2);         /* both may be end */
void cvec_copy(cvec dest, cvec orig);                         /* length(dest) elements */
cvec cvec_clone(cvec v);
void cvec_copy_mem(cplx *buf, cvec v);
cplx *__cvec(cvec v, idx_t i);                                /* i may be end */
int cvec_eq(cvec v1, cvec v2);

#define cvec_push(v, elt) ((v) = _cvec_push((v), (elt)))
#define cvec_ins(v, pos, elt) ((v) = _cvec_ins((v), (pos), (elt)))
#define cvec_set_length(v, N) ((v) = _cvec_set_length((v), (N)))
#define cvec_set_length_max(v, N) ((v) = _cvec_set_length_max((v), (N)))

/* ---- element-type conversions ----
 * copy_from: element i of dest receives element i of orig converted, for
 * every i below length(dest). to_: a new vector of the same length. */
void vec_copy_from_ivec(vec dest, ivec orig);
void vec_copy_from_bvec(vec dest, bvec orig);
void vec_copy_from_cvec(vec dest, cvec orig);
void ivec_copy_from_vec(ivec dest, vec orig);
void ivec_copy_from_bvec(ivec dest, bvec orig);
void ivec_copy_from_cvec(ivec dest, cvec orig);
void bvec_copy_from_vec(bvec dest, vec orig);
void bvec_copy_from_ivec(bvec dest, ivec orig);
void bvec_copy_from_cvec(bvec dest, cvec orig);
void cvec_copy_from_vec(cvec dest, vec orig);
void cvec_copy_from_ivec(cvec dest, ivec orig);
void cvec_copy_from_bvec(cvec dest, bvec orig);

ivec vec_to_ivec(vec v);
bvec vec_to_bvec(vec v);
cvec vec_to_cvec(vec v);
vec ivec_to_vec(ivec v);
bvec ivec_to_bvec(ivec v);
cvec ivec_to_cvec(ivec v);
vec bvec_to_vec(bvec v);
ivec bvec_to_ivec(bvec v);
cvec bvec_to_cvec(bvec v);

#ifdef __cplusplus
}
#endif

#endif /* ZU_VEC_STORAGE_H */
