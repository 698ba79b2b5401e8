// The forward-backward kernels on AVX-512F, eight doubles per register,
// compiled for it function by function; the plan chooses them only where
// the processor has it. No fused multiply-add: the build forbids
// contraction (-ffp-contract=off), so a product and a sum stay two
// roundings.
#include "coding/bcjr_plan.hpp"

#if ZU_X86_KERNELS
// 64-byte vectors pass only between functions inlined into the AVX-512 ones.
#pragma GCC diagnostic ignored "-Wpsabi"
#include "coding/bcjr_kernels.hpp"

ZU_BCJR_KERNEL(avx512, 8, __attribute__((target("avx512f"), flatten)))
#endif
