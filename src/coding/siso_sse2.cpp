// The soft-in soft-out decoders on SSE2, two doubles per register: every
// x86-64 processor has it, so they need no target of their own.
#include "coding/siso_kernels.hpp"

ZU_SISO_KERNEL(sse2, 2, __attribute__((flatten)))
