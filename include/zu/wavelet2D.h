/*
 * zu/wavelet2D.h — the two-dimensional lifting wavelet.
 */
#ifndef ZU_WAVELET2D_H
#define ZU_WAVELET2D_H

#include "zu/transform2D.h"
#include "zu/wavelet.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZU_WAVELET2D_H */
