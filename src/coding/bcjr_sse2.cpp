// The forward-backward kernels on SSE2, two doubles per register: every
// x86-64 processor has it, so they need no target of their own.
#include "coding/bcjr_plan.hpp"

#if ZU_X86_KERNELS
#include "coding/bcjr_kernels.hpp"

ZU_BCJR_KERNEL(sse2, 2, __attribute__((flatten)))
#endif
