/*
 * zu/vec_gen.h — regular and random vector generators, bit packing and sparse vectors.
 */
#ifndef ZU_VEC_GEN_H
#define ZU_VEC_GEN_H

#include "zu/vec_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZU_VEC_GEN_H */
