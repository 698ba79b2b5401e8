/*
 * zu/wavelet.h — the one-dimensional lifting wavelet.
 */
#ifndef ZU_WAVELET_H
#define ZU_WAVELET_H

#include "zu/transform.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZU_WAVELET_H */
