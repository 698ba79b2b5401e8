/*
 * zu/mat.h — everything about matrices: storage, arithmetic and statistics.
 */
#ifndef ZU_MAT_H
#define ZU_MAT_H

#include "zu/vec.h"
#include "zu/mat_storage.h"
#include "zu/mat_arith.h"

#endif /* ZU_MAT_H */
