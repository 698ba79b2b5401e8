// Medians: the mean of the two middle elements of a sorted clone.
#include <cstdint>

#include "io/diagnostics.hpp"
#include "core/storage.hpp"
#include "zu/diagnostics.h"
#include "zu/vec_search.h"
#include "zu/vec_stats.h"

namespace zu {
namespace {

// The int median adds the two middle elements in 64 bits, so the truncated
// mean is exact for every pair of ints and always fits an int again.
inline double middle(double a, double b) { return (a + b) * 0.5; }
inline int middle(int a, int b) { return int((std::int64_t(a) + b) / 2); }

template <class E> E median(E *v, void (*sort)(E *)) {
  idx_t n = length(v);
  if (n == 0) {
    zu_warning("Undefined median value for vector of size 0. Return 0.\n");
    return E(0);
  }
  if (n == 1) return v[0];
  E *c = clone(v);
  if (!c) {  // no room for the sorted copy (reported): no median
    if constexpr (std::is_same_v<E, double>) return std::nan("");
    else return E(0);
  }
  sort(c);
  E m = middle(c[(n - 1) / 2], c[n / 2]);
  vec_free(c);
  return m;
}

}  // namespace
}  // namespace zu

extern "C" {
double vec_median(vec v) { const zu::Entry entered(__func__); return zu::median(v, vec_sort); }
int ivec_median(ivec v) { const zu::Entry entered(__func__); return zu::median(v, ivec_sort); }
}
