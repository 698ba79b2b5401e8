/*
 * zu/vec_search.h — vector search, counting, replacement, rearrangement,
 * sorting and set operations.
 *
 * Equality is exact: doubles compare with ordinary floating-point equality
 * (so a NaN is never found and 0 equals −0), cplx values match when both
 * parts are equal, and the bvec operations take the searched value as an int
 * and compare its low 8 bits. Positions come back in ivecs; a search that
 * finds nothing returns NULL_INDEX. Every vector returned is new and owned by
 * the caller. Indices handed in are trusted.
 *
 * Order used by the double sorts and sets: increasing, with every NaN after
 * all numbers (a NaN is not ordered against anything, so it is given a place
 * rather than left to an inconsistent comparison), −0 before +0 (they are
 * equal values, so either order would do; this one is fixed). Sorting never
 * reads or writes outside the vector, whatever the values, and always ends.
 */
#ifndef ZU_VEC_SEARCH_H
#define ZU_VEC_SEARCH_H

#include "zu/vec_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- searching and counting ---- */

/* Index of the first element equal to a, or NULL_INDEX. */
idx_t vec_find_first(vec v, double a);
idx_t ivec_find_first(ivec v, int a);
idx_t bvec_find_first(bvec v, int a);
idx_t cvec_find_first(cvec v, cplx a);

/* Number of elements equal to a (bvec_count(v, 257) counts the 1s). */
idx_t vec_count(vec v, double a);
idx_t ivec_count(ivec v, int a);
idx_t bvec_count(bvec v, int a);
idx_t cvec_count(cvec v, cplx a);

/* New ivec of the increasing positions of the elements equal to a; its
 * length is the count (0 when a does not occur). */
ivec vec_find(vec v, double a);
ivec ivec_find(ivec v, int a);
ivec bvec_find(bvec v, int a);
ivec cvec_find(cvec v, cplx a);

/* Every element equal to a becomes b (bvec: the low 8 bits of b); returns a
 * new ivec of the positions replaced, increasing. */
ivec vec_replace(vec v, double a, double b);
ivec ivec_replace(ivec v, int a, int b);
ivec bvec_replace(bvec v, int a, int b);
ivec cvec_replace(cvec v, cplx a, cplx b);

/* Insertion position of a in the increasingly sorted v: a position p with
 * v[p] ≥ a and v[p − 1] ≤ a, found by bisection (if a > v[n − 1] it is n;
 * otherwise left = 0, right = n − 1, while left < right − 1 the middle m
 * becomes right when a < v[m] and left otherwise; the result is left when
 * a ≤ v[left], else right). Among elements equal to a the position is the one
 * these steps reach: 3 for 2 in (1, 2, 2, 2, 3).
 * An empty vector gives 0, the only insertion position it has. bvec_find_sorted
 * searches for the low 8 bits of a. A NaN a, or NaN elements, give some
 * position in 0..n; the search stays inside the vector. */
idx_t vec_find_sorted(vec v, double a);
idx_t ivec_find_sorted(ivec v, int a);
idx_t bvec_find_sorted(bvec v, int a);

/* ---- rearranging and combining ---- */

/* Reverses v in place (cvec: whole elements are exchanged). */
void vec_reverse(vec v);
void ivec_reverse(ivec v);
void bvec_reverse(bvec v);
void cvec_reverse(cvec v);

/* New vector with element i equal to v[length − 1 − i]. */
vec vec_new_reverse(vec v);
ivec ivec_new_reverse(ivec v);
bvec bvec_new_reverse(bvec v);
cvec cvec_new_reverse(cvec v);

/* New vector: the elements of v1 followed by those of v2. Two vectors whose
 * lengths add up to more than 2^31 - 1 give NULL and the warning
 * "concat: N1 and N2 elements do not fit in one vector". */
vec vec_new_concat(vec v1, vec v2);
ivec ivec_new_concat(ivec v1, ivec v2);
bvec bvec_new_concat(bvec v1, bvec v2);
cvec cvec_new_concat(cvec v1, cvec v2);

/* New vector of length(idx) with element i equal to v[idx[i]]; idx is not
 * checked. */
vec vec_index_by(vec v, ivec idx);
ivec ivec_index_by(ivec v, ivec idx);
bvec bvec_index_by(bvec v, ivec idx);
cvec cvec_index_by(cvec v, ivec idx);

/* Prefix comparison: 0 if some v1[i] > v2[i] below the smaller length m;
 * otherwise 1 when length(v1) ≥ length(v2) and 0 when not. */
int vec_geq(vec v1, vec v2);
int ivec_geq(ivec v1, ivec v2);
int bvec_geq(bvec v1, bvec v2);

/* ---- sorting, increasing ---- */

/* Comparisons in the C library's qsort convention: 1 when the element at d1
 * is greater than the one at d2, 0 when they are equal, −1 otherwise (for
 * doubles an unordered pair also gives −1, so a NaN compares as smaller on
 * both sides). The _index forms receive pointers to element pointers. */
int double_leq(const void *d1, const void *d2);
int int_leq(const void *d1, const void *d2);
int byte_leq(const void *d1, const void *d2);
int double_leq_index(const void *d1, const void *d2);
int int_leq_index(const void *d1, const void *d2);
int byte_leq_index(const void *d1, const void *d2);

/* Sorts the elements of any vector in place (element size from its header)
 * with the comparison elem_leq, in the qsort convention. The sort is a
 * stable merge sort whose loops are bounded by positions, not by comparison
 * results: a comparison that is not a consistent order (double_leq on a NaN,
 * a caller's faulty function) yields some permutation of the elements but
 * never a crash, an endless loop or an access outside the vector. */
void Vec_sort(Vec v, int (*elem_leq)(const void *d1, const void *d2));

/* New ivec holding the permutation of positions that lists v in increasing
 * order by elem_leq_idx, which receives pointers to pointers to the
 * elements; v is unchanged. Stable: equal elements keep increasing
 * positions. The same safety as Vec_sort for inconsistent comparisons.
 * References are held as full pointers, never squeezed into ints. */
ivec Vec_sort_index(Vec v, int (*elem_leq_idx)(const void *d1, const void *d2));

/* Typed sorts: increasing order (for doubles the order in the header note:
 * NaNs last, −0 before +0). Equal elements are indistinguishable after a
 * value sort, so its stability does not show. */
void vec_sort(vec v);
void ivec_sort(ivec v);
void bvec_sort(bvec v);

/* Permutations of positions in that same order, stable (ties keep
 * increasing positions); v is unchanged: vec_sort_index of (3, 1, 2) is
 * (1, 2, 0). */
ivec vec_sort_index(vec v);
ivec ivec_sort_index(ivec v);
ivec bvec_sort_index(bvec v);

/* ---- sets: results sorted increasingly without repeated values ---- */

/* Distinct values of v (an empty v gives a new empty vector). Duplicates are
 * found with ==, so 0 and −0 count once (the one sorted first, −0, is kept)
 * and, a NaN equalling nothing, every NaN of v is kept, at the end. */
vec vec_new_unique(vec v);
ivec ivec_new_unique(ivec v);
bvec bvec_new_unique(bvec v);

/* Values present in v1 or v2 (NaNs: all of both operands, at the end). */
vec vec_new_union(vec v1, vec v2);
ivec ivec_new_union(ivec v1, ivec v2);
bvec bvec_new_union(bvec v1, bvec v2);

/* Values present in both (a NaN is never present in both). */
vec vec_new_intersection(vec v1, vec v2);
ivec ivec_new_intersection(ivec v1, ivec v2);
bvec bvec_new_intersection(bvec v1, bvec v2);

#ifdef __cplusplus
}
#endif

#endif /* ZU_VEC_SEARCH_H */
