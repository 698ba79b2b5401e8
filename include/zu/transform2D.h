/*
 * zu/transform2D.h — the two-dimensional transform interface.
 */
#ifndef ZU_TRANSFORM2D_H
#define ZU_TRANSFORM2D_H

#include "zu/types.h"
#include "zu/mat_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZU_TRANSFORM2D_H */
