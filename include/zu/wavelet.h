/*
 * zu/wavelet.h — the one-dimensional lifting wavelet.
 *
 * zu_wavelet_t implements the one-dimensional transform interface
 * (zu/transform.h) over vectors of doubles. Each level splits the signal into
 * even and odd samples, runs the scheme's predict/update pairs with
 * whole-sample symmetric extension at both ends, multiplies the low half by
 * the scale and divides the high half by it; the low half is decomposed again
 * at the next level. Any length, odd or even, is accepted.
 *
 * Transformed layout for L samples and J levels, with n(k) = ceil(L / 2^k):
 *   positions 0 .. n(J)-1          approximation of the last level
 *   positions n(k) .. n(k-1)-1     details of level k, for k = J down to 1
 * so the finest details fill the last floor(L/2) positions and the result has
 * exactly L elements.
 *
 * Choices where the definition leaves a case open:
 * - A level whose signal has a single sample (n(k) == 1 for a level k below
 *   J, e.g. L = 1 with one level, or L = 5 with four levels) has nothing to
 *   split: the sample is passed through unchanged (neither lifted nor scaled)
 *   by the forward and the inverse transform alike, so reconstruction stays
 *   exact and nothing outside the signal is ever read or written. Levels past
 *   that point are therefore no-ops, however many are asked for.
 * - An empty vector transforms to an empty vector.
 * - Work vectors or a result that memory cannot hold make the transforms
 *   (and zu_dwt, zu_idwt) return NULL after the allocator's warning;
 *   zu_wavelet_split then returns NULL with no band left allocated, and
 *   zu_wavelet_merge of sub-bands holding more than 2^31 - 1 elements in all
 *   returns NULL with "zu_wavelet_merge: the N sub-bands hold more elements
 *   than one vector".
 * - A negative number of levels counts as 0 (the transform is a copy).
 * - With a prepared length L (set_size), the forward transform reads the
 *   first L samples of a longer input; an input shorter than L, and an
 *   inverse input of any length other than L, is not read: the result is a
 *   zero vector of the input's length, and zu_warning says
 *   "__wavelet_transform: N elements for a wavelet prepared for L" (or
 *   __wavelet_itransform). The 2D wavelet likewise answers a size other than
 *   its prepared one with zeros (zu/wavelet2D.h).
 * - The work vectors `current` and `next` are scratch space of the object:
 *   their contents between calls are not meaningful.
 */
#ifndef ZU_WAVELET_H
#define ZU_WAVELET_H

#include "zu/transform.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- lifting schemes ---------------------------------------------------- */

/* A lifting scheme: `count` steps used in (predict, update) pairs,
 * step[2p] predicts the odd samples from the even ones, step[2p+1] updates
 * the even samples from the odd ones; low-pass outputs are multiplied by
 * `scale`, high-pass outputs divided by it. `count` must be even. */
typedef struct {
  int count;
  double scale;
  const double *step;
} zu_wavelet_lifting_t;

/* The two built-in schemes: the 5/3 scheme (steps -0.5, 0.25; scale 1.41421
 * exactly as written) and the 9/7 scheme (steps -1.586134342, -0.052980118,
 * 0.882911075, 0.443506852; scale 1.149604398). Constant records, never
 * copied or released by the library. */
extern const zu_wavelet_lifting_t *const zu_wavelet_lifting_53;
extern const zu_wavelet_lifting_t *const zu_wavelet_lifting_97;

/* ---- the transform object ----------------------------------------------- */

#define zu_wavelet_t_magic ((zu_magic_t)0x8ba63118u)

typedef struct {
  zu_transform_t super;
  zu_magic_t magic;                         /* 0x8ba63118 */
  void (*super_destructor)(zu_object_t *);  /* the inherited destructor */
  const zu_wavelet_lifting_t *lifting;      /* the scheme, not owned */
  idx_t length;                             /* prepared length, 0 when none */
  int level;                                /* levels applied to the work data */
  int levels;                               /* levels to compute */
  vec current;                              /* work vectors of `length` elements, */
  vec next;                                 /* owned, present while length != 0 */
} zu_wavelet_t;

/* Fills storage of sizeof(zu_wavelet_t) obtained from malloc: reserved is
 * passed as 0 and not read. No size is prepared; the first transform without
 * one prepares the input's length for that call only (one-shot use), while
 * set_size(n) keeps two work vectors of n doubles across calls. Delete the
 * object through its destructor slot. */
zu_wavelet_t *zu_wavelet_t_instanciate(zu_wavelet_t *zu_this, int reserved,
                                       const zu_wavelet_lifting_t *lifting, int levels);

/* ---- constructor and caller-owned storage -------------------------------- */

/* New wavelet object: malloc'd storage filled by zu_wavelet_t_instanciate
 * (no size prepared). NULL when memory runs out. zu_wavelet_delete releases
 * it through its destructor slot (a null object is ignored). */
zu_wavelet_t *zu_wavelet_new(const zu_wavelet_lifting_t *lifting, int levels);
void zu_wavelet_delete(zu_wavelet_t *w);

/* The forward (inverse) transform of the `length` doubles at input into the
 * `length` doubles at output, which the caller owns: the same numbers as
 * the transform (itransform) slot, without a new vector. Input and output
 * must not overlap. A wavelet without a prepared size prepares `length` for
 * the call only. Returns 0; returns -1 without writing anything when the
 * length is negative or differs from a prepared length (zu_warning says
 * "zu_wavelet_transform_into: N elements for a wavelet prepared for L", or
 * itransform_into), or when memory for the work vectors runs out. A length
 * of 0 writes nothing and returns 0. */
int zu_wavelet_transform_into(zu_wavelet_t *w, const double *input, idx_t length, double *output);
int zu_wavelet_itransform_into(zu_wavelet_t *w, const double *input, idx_t length, double *output);

/* ---- one-shot transforms ------------------------------------------------ */

/* New vector: the transform of v (inverse transform of t) with the scheme
 * and number of levels, through a private object created and deleted inside
 * the call. */
vec zu_dwt(vec v, const zu_wavelet_lifting_t *lifting, int levels);
vec zu_idwt(vec t, const zu_wavelet_lifting_t *lifting, int levels);

/* ---- subbands ------------------------------------------------------------ */

/* Cuts a vector in the transformed layout into nb_levels + 1 new vectors, in
 * a new malloc'd array: entry 0 the approximation, entry i (1 <= i <=
 * nb_levels) the details of level nb_levels + 1 - i (coarsest first). With
 * nb_levels == 0 entry 0 is a copy of the whole vector. The caller releases
 * every entry (vec_delete) and the array (free). */
vec *zu_wavelet_split(vec wav, int nb_levels);

/* Joins subbands of the lengths zu_wavelet_split gives back into one new
 * vector in the transformed layout; the positions follow from the total
 * length alone. */
vec zu_wavelet_merge(vec *subbands, int nb_levels);

#ifdef __cplusplus
}
#endif

#endif /* ZU_WAVELET_H */
