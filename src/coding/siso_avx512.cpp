// The soft-in soft-out decoders on AVX-512F, eight doubles per register,
// compiled for it function by function; kernel() chooses them only where
// the processor has it. No fused multiply-add: the build forbids
// contraction (-ffp-contract=off), so a product and a sum stay two
// roundings. Elsewhere than on x86-64 they are built as plain code, never
// chosen.
// 64-byte vectors pass only between functions inlined into the AVX-512 ones.
#pragma GCC diagnostic ignored "-Wpsabi"
#include "coding/siso_kernels.hpp"

#if defined(__x86_64__)
ZU_SISO_KERNEL(avx512, 8, __attribute__((target("avx512f"), flatten)))
#else
ZU_SISO_KERNEL(avx512, 8, __attribute__((flatten)))
#endif
