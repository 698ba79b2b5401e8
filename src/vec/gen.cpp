// Regular sequences: ranges, arithmetic and geometric progressions, roots of
// unity.
#include <cmath>

#include "core/storage.hpp"
#include "zu/vec_gen.h"

namespace zu {
namespace {

// Element arithmetic of the progressions: ints wrap modulo 2^32, bytes keep
// the low 8 bits, complex numbers use the complex operations.
inline double step_add(double a, double b) { return a + b; }
// Adding as unsigned keeps the wrap defined, where signed overflow would not be: INT_MAX + 1 gives
// INT_MIN.
inline int step_add(int a, int b) { return int(unsigned(a) + unsigned(b)); }
inline byte step_add(byte a, byte b) { return byte(unsigned(a) + unsigned(b)); }
inline cplx step_add(cplx a, cplx b) { return cplx_add(a, b); }
inline double step_mul(double a, double b) { return a * b; }
inline int step_mul(int a, int b) { return int(unsigned(a) * unsigned(b)); }
// Only the low byte of the product survives: 30 * 10 = 300 gives 44.
inline byte step_mul(byte a, byte b) { return byte(unsigned(a) * unsigned(b)); }
inline cplx step_mul(cplx a, cplx b) { return cplx_mul(a, b); }

// Element i becomes i + offset, converted as an int (bytes wrap at 256).
template <class E> void range(E *v, int offset) {
  idx_t n = length(v);
  // The callers here pass offset 0 or 1, so i + offset is at most n and cannot overflow before the
  // conversion. A byte vector of 256 elements with offset 1 ends in 0.
  for (idx_t i = 0; i < n; i++) v[i] = convert<E>(i + offset);
}

template <class E> void arithm(E *v, E start, E incr) {
  idx_t n = length(v);
  E x = start;
  // Each element is the previous one plus incr, not start + i * incr, so rounding builds up in
  // doubles: from 0 in steps of 0.1, element 10 is 0.9999999999999999. x is also stepped once past
  // the last element, and that value is dropped.
  for (idx_t i = 0; i < n; i++, x = step_add(x, incr)) v[i] = x;
}

template <class E> void geom(E *v, E start, E r) {
  idx_t n = length(v);
  E x = start;
  // Repeated multiplication, with start stored unchanged as element 0. Ints from 3 with ratio 2
  // give 3, 6, 12; a ratio of 0 gives start followed by zeros.
  for (idx_t i = 0; i < n; i++, x = step_mul(x, r)) v[i] = x;
}

template <class E> E *new_range(idx_t n, int offset) {
  // A failed allocation is handed back as null and nothing is filled. Otherwise range reads the
  // length back from the new vector.
  E *v = alloc<E>(n);
  if (v) range(v, offset);
  return v;
}
template <class E> E *new_arithm(E start, E incr, idx_t n) {
  E *v = alloc<E>(n);
  if (v) arithm(v, start, incr);
  return v;
}
template <class E> E *new_geom(E start, E r, idx_t n) {
  E *v = alloc<E>(n);
  if (v) geom(v, start, r);
  return v;
}

}  // namespace
}  // namespace zu

using zu::store;

extern "C" {

void vec_range(vec v) { zu::range(v, 0); }
void ivec_range(ivec v) { zu::range(v, 0); }
void bvec_range(bvec v) { zu::range(v, 0); }
void cvec_range(cvec v) { zu::range(v, 0); }

void vec_1N(vec v) { zu::range(v, 1); }
void ivec_1N(ivec v) { zu::range(v, 1); }
void bvec_1N(bvec v) { zu::range(v, 1); }
void cvec_1N(cvec v) { zu::range(v, 1); }

void vec_arithm(vec v, double start, double incr) { zu::arithm(v, start, incr); }
void ivec_arithm(ivec v, int start, int incr) { zu::arithm(v, start, incr); }
// Both ints become bytes before the call because E is deduced from all three arguments, which must
// agree on byte.
void bvec_arithm(bvec v, int start, int incr) { zu::arithm(v, store<byte>(start), store<byte>(incr)); }
void cvec_arithm(cvec v, cplx start, cplx incr) { zu::arithm(v, start, incr); }

void vec_geom(vec v, double start, double r) { zu::geom(v, start, r); }
void ivec_geom(ivec v, int start, int r) { zu::geom(v, start, r); }
void bvec_geom(bvec v, int start, int r) { zu::geom(v, store<byte>(start), store<byte>(r)); }
void cvec_geom(cvec v, cplx start, cplx r) { zu::geom(v, start, r); }

// The element type is spelled out because E appears only in the return type of new_range and
// cannot be deduced from N and the offset.
vec vec_new_range(idx_t N) { return zu::new_range<double>(N, 0); }
ivec ivec_new_range(idx_t N) { return zu::new_range<int>(N, 0); }
bvec bvec_new_range(idx_t N) { return zu::new_range<byte>(N, 0); }
cvec cvec_new_range(idx_t N) { return zu::new_range<cplx>(N, 0); }

vec vec_new_1N(idx_t N) { return zu::new_range<double>(N, 1); }
ivec ivec_new_1N(idx_t N) { return zu::new_range<int>(N, 1); }
bvec bvec_new_1N(idx_t N) { return zu::new_range<byte>(N, 1); }
cvec cvec_new_1N(idx_t N) { return zu::new_range<cplx>(N, 1); }

vec vec_new_arithm(double start, double incr, idx_t N) { return zu::new_arithm(start, incr, N); }
ivec ivec_new_arithm(int start, int incr, idx_t N) { return zu::new_arithm(start, incr, N); }
bvec bvec_new_arithm(int start, int incr, idx_t N) {
  return zu::new_arithm(store<byte>(start), store<byte>(incr), N);
}
cvec cvec_new_arithm(cplx start, cplx incr, idx_t N) { return zu::new_arithm(start, incr, N); }

vec vec_new_geom(double start, double r, idx_t N) { return zu::new_geom(start, r, N); }
ivec ivec_new_geom(int start, int r, idx_t N) { return zu::new_geom(start, r, N); }
bvec bvec_new_geom(int start, int r, idx_t N) { return zu::new_geom(store<byte>(start), store<byte>(r), N); }
cvec cvec_new_geom(cplx start, cplx r, idx_t N) { return zu::new_geom(start, r, N); }

cvec cvec_new_unit_roots(idx_t N) {
  cvec v = zu::alloc<cplx>(N);
  if (!v) return v;
  // With N = 0 the body never runs, so the division by N is not reached.
  for (idx_t k = 0; k < N; k++) {
    // (2k) * pi / N; 2k is formed in double, exact for every index.
    double a = 2.0 * double(k) * 3.141592653589793 / double(N);
    // Every angle is computed afresh from k instead of multiplying by a fixed root, so errors do
    // not build up along the vector. N = 4 gives 1, i, -1, -i, up to rounding: the cosine of the
    // rounded pi / 2 is about 6e-17, not exactly 0.
    v[k] = cplx_new(std::cos(a), std::sin(a));
  }
  return v;
}

}  // extern "C"
