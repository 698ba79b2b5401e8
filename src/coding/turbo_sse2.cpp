// The turbo decoder kernels on SSE2: 4 frames per register in floats, 8 in
// 16 bits. Every x86-64 processor has it, so they need no target of their
// own. Elsewhere this file compiles to nothing and the scalar kernels
// serve.
#include "coding/turbo.hpp"

#if ZU_X86_KERNELS
#include "coding/turbo_kernels.hpp"

ZU_TURBO_KERNEL(sse2, 4, 8, __attribute__((flatten)), __attribute__((flatten)))
#endif
