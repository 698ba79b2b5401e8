/*
 * zu/random.h — the MT19937 generator, uniform, normal and sampled variates.
 */
#ifndef ZU_RANDOM_H
#define ZU_RANDOM_H

#include "zu/mat_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZU_RANDOM_H */
