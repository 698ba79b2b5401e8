// The choice of the lifting kernel: the only place where the machine
// decides how a line is lifted.
#include "transform/lifting.hpp"

namespace zu::lifting {
namespace {
thread_local const char *latest = "none";
}

const Kernel &kernel_at(cpu::Level level) {
  switch (level) {
#if ZU_X86_KERNELS
    case cpu::Level::avx512: return avx512_kernel;
    case cpu::Level::avx2: return avx2_kernel;
    case cpu::Level::sse2: return sse2_kernel;
#endif
    default: break;
  }
  return scalar_kernel;
}

const Kernel &kernel() {
  const Kernel &k = kernel_at(cpu::level());
  latest = k.name;
  return k;
}

const char *last_kernel() { return latest; }

}  // namespace zu::lifting
