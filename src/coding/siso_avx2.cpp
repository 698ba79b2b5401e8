// The soft-in soft-out decoders on AVX2, four doubles per register,
// compiled for it function by function; kernel() chooses them only where
// the processor has it. AVX2 alone enables no fused multiply-add, and the
// build forbids contraction, so every lane gets the scalar operations.
// Elsewhere than on x86-64 they are built as plain code, never chosen.
#include "coding/siso_kernels.hpp"

#if defined(__x86_64__)
ZU_SISO_KERNEL(avx2, 4, __attribute__((target("avx2"), flatten)))
#else
ZU_SISO_KERNEL(avx2, 4, __attribute__((flatten)))
#endif
