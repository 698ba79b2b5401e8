// One-argument element functions and the application of caller functions.
#include <cmath>

#include "zu/vec_arith.h"
#include "vec/arith.hpp"

namespace {

// −x when x < 0: the comparison is false for −0 and NaN, which stay as they
// are. On pairs the same choice is made lane by lane: the sign bit is flipped
// exactly in the lanes where x < 0.
constexpr auto abs_below_zero = [](auto x) {
  if constexpr (std::is_same_v<decltype(x), zu::f64x2>) {
    using u64x2 = unsigned long long __attribute__((vector_size(16)));
    const u64x2 sign = {1ull << 63, 1ull << 63};
    u64x2 below = (u64x2)(x < 0.0);  // all ones where x < 0
    return (zu::f64x2)((u64x2)x ^ (below & sign));
  } else {
    return x < 0 ? -x : x;
  }
};

}  // namespace

extern "C" {

void vec_neg(vec v) { zu::map_f64(v, [](auto x) { return -x; }); }
void ivec_neg(ivec v) { zu::map(v, zu::wrap_neg); }
void cvec_neg(cvec v) { zu::map(v, cplx_neg); }
void vec_sqr(vec v) { zu::map_f64(v, [](auto x) { return x * x; }); }
void ivec_sqr(ivec v) { zu::map(v, [](int x) { return zu::wrap_mul(x, x); }); }
void cvec_abssqr(cvec v) { zu::map(v, [](cplx x) { return cplx{cplx_norm(x), 0.0}; }); }
void vec_sqrt(vec v) { zu::map(v, [](double x) { return x >= 0 ? std::sqrt(x) : x; }); }
void vec_log(vec v) { zu::map(v, [](double x) { return std::log(x); }); }
void vec_log10(vec v) { zu::map(v, [](double x) { return std::log10(x); }); }
void vec_exp(vec v) { zu::map(v, [](double x) { return std::exp(x); }); }
void vec_abs(vec v) { zu::map_f64(v, abs_below_zero); }
void ivec_abs(ivec v) { zu::map(v, zu::wrap_abs); }
void vec_pow(vec v, double a) { zu::map(v, [a](double x) { return std::pow(x, a); }); }

vec vec_new_abs(vec v) { return zu::new_map<double>(v, [](double x) { return abs_below_zero(x); }); }
ivec ivec_new_abs(ivec v) { return zu::new_map<int>(v, zu::wrap_abs); }
vec cvec_new_abs(cvec v) { return zu::new_map<double>(v, cplx_mod); }
vec vec_new_pow(vec v, double a) {
  return zu::new_map<double>(v, [a](double x) { return std::pow(x, a); });
}

void vec_apply_function(vec v, zu_function_t function, zu_args_t args) {
  zu::map(v, [=](double x) { return function(x, args); });
}
vec vec_new_apply_function(vec v, zu_function_t function, zu_args_t args) {
  return zu::new_map<double>(v, [=](double x) { return function(x, args); });
}
ivec ivec_apply_function(ivec v, zu_ifunction_t function, zu_args_t args) {
  zu::map(v, [=](int x) { return function(x, args); });
  return v;
}
ivec ivec_new_apply_function(ivec v, zu_ifunction_t function, zu_args_t args) {
  return zu::new_map<int>(v, [=](int x) { return function(x, args); });
}

double zu_apply_plain(double x, zu_args_t args) {
  return static_cast<const zu_plain_args_t *>(args)->function(x);
}
int zu_iapply_plain(int x, zu_args_t args) {
  return static_cast<const zu_iplain_args_t *>(args)->function(x);
}

}  // extern "C"
