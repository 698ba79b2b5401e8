/*
 * zu/vec_search.h — vector search, counting, replacement, sorting and set operations.
 */
#ifndef ZU_VEC_SEARCH_H
#define ZU_VEC_SEARCH_H

#include "zu/vec_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZU_VEC_SEARCH_H */
