// The lifting kernels on plain doubles: the fallback where no vector unit
// is known (other processors than x86-64), and the yardstick the vector
// kernels are held to.
#include "transform/lifting.hpp"
#include "transform/lifting_kernels.hpp"

ZU_LIFTING_KERNEL(scalar, 1, )
