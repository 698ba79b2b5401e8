/*
 * zu/separable2D.h — a two-dimensional transform made of any one-dimensional one.
 *
 * zu_separable2D_t applies a one-dimensional transform (zu/transform.h) to
 * every row of a matrix, then to every column of the result: output element
 * [r][c] is coefficient r of the 1D transform of column c of the
 * row-transformed matrix. The inverse runs the 1D inverse the same way, rows
 * first and columns second. Both passes work on contiguous vectors through a
 * transposed temporary matrix. Matrices are generic (Mat): the element size of
 * the results is that of the input's row 0, so any element type the 1D
 * transform accepts works (in practice doubles).
 *
 * The object refers to its 1D transform without owning it: the two are
 * deleted separately, in either order, and the 1D transform must stay alive
 * while the separable one is used. Each forward or inverse transform sets the
 * 1D transform's size itself (to the width, then to the height), so it is
 * left prepared for the input's height. The input needs at least one row, all
 * rows as long as row 0, and the 1D transform must return at least n
 * elements for an input of length n.
 *
 * Choice where the definition leaves a member unset: `super_destructor` holds
 * the inherited destructor, the one the object keeps in its
 * `destructor` slot; nothing calls it.
 */
#ifndef ZU_SEPARABLE2D_H
#define ZU_SEPARABLE2D_H

#include "zu/transform.h"
#include "zu/transform2D.h"

#ifdef __cplusplus
extern "C" {
#endif

#define zu_separable2D_t_magic ((zu_magic_t)0x299270ffu)

typedef struct {
  zu_transform2D_t super;
  zu_magic_t magic;                         /* 0x299270ff */
  zu_transform_t *transform;                /* the 1D transform, not owned */
  void (*super_destructor)(zu_object_t *);  /* the inherited destructor */
} zu_separable2D_t;

/* Fills storage of sizeof(zu_separable2D_t) obtained from malloc: reserved is
 * passed as 0 and not read; transform is the 1D transform to apply along both
 * directions. The slots behave as follows:
 *   transform / itransform   rows, then columns, with the 1D forward/inverse;
 *   set_size(w, h)           1D set_size(w), then set_size(h);
 *   get_size(&w, &h)         both receive the 1D transform's size;
 *   get_output_size(&w, &h)  each adjusted as the 1D transform adjusts a length.
 * The object's destructor releases its storage only. */
zu_separable2D_t *zu_separable2D_t_instanciate(zu_separable2D_t *zu_this, int reserved,
                                               zu_transform_t *transform);

/* New separable object over `transform`: malloc'd storage filled by
 * zu_separable2D_t_instanciate. NULL when memory runs out. zu_separable2D_delete
 * releases it through its destructor slot (the 1D transform stays; a null
 * object is ignored). */
zu_separable2D_t *zu_separable2D_new(zu_transform_t *transform);
void zu_separable2D_delete(zu_separable2D_t *s);

#ifdef __cplusplus
}
#endif

#endif /* ZU_SEPARABLE2D_H */
