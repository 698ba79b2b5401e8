// Element-wise arithmetic with a scalar and between two vectors.
#include "zu/vec_arith.h"

#include "vec/arith.hpp"

namespace zu {

// The reciprocal of a complex divisor by the scaled method, in the two
// branches' own closed forms ((t/h, −1/h) or (1/h, −t/h)), which keep the
// signs of zeros that a general quotient with dividend 1 + 0i could change.
inline cplx scaled_reciprocal(cplx d) {
  double t, h;
  if (std::fabs(d.r) < std::fabs(d.i)) {
    t = d.r / d.i;
    h = d.i + d.r * t;
    return cplx{t / h, -1.0 / h};
  }
  t = d.i / d.r;
  h = d.r + d.i * t;
  return cplx{1.0 / h, -t / h};
}

// The element formulas shared by the in-place and the new forms.
constexpr auto add = [](auto x, auto y) { return x + y; };
constexpr auto sub = [](auto x, auto y) { return x - y; };
constexpr auto mul = [](auto x, auto y) { return x * y; };
constexpr auto div = [](auto x, auto y) { return x / y; };

}  // namespace zu

extern "C" {

// ---- with a scalar ----
void vec_incr(vec v, double a) { zu::map_f64(v, [a](auto x) { return x + a; }); }
void vec_decr(vec v, double a) { zu::map_f64(v, [a](auto x) { return x - a; }); }
void vec_mul_by(vec v, double a) { zu::map_f64(v, [a](auto x) { return x * a; }); }
void vec_div_by(vec v, double a) {
  const double r = 1.0 / a;
  zu::map_f64(v, [r](auto x) { return x * r; });
}

void ivec_incr(ivec v, int a) { zu::map(v, [a](int x) { return zu::wrap_add(x, a); }); }
void ivec_decr(ivec v, int a) { zu::map(v, [a](int x) { return zu::wrap_sub(x, a); }); }
void ivec_mul_by(ivec v, int a) { zu::map(v, [a](int x) { return zu::wrap_mul(x, a); }); }
void ivec_div_by(ivec v, int a) { zu::map(v, [a](int x) { return zu::trunc_div(x, a); }); }

void cvec_incr_real(cvec v, double a) { zu::map(v, [a](cplx x) { return cplx{x.r + a, x.i}; }); }
void cvec_decr_real(cvec v, double a) { zu::map(v, [a](cplx x) { return cplx{x.r - a, x.i}; }); }
void cvec_mul_by_real(cvec v, double a) { zu::map(v, [a](cplx x) { return cplx_mul_real(x, a); }); }
void cvec_div_by_real(cvec v, double a) {
  const double r = 1.0 / a;
  zu::map(v, [r](cplx x) { return cplx_mul_real(x, r); });
}
void cvec_incr(cvec v, cplx a) { zu::map(v, [a](cplx x) { return cplx_add(x, a); }); }
void cvec_decr(cvec v, cplx a) { zu::map(v, [a](cplx x) { return cplx_sub(x, a); }); }
void cvec_mul_by(cvec v, cplx a) { zu::map(v, [a](cplx x) { return cplx_mul(x, a); }); }
void cvec_div_by(cvec v, cplx a) {
  const cplx r = zu::scaled_reciprocal(a);
  zu::map(v, [r](cplx x) { return cplx_mul(x, r); });
}
void cvec_conj(cvec v) { zu::map(v, [](cplx x) { return cplx_conj(x); }); }

// ---- vector with vector ----
void vec_add(vec v1, vec v2) { zu::map2_f64(v1, v2, zu::add); }
void vec_sub(vec v1, vec v2) { zu::map2_f64(v1, v2, zu::sub); }
void vec_mul(vec v1, vec v2) { zu::map2_f64(v1, v2, zu::mul); }
void vec_div(vec v1, vec v2) { zu::map2_f64(v1, v2, zu::div); }

void ivec_add(ivec v1, ivec v2) { zu::map2(v1, v2, zu::wrap_add); }
void ivec_sub(ivec v1, ivec v2) { zu::map2(v1, v2, zu::wrap_sub); }
void ivec_mul(ivec v1, ivec v2) { zu::map2(v1, v2, zu::wrap_mul); }
void ivec_div(ivec v1, ivec v2) { zu::map2(v1, v2, zu::trunc_div); }

void cvec_add(cvec v1, cvec v2) { zu::map2(v1, v2, cplx_add); }
void cvec_sub(cvec v1, cvec v2) { zu::map2(v1, v2, cplx_sub); }
void cvec_mul(cvec v1, cvec v2) { zu::map2(v1, v2, cplx_mul); }
void cvec_div(cvec v1, cvec v2) { zu::map2(v1, v2, cplx_div); }
void cvec_conj_mul(cvec v1, cvec v2) {
  zu::map2(v1, v2, [](cplx x, cplx y) { return cplx_mul(x, cplx_conj(y)); });
}

// ---- new forms: what the in-place operation leaves in a clone of v1 ----
vec vec_new_add(vec v1, vec v2) { return zu::new_map2(v1, v2, zu::add); }
vec vec_new_sub(vec v1, vec v2) { return zu::new_map2(v1, v2, zu::sub); }
vec vec_new_mul(vec v1, vec v2) { return zu::new_map2(v1, v2, zu::mul); }
vec vec_new_div(vec v1, vec v2) { return zu::new_map2(v1, v2, zu::div); }
ivec ivec_new_add(ivec v1, ivec v2) { return zu::new_map2(v1, v2, zu::wrap_add); }
ivec ivec_new_sub(ivec v1, ivec v2) { return zu::new_map2(v1, v2, zu::wrap_sub); }
ivec ivec_new_mul(ivec v1, ivec v2) { return zu::new_map2(v1, v2, zu::wrap_mul); }
ivec ivec_new_div(ivec v1, ivec v2) { return zu::new_map2(v1, v2, zu::trunc_div); }

}  // extern "C"
