// Inner products and full linear convolution. Every sum adds its terms in
// increasing index from +0: the order is part of the result, so these loops
// are deliberately left as plain running sums.
#include "zu/vec_arith.h"
#include "vec/arith.hpp"

namespace zu {

template <class Acc, class A, class B, class Term>
Acc running_sum(const A *v1, const B *v2, Term term) {
  idx_t n = length(v1);
  Acc s = 0;
  for (idx_t i = 0; i < n; i++) s = s + term(v1[i], v2[i]);
  return s;
}

// Adds a·y[j] to out[j] for j below n; out is a fresh vector distinct from y.
inline void add_scaled(double *out, double a, const double *y, idx_t n) {
  idx_t j = 0;
  for (; j + 2 <= n; j += 2) store2(out + j, load2(out + j) + a * load2(y + j));
  for (; j < n; j++) out[j] = out[j] + a * y[j];
}
inline void add_scaled(int *out, int a, const int *y, idx_t n) {
  for (idx_t j = 0; j < n; j++) out[j] = wrap_add(out[j], wrap_mul(a, y[j]));
}

template <class E> E *conv(const E *v1, const E *v2) {
  idx_t n1 = length(v1), n2 = length(v2);
  // Two empty operands would give length −1: they give an empty vector.
  const std::int64_t wide = (n1 == 0 && n2 == 0) ? 0 : std::int64_t(n1) + n2 - 1;
  if (wide > INT32_MAX) {
    zu_warning("conv: %d and %d elements give more than one vector holds", int(n1), int(n2));
    return nullptr;
  }
  E *w = new_set(E(0), idx_t(wide));
  if (!w) return w;
  for (idx_t i = 0; i < n1; i++) add_scaled(w + i, v1[i], v2, n2);
  return w;
}

}  // namespace zu

extern "C" {

double vec_inner_product(vec v1, vec v2) {
  return zu::running_sum<double>(v1, v2, [](double x, double y) { return x * y; });
}

double vec_inner_product_robust(vec v1, vec v2) {
  idx_t n = zu::length(v1);
  if (n == 0) return 0.0;
  double s = v1[0] * v2[0], c = 0.0;
  for (idx_t i = 1; i < n; i++) {
    double y = v1[i] * v2[i] - c;
    double t = s + y;
    c = (t - s) - y;
    s = t;
  }
  return s;
}

int ivec_inner_product(ivec v1, ivec v2) {
  return int(zu::running_sum<unsigned>(
      v1, v2, [](int x, int y) { return unsigned(x) * unsigned(y); }));
}
double vecivec_inner_product(vec v1, ivec v2) {
  return zu::running_sum<double>(v1, v2, [](double x, int y) { return x * double(y); });
}
int bvecivec_inner_product(bvec v1, ivec v2) {
  return int(zu::running_sum<unsigned>(
      v1, v2, [](byte x, int y) { return unsigned(x) * unsigned(y); }));
}

vec vec_conv(vec v1, vec v2) { return zu::conv(v1, v2); }
ivec ivec_conv(ivec v1, ivec v2) { return zu::conv(v1, v2); }

}  // extern "C"
