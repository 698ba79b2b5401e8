// The turbo decoder kernels on AVX2: 8 frames per register in floats, 16 in
// 16 bits, compiled for it function by function; the decoder chooses them
// only where the processor has it. AVX2 alone enables no fused
// multiply-add, and the build forbids contraction.
#include "coding/turbo.hpp"

#if ZU_X86_KERNELS
// Wide vectors pass only between functions inlined into the kernels below.
#pragma GCC diagnostic ignored "-Wpsabi"
#include "coding/turbo_kernels.hpp"

ZU_TURBO_KERNEL(avx2, 8, 16, __attribute__((target("avx2"), flatten)), __attribute__((target("avx2"), flatten)))
#endif
