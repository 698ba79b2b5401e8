/*
 * zu/separable2D.h — a two-dimensional transform made of any one-dimensional one.
 */
#ifndef ZU_SEPARABLE2D_H
#define ZU_SEPARABLE2D_H

#include "zu/transform.h"
#include "zu/transform2D.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZU_SEPARABLE2D_H */
