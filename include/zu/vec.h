/*
 * zu/vec.h — everything about vectors: storage, arithmetic, search and
 * sorting, statistics, generators.
 */
#ifndef ZU_VEC_H
#define ZU_VEC_H

#include "zu/vec_storage.h"
#include "zu/vec_arith.h"
#include "zu/vec_search.h"
#include "zu/vec_stats.h"
#include "zu/vec_gen.h"

#endif /* ZU_VEC_H */
