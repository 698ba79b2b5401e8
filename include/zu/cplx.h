/*
 * zu/cplx.h — the complex scalar of libzu and its inline arithmetic.
 *
 * The vector and matrix operations apply exactly these formulas element by
 * element, so their rounding and overflow behaviour is fixed here.
 */
#ifndef ZU_CPLX_H
#define ZU_CPLX_H

#include <math.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A complex number: real part r, then imaginary part i. Passed by value. */
typedef struct {
  double r;
  double i;
} cplx;

extern const cplx cplx_0; /* 0 + 0i */
extern const cplx cplx_1; /* 1 + 0i */
extern const cplx cplx_I; /* 0 + 1i */

static inline cplx cplx_new(double r, double i) {
  cplx z;
  z.r = r;
  z.i = i;
  return z;
}

static inline cplx cplx_add(cplx x, cplx y) { return cplx_new(x.r + y.r, x.i + y.i); }
static inline cplx cplx_sub(cplx x, cplx y) { return cplx_new(x.r - y.r, x.i - y.i); }

/* (a·c − b·d) + (a·d + b·c)i */
static inline cplx cplx_mul(cplx x, cplx y) {
  return cplx_new(x.r * y.r - x.i * y.i, x.r * y.i + x.i * y.r);
}

/* Product with a real: a·s + b·s i */
static inline cplx cplx_mul_real(cplx x, double s) { return cplx_new(x.r * s, x.i * s); }

static inline cplx cplx_conj(cplx x) { return cplx_new(x.r, -x.i); }
static inline cplx cplx_neg(cplx x) { return cplx_new(-x.r, -x.i); }

/* a² + b² */
static inline double cplx_norm(cplx x) { return x.r * x.r + x.i * x.i; }

/* x / y by the scaled (Smith) method, which never forms c² + d² and so does
 * not overflow for large but representable operands. */
static inline cplx cplx_div(cplx x, cplx y) {
  double t, h;
  if (fabs(y.r) < fabs(y.i)) {
    t = y.r / y.i;
    h = y.i + y.r * t;
    return cplx_new((x.r * t + x.i) / h, (x.i * t - x.r) / h);
  }
  t = y.i / y.r;
  h = y.r + y.i * t;
  return cplx_new((x.r + x.i * t) / h, (x.i - x.r * t) / h);
}

/* 1 / y: the quotient with x = 1 + 0i. */
static inline cplx cplx_inv(cplx y) { return cplx_div(cplx_new(1.0, 0.0), y); }

/* |x| = m·√(1 + (s/m)²) with m, s the larger and smaller of |a|, |b|. */
static inline double cplx_mod(cplx x) {
  double p = fabs(x.r), q = fabs(x.i), m, s;
  if (p + q == 0.0) return 0.0;
  m = p > q ? p : q;
  s = p > q ? q : p;
  s /= m;
  return m * sqrt(1.0 + s * s);
}

static inline int cplx_eq(cplx x, cplx y) { return x.r == y.r && x.i == y.i; }

#ifdef __cplusplus
}
#endif

#endif /* ZU_CPLX_H */
