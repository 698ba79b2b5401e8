// Internal reductions over vectors: the element-type differences of the sums
// (complex addition, the checked integer steps) live here once, for the
// vector and the matrix statistics alike.
#pragma once

#include <climits>

#include "arith.hpp"
#include "core/storage.hpp"
#include "zu/diagnostics.h"

namespace zu {

// One step of a vector sum: plain for doubles and complex numbers, watched
// for ints (below).
inline double sum_step(double s, double a) { return s + a; }
inline cplx sum_step(cplx s, cplx a) { return cplx_add(s, a); }

// One step of a watched integer sum: tests s + a before adding it, warns with
// the given texts, and returns the wrapped sum.
inline int checked_add(int s, int a, const char *underflow, const char *overflow) {
  if (a < 0 && s < INT_MIN - a) zu_warning(underflow);
  if (a > 0 && INT_MAX - a < s) zu_warning(overflow);
  return wrap_add(s, a);
}
inline int sum_step(int s, int a) { return checked_add(s, a, "underflow in ivec_sum", "overflow in ivec_sum"); }

// Sum of v[i1..i2] in index order from zero (0 when i2 < i1).
template <class E> E sum_between(const E *v, idx_t i1, idx_t i2) {
  E s = zero<E>();
  for (idx_t i = i1; i <= i2; i++) s = sum_step(s, v[i]);
  return s;
}

template <class E> E sum(const E *v) { return sum_between(v, 0, length(v) - 1); }

}  // namespace zu
