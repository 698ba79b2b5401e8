// Internal reductions over vectors: the element-type differences of the sums
// (complex addition, the checked integer steps) live here once, for the
// vector and the matrix statistics alike.
#pragma once

#include <climits>

#include "core/storage.hpp"
#include "zu/diagnostics.h"

namespace zu {

inline double add(double a, double b) { return a + b; }
inline cplx add(cplx a, cplx b) { return cplx_add(a, b); }

// Two's complement sum without signed overflow.
inline int wrap_add(int a, int b) {
  return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

// One step of a watched integer sum: tests s + a before adding it, warns with
// the given texts, and returns the wrapped sum.
inline int checked_add(int s, int a, const char *underflow, const char *overflow) {
  if (a < 0 && s < INT_MIN - a) zu_warning(underflow);
  if (a > 0 && INT_MAX - a < s) zu_warning(overflow);
  return wrap_add(s, a);
}
inline int add(int a, int b) { return checked_add(a, b, "underflow in ivec_sum", "overflow in ivec_sum"); }

// Sum of v[i1..i2] in index order from zero (0 when i2 < i1).
template <class E> E sum_between(const E *v, idx_t i1, idx_t i2) {
  E s = zero<E>();
  for (idx_t i = i1; i <= i2; i++) s = add(s, v[i]);
  return s;
}

template <class E> E sum(const E *v) { return sum_between(v, 0, length(v) - 1); }

}  // namespace zu
