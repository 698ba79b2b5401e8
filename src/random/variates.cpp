// zu_rand and zu_randn, and the rare steps of the ziggurat.
#include "variates.hpp"

#include <cmath>

#include "zu/random.h"

namespace zu {

double normal_slow(Generator &g, std::uint32_t u) {
  for (;;) {
    unsigned i = u & 255u;
    double x = double(u) * zwn[i];
    double s = (u & 0x800u) ? 1.0 : -1.0;
    if (u < zkn[i]) return s * x;
    if (i == 0) {
      // Base block beyond r: sample the tail x > r.
      double y;
      do {
        x = -std::log(to_real3(rand_int32(g))) * kZigguratInvR;
        y = -std::log(to_real3(rand_int32(g)));
      } while (x * x > 2.0 * y);
      return s * (x + kZigguratR);
    }
    // A wedge of block i: accept under the density.
    double U = to_real3(rand_int32(g));
    if (std::exp(-(x * x) / 2.0) - zfn[i] > (zfn[i - 1] - zfn[i]) * U) return s * x;
    u = rand_int32(g);
  }
}

}  // namespace zu

extern "C" {

double zu_rand(void) { return zu::uniform(); }

double zu_randn(void) { return zu::normal(); }

}  // extern "C"
