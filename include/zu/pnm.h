/*
 * zu/pnm.h — PNM image headers and binary grey-level images.
 */
#ifndef ZU_PNM_H
#define ZU_PNM_H

#include "zu/mat_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZU_PNM_H */
