/*
 * zu/vec_arith.h — element-wise vector arithmetic, inner products, convolution and function application.
 */
#ifndef ZU_VEC_ARITH_H
#define ZU_VEC_ARITH_H

#include "zu/vec_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZU_VEC_ARITH_H */
