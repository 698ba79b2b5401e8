// Sparse vectors as (positions, values) pairs: from and to dense vectors,
// and the inner product of two sparse vectors.
#include <cstdint>

#include "core/storage.hpp"
#include "zu/vec_gen.h"

namespace zu {
namespace {

// Zero test of the dense elements: NaN is not 0, -0.0 is.
inline bool nonzero(double x) { return !(x == 0.0); }
inline bool nonzero(int x) { return x != 0; }

inline double product_add(double s, double a, double b) { return s + a * b; }
inline int product_add(int s, int a, int b) { return int(unsigned(s) + unsigned(a) * unsigned(b)); }

template <class E> void to_sparse(const E *v, ivec *svi_out, E **sv_out) {
  idx_t n = length(v), count = 0;
  for (idx_t i = 0; i < n; i++) count += nonzero(v[i]);
  ivec svi = alloc<int>(count);
  E *sv = svi ? alloc<E>(count) : nullptr;
  if (!sv) {  // both NULL: the pair is made together or not at all
    vec_free(svi);
    *svi_out = nullptr;
    *sv_out = nullptr;
    return;
  }
  for (idx_t i = 0, k = 0; i < n; i++) {
    if (nonzero(v[i])) {
      svi[k] = i;
      sv[k] = v[i];
      k++;
    }
  }
  *svi_out = svi;
  *sv_out = sv;
}

template <class E> E *to_dense(const int *svi, const E *sv, int n) {
  idx_t entries = length(svi);
  if (n < 0) {
    // The largest position plus 1, without overflowing at INT_MAX (that
    // position is then the one left out) and never below 0.
    int top = -1;
    for (idx_t k = 0; k < entries; k++)
      if (svi[k] > top) top = svi[k];
    n = top < INT32_MAX ? top + 1 : INT32_MAX;
  }
  E *v = alloc<E>(n);
  if (!v) return v;
  set(v, zero<E>());
  for (idx_t k = 0; k < entries; k++)
    if (svi[k] >= 0 && svi[k] < n) v[svi[k]] = sv[k];
  return v;
}

template <class E> E inner_product(const int *svi1, const E *sv1, const int *svi2, const E *sv2) {
  idx_t n1 = length(svi1), n2 = length(svi2), a = 0, b = 0;
  E s = E(0);
  while (a < n1 && b < n2) {
    if (svi1[a] == svi2[b]) s = product_add(s, sv1[a++], sv2[b++]);
    else if (svi1[a] < svi2[b]) a++;
    else b++;
  }
  return s;
}

}  // namespace
}  // namespace zu

extern "C" {

void vec_to_spvec(vec v, ivec *svi_out, vec *sv_out) { zu::to_sparse(v, svi_out, sv_out); }
void ivec_to_spivec(ivec v, ivec *svi_out, ivec *sv_out) { zu::to_sparse(v, svi_out, sv_out); }

vec spvec_to_vec(ivec svi, vec sv, int n) { return zu::to_dense(svi, sv, n); }
ivec spivec_to_ivec(ivec svi, ivec sv, int n) { return zu::to_dense(svi, sv, n); }

double spvec_inner_product(ivec svi1, vec sv1, ivec svi2, vec sv2) {
  return zu::inner_product(svi1, sv1, svi2, sv2);
}
int spivec_inner_product(ivec svi1, ivec sv1, ivec svi2, ivec sv2) {
  return zu::inner_product(svi1, sv1, svi2, sv2);
}

}  // extern "C"
