/*
 * zu/wavelet2D.h — the two-dimensional lifting wavelet.
 *
 * zu_wavelet2D_t implements the two-dimensional transform interface
 * (zu/transform2D.h) over matrices of doubles with the lifting schemes of
 * zu/wavelet.h. Each level lifts every row of the current block into a low
 * and a high half (low * scale, high * 1/scale, the reciprocal computed
 * once), then every column of both halves the same way, giving four
 * quadrants; the next level works on the low-low quadrant.
 *
 * Transformed layout (a matrix of the input's size), at each level l with a
 * block of w = ceil(W/2^l) columns and h = ceil(H/2^l) rows, wc = ceil(w/2),
 * hc = ceil(h/2):
 *   high_low   rows 0 .. hc-1,  columns wc .. w-1   (top right)
 *   low_high   rows hc .. h-1,  columns 0 .. wc-1   (bottom left)
 *   high_high  rows hc .. h-1,  columns wc .. w-1   (bottom right)
 * and the last level's low_low at the top left. The first word of a quadrant
 * names the filter along the rows, the second along the columns.
 *
 * Work buffer: one vector of 2 * Wp * Hp doubles per prepared size, with Wp
 * and Hp the width and height rounded up to multiples of 2^levels; every
 * level's input and quadrants have fixed places in it (level l uses
 * s = Wp*Hp / 2^l: input block at s, low_low at s/2, low_high at
 * s/2 + s/4, high_low at s, high_high at s/2 + 3s/4), so nothing is
 * allocated per level and no band is copied between levels; the few rows a
 * level is lifting at a time are held in a small block of their own. After
 * a forward transform the buffer holds, from offset Wp*Hp/2^levels onwards,
 * the last low_low followed by the detail quadrants of every level from the
 * coarsest to the finest; after an inverse transform its second half holds
 * the reconstructed image. (An object prepared by a transform for that call
 * only skips filling these places, which nobody can read.)
 *
 * Choices where the definition leaves a case open:
 * - Blocks under 4 rows or columns: every row and column is lifted with the
 *   same whole-sample symmetric rules as longer ones (lines of 2 and 3
 *   samples are well defined by them), and a line of a single sample is
 *   passed through unchanged (neither lifted nor scaled), as in the
 *   one-dimensional wavelet. Every such level stays invertible and nothing
 *   outside the buffer or the matrices is read or written.
 * - Levels past the point where the block is a single sample do nothing;
 *   the rounding of Wp and Hp counts only the levels before that point, so
 *   an excessive number of levels does not inflate the buffer. (For every
 *   number of levels whose blocks are larger than one sample this is exactly
 *   the rounding by `levels`.)
 * - A matrix whose size differs from the prepared size is not read: the
 *   result is a zero matrix of the input's size, the buffer is left as it
 *   was, and zu_warning says "__zu_wavelet2D_transform: a W x H matrix for
 *   a wavelet prepared for W' x H'" (or __zu_wavelet2D_itransform), as the
 *   1D wavelet does for an input of another length (zu/wavelet.h). A matrix
 *   of width or height 0 gives an empty result of its size.
 * - A negative number of levels counts as 0 (both transforms copy).
 * - A size whose buffer (2 * Wp * Hp doubles) is more than one vector holds
 *   is refused when it is set, with the warning "zu_wavelet2D_t: a W x H
 *   picture needs a buffer larger than one vector", and so is a width whose
 *   working rows (the rows a level lifts at a time: about 40 rows of the
 *   width with the 9/7 scheme, so from about 53 million pixels wide) are
 *   more than one vector holds: "zu_wavelet2D_t: a W x H picture needs
 *   working rows larger than one vector". Every size is counted in 64 bits.
 *   A buffer, working rows or result that memory cannot hold is refused by
 *   the allocator's warning. Either way the transforms of that size return
 *   NULL (zu/diagnostics.h).
 * - `copy` between objects whose buffers differ in length (different levels)
 *   copies only as many elements as the shorter buffer holds.
 */
#ifndef ZU_WAVELET2D_H
#define ZU_WAVELET2D_H

#include "zu/transform2D.h"
#include "zu/wavelet.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- the transform object ----------------------------------------------- */

#define zu_wavelet2D_t_magic ((zu_magic_t)0xe5c8ef1au)

typedef struct zu_wavelet2D_s {
  zu_transform2D_t super;
  zu_magic_t magic;                         /* 0xe5c8ef1a */
  const zu_wavelet_lifting_t *lifting;      /* the scheme, not owned */
  int level;                                /* levels applied to the buffer */
  int levels;                               /* decomposition levels */
  int width;                                /* prepared width (columns), 0 when none */
  int height;                               /* prepared height (rows), 0 when none */
  vec buffer;                               /* work buffer, owned, while width and height != 0 */
  void (*super_destructor)(zu_object_t *);  /* the inherited destructor */
  /* Copies source's prepared size and buffer into zu_this (which must have
   * the same levels); a source without a prepared size changes nothing.
   * Returns 0. */
  int (*copy)(struct zu_wavelet2D_s *zu_this, struct zu_wavelet2D_s *source);
} zu_wavelet2D_t;

/* Fills storage of sizeof(zu_wavelet2D_t) obtained from malloc: reserved is
 * passed as 0 and not read. No size is prepared; a transform without one
 * prepares the input's size for that call only, while set_size(w, h) keeps
 * the buffer across calls. Delete the object through its destructor slot. */
zu_wavelet2D_t *zu_wavelet2D_t_instanciate(zu_wavelet2D_t *zu_this, int reserved,
                                           const zu_wavelet_lifting_t *lifting, int levels);

/* ---- constructor and caller-owned storage -------------------------------- */

/* New 2D wavelet object: malloc'd storage filled by
 * zu_wavelet2D_t_instanciate (no size prepared). NULL when memory runs out.
 * zu_wavelet2D_delete releases it through its destructor slot (a null
 * object is ignored). */
zu_wavelet2D_t *zu_wavelet2D_new(const zu_wavelet_lifting_t *lifting, int levels);
void zu_wavelet2D_delete(zu_wavelet2D_t *w);

/* The forward (inverse) transform of a height x width image stored row after
 * row (element [r][c] at r * width + c) into storage of the same layout that
 * the caller owns: the same numbers as the transform (itransform) slot,
 * without a new matrix. Input and output may be the same storage (an
 * in-place transform) but must not otherwise overlap. An object without a
 * prepared size prepares this one for the call only. Returns 0; an empty
 * image (width or height 0) writes nothing. Returns -1 without writing
 * anything for a negative size or one that differs from the prepared size
 * (zu_warning: "zu_wavelet2D_transform_into: a W x H image for a wavelet
 * prepared for W' x H'", or itransform_into), or when memory runs out (the
 * allocator's warning, or "out of memory: zu_wavelet2D_transform_into cannot
 * make the row tables of a W x H image" for the row pointers the call
 * indexes the images with, or "... cannot copy its input" in place). */
int zu_wavelet2D_transform_into(zu_wavelet2D_t *w, const double *image, double *coefficients, idx_t width,
                                idx_t height);
int zu_wavelet2D_itransform_into(zu_wavelet2D_t *w, const double *coefficients, double *image, idx_t width,
                                 idx_t height);

/* ---- the inverse transform row by row ------------------------------------ */

/* Receives image row y of an inverse transform: `values` holds its width
 * elements, in the transform's work storage, and only for the time of the
 * call. */
typedef void (*zu_wavelet2D_row_fn)(void *ctx, idx_t y, const double *values);

/* The inverse transform of coefficients (a matrix in the transformed layout)
 * handed over row by row instead of written into a matrix: row(ctx, y,
 * values) for every image row y from 0 to height - 1, in order, each as soon
 * as it is final, while it is still in the cache. A caller who turns the
 * rows into something else (pixels, sums) reads them there and needs no
 * image matrix. The values are those of the itransform slot. An object
 * without a prepared size prepares this one for the call only. Returns 0
 * (an empty matrix gives no call); -1 before any call when the size differs
 * from the prepared one (zu_warning: "zu_wavelet2D_itransform_rows: a W x H
 * matrix for a wavelet prepared for W' x H'") or when the work storage could
 * not be made. */
int zu_wavelet2D_itransform_rows(zu_wavelet2D_t *w, mat coefficients, zu_wavelet2D_row_fn row, void *ctx);

/* ---- one-shot transforms ------------------------------------------------ */

/* New matrix: the transform of m (inverse transform of t), through a private
 * object created and deleted inside the call. */
mat zu_dwt2D(mat m, const zu_wavelet_lifting_t *lifting, int levels);
mat zu_idwt2D(mat t, const zu_wavelet_lifting_t *lifting, int levels);

/* ---- subbands ------------------------------------------------------------ */

/* Cuts a matrix in the transformed layout into 3 * nb_levels + 1 new
 * matrices, in a new malloc'd array: entry 0 the last low_low; entries
 * 3j-2, 3j-1, 3j the high_low, low_high and high_high quadrants, from the
 * coarsest level (j = 1) to the finest (j = nb_levels). The caller releases
 * every entry (mat_delete) and the array (free). An empty quadrant is cut
 * with mat_get_submatrix's own warning and comes back as an empty matrix. */
mat *zu_wavelet2D_split(mat wav, int nb_levels);

/* Joins subbands of the sizes zu_wavelet2D_split gives back into one new
 * matrix in the transformed layout. The picture's size is rebuilt from the
 * last low_low, level by level, adding the width of each high_low band and
 * the height of each low_high band, so empty bands (split gives them as
 * 0 x 0: a picture one row or one column wide) are placed as nothing.
 * nb_levels 0 (a negative count counts as 0, as in split) gives a copy of
 * entry 0. Bands that no split gives are refused, NULL after zu_warning
 * "zu_wavelet2D_merge: sub-bands A to B do not have the sizes a split
 * gives" (the entries of the first level that does not fit), or "a sub-band
 * is missing" for a null array or entry. */
mat zu_wavelet2D_merge(mat *subbands, int nb_levels);

#ifdef __cplusplus
}
#endif

#endif /* ZU_WAVELET2D_H */
