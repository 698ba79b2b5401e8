// The lifting kernels on SSE2, two doubles per register: every x86-64
// processor has it, so they need no target of their own.
#include "transform/lifting.hpp"

#if ZU_X86_KERNELS
#include "transform/lifting_kernels.hpp"

ZU_LIFTING_KERNEL(sse2, 2, )
#endif
