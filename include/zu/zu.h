/*
 * zu/zu.h — the whole public API of libzu.
 */
#ifndef ZU_ZU_H
#define ZU_ZU_H

#include "zu/types.h"
#include "zu/cplx.h"
#include "zu/vec.h"
#include "zu/mat.h"
#include "zu/poly.h"
#include "zu/io.h"
#include "zu/memory.h"
#include "zu/random.h"
#include "zu/generator.h"
#include "zu/transform.h"
#include "zu/transform2D.h"
#include "zu/wavelet.h"
#include "zu/wavelet2D.h"
#include "zu/separable2D.h"
#include "zu/sourcestats.h"
#include "zu/gengauss.h"
#include "zu/trellis.h"
#include "zu/convcode.h"
#include "zu/convcode_distance.h"
#include "zu/channel.h"
#include "zu/siso.h"
#include "zu/modulation.h"
#include "zu/fading.h"
#include "zu/puncture.h"
#include "zu/hard_decision.h"
#include "zu/tailbiting.h"
#include "zu/bit_order.h"
#include "zu/crc.h"
#include "zu/turbo.h"
#include "zu/simd.h"

#endif /* ZU_ZU_H */
