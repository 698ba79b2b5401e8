/*
 * zu/mat_storage.h — matrix storage: matrices as vectors of row vectors.
 */
#ifndef ZU_MAT_STORAGE_H
#define ZU_MAT_STORAGE_H

#include "zu/vec_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZU_MAT_STORAGE_H */
