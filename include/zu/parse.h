/*
 * zu/parse.h — reading scalars, vectors and matrices back from the library's text notation.
 */
#ifndef ZU_PARSE_H
#define ZU_PARSE_H

#include "zu/mat_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZU_PARSE_H */
