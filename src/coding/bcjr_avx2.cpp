// The forward-backward kernels on AVX2, four doubles per register, compiled
// for it function by function; the plan chooses them only where the
// processor has it. AVX2 alone enables no fused multiply-add, and the build
// forbids contraction, so every lane gets the scalar operations.
#include "coding/bcjr_plan.hpp"

#if ZU_X86_KERNELS
// 32-byte vectors pass only between functions inlined into the AVX2 ones.
#pragma GCC diagnostic ignored "-Wpsabi"
#include "coding/bcjr_kernels.hpp"

ZU_BCJR_KERNEL(avx2, 4, __attribute__((target("avx2"), flatten)))
#endif
