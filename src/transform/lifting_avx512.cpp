// The lifting kernels on AVX-512F, eight doubles per register, compiled for
// it function by function; kernel() chooses them only where the processor
// has it. No fused multiply-add: the build forbids contraction
// (-ffp-contract=off), so a product and a sum stay two roundings.
#include "transform/lifting.hpp"

#if ZU_X86_KERNELS
// As in lifting_avx2.cpp: 64-byte vectors only between functions inlined
// into the AVX-512 ones.
#pragma GCC diagnostic ignored "-Wpsabi"
#include "transform/lifting_kernels.hpp"

ZU_LIFTING_KERNEL(avx512, 8, __attribute__((target("avx512f"), flatten)))
#endif
