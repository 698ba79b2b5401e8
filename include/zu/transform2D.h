/*
 * zu/transform2D.h — the two-dimensional transform interface.
 *
 * The same five operations as zu/transform.h, on matrices and with two
 * sizes (width, then height). Objects are called through their slots.
 *
 * Contract every implementation follows:
 *   transform        new matrix the caller owns; the input is left unchanged
 *   itransform       new matrix, the inverse of transform for the same
 *                    settings; the input is left unchanged
 *   get_output_size  replaces *width and *height by the dimensions of what
 *                    transform returns
 *   set_size         records the input dimensions and acquires working
 *                    storage, first releasing what an earlier size acquired;
 *                    a width or height of 0 releases it
 *   get_size         writes the recorded dimensions (0 when none)
 */
#ifndef ZU_TRANSFORM2D_H
#define ZU_TRANSFORM2D_H

#include "zu/types.h"
#include "zu/mat_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

#define zu_transform2D_t_magic ((zu_magic_t)0x46e2af32u)

typedef struct zu_transform2D_s zu_transform2D_t;

struct zu_transform2D_s {
  zu_object_t super;
  zu_magic_t magic; /* zu_transform2D_t_magic */
  Mat (*transform)(zu_transform2D_t *transform, Mat image);
  Mat (*itransform)(zu_transform2D_t *transform, Mat flat);
  void (*get_output_size)(zu_transform2D_t *transform, idx_t *width, idx_t *height);
  void (*set_size)(zu_transform2D_t *transform, idx_t width, idx_t height);
  void (*get_size)(zu_transform2D_t *transform, idx_t *width, idx_t *height);
};

/* Instanciation step of the interface, run by its classes before their own:
 * zu_object_t_instanciate, then `magic` and the common `type` set to
 * zu_transform2D_t_magic. The operation slots are left null for the class
 * to fill. Returns zu_this. */
zu_transform2D_t *zu_transform2D_t_instanciate(zu_transform2D_t *zu_this);

#ifdef __cplusplus
}
#endif

#endif /* ZU_TRANSFORM2D_H */
