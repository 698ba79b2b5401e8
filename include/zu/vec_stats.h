/*
 * zu/vec_stats.h — vector sums, means, variances, norms, extremes, selection and medians.
 */
#ifndef ZU_VEC_STATS_H
#define ZU_VEC_STATS_H

#include "zu/vec_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZU_VEC_STATS_H */
