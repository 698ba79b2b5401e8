/*
 * zu/transform.h — the one-dimensional transform interface.
 */
#ifndef ZU_TRANSFORM_H
#define ZU_TRANSFORM_H

#include "zu/types.h"
#include "zu/vec_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZU_TRANSFORM_H */
