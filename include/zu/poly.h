/*
 * zu/poly.h — polynomial vectors, which exist for printing.
 */
#ifndef ZU_POLY_H
#define ZU_POLY_H

#include "zu/vec_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZU_POLY_H */
