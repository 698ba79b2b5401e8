// The lifting kernels on AVX2, four doubles per register, compiled for it
// function by function; kernel() chooses them only where the processor has
// it. AVX2 alone enables no fused multiply-add, and the build forbids
// contraction, so every element gets the scalar operations.
#include "transform/lifting.hpp"

#if ZU_X86_KERNELS
// The kernels pass 32-byte vectors between inline functions, which GCC warns
// about for callers without AVX; they are only ever inlined into the AVX2
// functions below, so no such call exists.
#pragma GCC diagnostic ignored "-Wpsabi"
#include "transform/lifting_kernels.hpp"

ZU_LIFTING_KERNEL(avx2, 4, __attribute__((target("avx2"), flatten)))
#endif
