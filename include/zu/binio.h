/*
 * zu/binio.h — binary vector and matrix records, and packed bit files.
 */
#ifndef ZU_BINIO_H
#define ZU_BINIO_H

#include "zu/mat_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZU_BINIO_H */
