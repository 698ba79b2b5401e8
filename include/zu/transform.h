/*
 * zu/transform.h — the one-dimensional transform interface.
 *
 * An abstract class: only its implementations (the lifting wavelet, ...) are
 * instantiated. An object is reached through the five slots below, called
 * directly or through the __zu_transform* wrappers.
 *
 * Contract every implementation follows:
 *   transform        new vector the caller owns; the input is left unchanged
 *   itransform       new vector, the inverse of transform for the same
 *                    settings; the input is left unchanged
 *   get_output_size  replaces *input_size by the length transform returns
 *   set_size         records the input length and acquires working storage
 *                    for it, first releasing what an earlier size acquired;
 *                    0 releases it
 *   get_size         writes the recorded length (0 when none)
 */
#ifndef ZU_TRANSFORM_H
#define ZU_TRANSFORM_H

#include "zu/types.h"
#include "zu/vec_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

#define zu_transform_t_magic ((zu_magic_t)0xaa709ce4u)

typedef struct zu_transform_s zu_transform_t;

struct zu_transform_s {
  zu_object_t super;
  zu_magic_t magic; /* zu_transform_t_magic */
  Vec (*transform)(zu_transform_t *transform, Vec input);
  Vec (*itransform)(zu_transform_t *transform, Vec flat);
  void (*get_output_size)(zu_transform_t *transform, idx_t *input_size);
  void (*set_size)(zu_transform_t *transform, idx_t length);
  void (*get_size)(zu_transform_t *transform, idx_t *length);
};

/* Instanciation step of the interface, run by its classes before their own:
 * zu_object_t_instanciate, then `magic` and the common `type` set to
 * zu_transform_t_magic. The operation slots are left null for the class to
 * fill. Returns zu_this. */
zu_transform_t *zu_transform_t_instanciate(zu_transform_t *zu_this);

/* Calls the slot of the same name with the same arguments. */
Vec __zu_transform(zu_transform_t *transform, Vec v);
Vec __zu_itransform(zu_transform_t *transform, Vec v);
void __zu_transform_get_output_size(zu_transform_t *transform, idx_t *input_size);
void __zu_transform_set_size(zu_transform_t *transform, idx_t length);
void __zu_transform_get_size(zu_transform_t *transform, idx_t *length);

#ifdef __cplusplus
}
#endif

#endif /* ZU_TRANSFORM_H */
