/*
 * zu/mat_arith.h — matrix arithmetic and statistics.
 */
#ifndef ZU_MAT_ARITH_H
#define ZU_MAT_ARITH_H

#include "zu/mat_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZU_MAT_ARITH_H */
