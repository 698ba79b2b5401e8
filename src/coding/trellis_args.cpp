// The checks that keep the decoders inside their tables, and the results
// they give when no path exists or their arguments are refused.
#include <limits>

#include "coding/trellis.hpp"
#include "zu/diagnostics.h"

namespace zu::trellis {

bool usable(const char *decoder, mat metrics, imat trellis, const Shape &sh) {
  const idx_t rows = height(untyped(metrics));
  if (rows < sh.L) {
    zu_warning("%s: the metric matrix has %d rows for %d labels", decoder, rows, sh.L);
    return false;
  }
  for (idx_t l = 0; l < sh.L; l++)
    for (idx_t s = 0; s < sh.S; s++) {
      const int x = trellis[l][s];
      if (x != NULL_INDEX && (x < 0 || x >= sh.S)) {
        zu_warning("%s: trellis[%d][%d] = %d is not a state of 0 .. %d", decoder, l, s, x, sh.S - 1);
        return false;
      }
    }
  return true;
}

ivec no_path(idx_t T) {
  ivec r = alloc<int>(T);
  if (r) std::fill(r, r + T, int(NULL_INDEX));
  return r;
}

mat no_probabilities(const Shape &sh) {
  mat r = mat_new<double>(sh.L, sh.T);
  if (r) mat_set(r, std::numeric_limits<double>::quiet_NaN());
  return r;
}

}  // namespace zu::trellis
