/*
 * zu/wav.h — PCM WAV audio files.
 */
#ifndef ZU_WAV_H
#define ZU_WAV_H

#include "zu/mat_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif

#endif /* ZU_WAV_H */
