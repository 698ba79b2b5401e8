// The turbo decoder kernels on SSE2: 4 frames per register in floats, 8 in
// 16 bits. Every x86-64 processor has it, so they need no target of their
// own; elsewhere the scalar kernels stand in.
#include "coding/turbo_kernels.hpp"

#if defined(__x86_64__)
ZU_TURBO_KERNEL(sse2, 4, 8, __attribute__((flatten)), __attribute__((flatten)))
#else
namespace zu::turbo {
const Kernel sse2_kernel = scalar_kernel;
}
#endif
