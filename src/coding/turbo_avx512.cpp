// The turbo decoder kernels on AVX-512: 16 frames per register in floats
// (AVX-512F), 32 in 16 bits (AVX-512BW, which the decoder checks for on its
// own). No fused multiply-add: the build forbids contraction.
#include "coding/turbo.hpp"

#if ZU_X86_KERNELS
// Wide vectors pass only between functions inlined into the kernels below.
#pragma GCC diagnostic ignored "-Wpsabi"
#include "coding/turbo_kernels.hpp"

ZU_TURBO_KERNEL(avx512, 16, 32, __attribute__((target("avx512f"), flatten)),
                __attribute__((target("avx512f,avx512bw"), flatten)))
#endif
