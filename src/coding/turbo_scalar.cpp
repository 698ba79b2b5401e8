// The turbo decoder kernels on plain numbers, one frame at a time: the
// fallback where no vector unit is known (other processors than x86-64),
// the yardstick the vector kernels are held to, and the double-precision
// reference decoder.
#include "coding/turbo_kernels.hpp"

ZU_TURBO_KERNEL(scalar, 1, 1, , )

namespace zu::turbo {

void double_max_log(const Half<double> &h) { kernels::run<double, 1, kernels::Max_log>(h); }
void double_log_map(const Half<double> &h) { kernels::run<double, 1, kernels::Log_map>(h); }

}  // namespace zu::turbo
