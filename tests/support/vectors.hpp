// Helpers shared by the vector tests: vectors built from literal lists and
// read back as lists, and the bit pattern of a double for exact comparisons
// (signed zeros, NaN).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "zu/vec_storage.h"

namespace zu_test {

inline std::uint64_t bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

template <class E, class S> E *make_vector(const std::vector<S> &x) {
  E *v = static_cast<E *>(__Vec_new(sizeof(E), idx_t(x.size())));
  for (size_t i = 0; i < x.size(); i++) v[i] = static_cast<E>(x[i]);
  return v;
}

inline vec make(const std::vector<double> &x) { return make_vector<double>(x); }

// The elements of a vector, for comparison with a literal list.
template <class T> std::vector<T> contents(const T *v) { return std::vector<T>(v, v + Vec_length(const_cast<T *>(v))); }
inline ivec make_i(const std::vector<int> &x) { return make_vector<int>(x); }
inline bvec make_b(const std::vector<int> &x) { return make_vector<byte>(x); }
inline cvec make_c(const std::vector<cplx> &x) { return make_vector<cplx>(x); }

}  // namespace zu_test
