// The soft-in soft-out decoders on plain doubles: the fallback where no
// vector unit is known (other processors than x86-64), the kernel of the
// smallest trellises, and the yardstick the vector kernels are held to.
#include "coding/siso_kernels.hpp"

ZU_SISO_KERNEL(scalar, 1, __attribute__((flatten)))
