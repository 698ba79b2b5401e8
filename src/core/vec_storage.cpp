// Public entry points of vector storage: one line per typed name, the logic
// lives in storage.hpp.
#include <cstring>

#include "storage.hpp"

namespace zu {

// Closes the gap by moving the tail one place down: with length 5 and pos 1, elements 2 to 4 move
// to 1 to 3 and the length becomes 4. Removing the last element moves nothing. pos must be a valid
// index; the block and capacity stay, so v itself comes back.
template <class E> E *remove(E *v, idx_t pos) {
  idx_t n = length(v);
  if (pos + 1 < n) std::memmove(v + pos, v + pos + 1, sizeof(E) * std::size_t(n - pos - 1));
  header(v).length = n - 1;
  return v;
}

// Changes the header alone: the capacity is kept for the next push. The vector must hold at least
// one element.
template <class E> E *pop(E *v) {
  header(v).length -= 1;
  return v;
}

// Leaves the length as it is, so v must already have been made or set to the length wanted, with
// room for n elements. buf must not overlap v, as memcpy requires.
template <class E> E *init(E *v, const E *buf, idx_t n) {
  if (n > 0) std::memcpy(v, buf, sizeof(E) * std::size_t(n));
  return v;
}

// Both bounds are inclusive, and only i2 understands `end`: on a vector of length 6, i1 = 4 with
// `end` fills elements 4 and 5. An i2 below i1 writes nothing, which covers an empty vector with
// i1 = 0, where `end` resolves to -1.
template <class E> E *set_between(E *v, idx_t i1, idx_t i2, E val) {
  i2 = resolve_end(i2, length(v));
  for (idx_t i = i1; i <= i2; i++) v[i] = val;
  return v;
}

// Overwrites in place and leaves the length of v alone, so idx + length(s) must stay within v.
// `end` means the last element, not the place after it, and so suits a one-element s. memmove lets
// s and v be the same vector.
template <class E> void set_subvector(E *v, const E *s, idx_t idx) {
  idx = resolve_end(idx, length(v));
  if (length(s) > 0) std::memmove(v + idx, s, sizeof(E) * std::size_t(length(s)));
}

template <class E> void copy_mem(E *buf, const E *v) {
  if (length(v) > 0) std::memcpy(buf, v, sizeof(E) * std::size_t(length(v)));
}

}  // namespace zu

extern "C" {

// The element size given here is kept in the header, where __Vec_copy and Vec_clone read it back,
// as an untyped Vec carries no other record of it.
Vec __Vec_new_alloc(size_t elem_size, idx_t length, idx_t length_max) {
  return zu::vec_alloc(elem_size, length, length_max);
}
Vec __Vec_new(size_t elem_size, idx_t N) { return zu::vec_alloc(elem_size, N, N); }
// V may be null, which makes this a plain allocation. Otherwise the old elements that fit the new
// capacity are copied and V is released, so only the result may be used. Elements between the old
// length and a larger new one are not initialised. A refusal goes to zu_error, not back as null.
Vec __Vec_new_realloc(Vec V, size_t elem_size, idx_t length, idx_t length_max) {
  return zu::vec_realloc(V, elem_size, length, length_max);
}
// The destination decides the amount: three doubles in v1 copy 24 bytes, however long v2 is. v2
// must hold at least as many elements of the same size.
Vec __Vec_copy(Vec v1, Vec v2) {
  std::size_t bytes = std::size_t(zu::length(v1)) * zu::header(v1).element_size;
  if (bytes > 0 && v1 != v2) std::memmove(v1, v2, bytes);
  return v1;
}
// Spare capacity is not carried over: a vector of length 3 and capacity 10 gives a copy with 3 and
// 3.
Vec Vec_clone(Vec v) {
  std::size_t es = zu::header(v).element_size;
  Vec w = zu::vec_alloc(es, zu::length(v), zu::length(v));
  if (w && zu::length(v) > 0) std::memcpy(w, v, es * std::size_t(zu::length(v)));
  return w;
}
// Null and the static null vectors are accepted and left alone. A vector that shares its block
// with others gives the block back only when it is the last one released.
void Vec_delete(Vec v) { zu::vec_free(v); }
idx_t Vec_length(Vec v) { return zu::length(v); }
idx_t Vec_length_max(Vec v) { return zu::length_max(v); }
size_t Vec_element_size(Vec v) { return zu::header(v).element_size; }

// ---- vec ----
vec vec_new_alloc(idx_t length, idx_t length_max) { return zu::alloc<double>(length, length_max); }
// The elements hold whatever the block held before, perhaps a released vector's data, so write
// them before reading.
vec vec_new(idx_t length) { return zu::alloc<double>(length); }
// Even with no elements there is a block holding the header, so this vector needs vec_delete too.
vec vec_new_void(void) { return zu::alloc<double>(0); }
vec vec_new_set(double val, idx_t N) { return zu::new_set(zu::store<double>(val), N); }
vec vec_new_zeros(idx_t N) { return zu::new_set(zu::zero<double>(), N); }
vec vec_new_ones(idx_t N) { return zu::new_set(zu::one<double>(), N); }
void vec_delete(vec v) { zu::vec_free(v); }
idx_t vec_length(vec v) { return zu::length(v); }
idx_t vec_length_max(vec v) { return zu::length_max(v); }
// Within the capacity the block stays; beyond it the vector moves to a block of exactly N elements
// and the old pointer is dead, so callers must keep the result. Added elements are not
// initialised.
vec _vec_set_length(vec v, idx_t N) { return zu::set_length(v, N); }
// Reallocates only when N is above the length, so no element is lost: length 3 and capacity 10
// with N = 5 shrinks the capacity to 5, while N = 3 returns v unchanged.
vec _vec_set_length_max(vec v, idx_t N) { return zu::set_length_max(v, N); }
vec _vec_ins(vec v, idx_t pos, double elt) { return zu::insert(v, pos, zu::store<double>(elt)); }
// A full vector grows by about a third: pushes onto one of capacity 0 take it through 1, 2, 3, 5,
// 7 and 10. elt arrives by value, so pushing one of the vector's own elements survives the move.
vec _vec_push(vec v, double elt) { return zu::insert(v, zu::length(v), zu::store<double>(elt)); }
vec vec_del(vec v, idx_t pos) { return zu::remove(v, pos); }
vec vec_pop(vec v) { return zu::pop(v); }
double vec_head(vec v) { return v[zu::length(v) - 1]; }
void vec_void(vec v) { zu::set_length(v, 0); }
vec vec_init(vec v, const double *buf, idx_t N) { return zu::init(v, buf, N); }
vec vec_set(vec v, double val) { return zu::set(v, zu::store<double>(val)); }
void vec_zeros(vec v) { zu::set(v, zu::zero<double>()); }
void vec_ones(vec v) { zu::set(v, zu::one<double>()); }
vec vec_set_between(vec v, idx_t i1, idx_t i2, double val) { return zu::set_between(v, i1, i2, zu::store<double>(val)); }
void vec_set_subvector(vec v, vec s, idx_t idx) { zu::set_subvector(v, s, idx); }
vec vec_get_subvector(vec v, idx_t i1, idx_t i2) { return zu::get_subvector(v, i1, i2); }
void vec_copy(vec dest, vec orig) { __Vec_copy(dest, orig); }
vec vec_clone(vec v) { return zu::clone(v); }
void vec_copy_mem(double *buf, vec v) { zu::copy_mem(buf, v); }
// The address is good only until a call moves the vector to another block.
double *__vec(vec v, idx_t i) { return v + zu::resolve_end(i, zu::length(v)); }
// Capacities do not count. Elements compare with ==, so 0.0 equals -0.0, and a vector holding a
// NaN differs even from itself.
int vec_eq(vec v1, vec v2) { return zu::eq(v1, v2); }

// ---- ivec ----
ivec ivec_new_alloc(idx_t length, idx_t length_max) { return zu::alloc<int>(length, length_max); }
ivec ivec_new(idx_t length) { return zu::alloc<int>(length); }
ivec ivec_new_void(void) { return zu::alloc<int>(0); }
ivec ivec_new_set(int val, idx_t N) { return zu::new_set(zu::store<int>(val), N); }
ivec ivec_new_zeros(idx_t N) { return zu::new_set(zu::zero<int>(), N); }
ivec ivec_new_ones(idx_t N) { return zu::new_set(zu::one<int>(), N); }
void ivec_delete(ivec v) { zu::vec_free(v); }
idx_t ivec_length(ivec v) { return zu::length(v); }
idx_t ivec_length_max(ivec v) { return zu::length_max(v); }
ivec _ivec_set_length(ivec v, idx_t N) { return zu::set_length(v, N); }
ivec _ivec_set_length_max(ivec v, idx_t N) { return zu::set_length_max(v, N); }
ivec _ivec_ins(ivec v, idx_t pos, int elt) { return zu::insert(v, pos, zu::store<int>(elt)); }
ivec _ivec_push(ivec v, int elt) { return zu::insert(v, zu::length(v), zu::store<int>(elt)); }
ivec ivec_del(ivec v, idx_t pos) { return zu::remove(v, pos); }
ivec ivec_pop(ivec v) { return zu::pop(v); }
int ivec_head(ivec v) { return v[zu::length(v) - 1]; }
// Keeps the block for reuse. ivec_null may be passed as well, because set_length skips the write
// when the length is already 0.
void ivec_void(ivec v) { zu::set_length(v, 0); }
ivec ivec_init(ivec v, const int *buf, idx_t N) { return zu::init(v, buf, N); }
ivec ivec_set(ivec v, int val) { return zu::set(v, zu::store<int>(val)); }
void ivec_zeros(ivec v) { zu::set(v, zu::zero<int>()); }
void ivec_ones(ivec v) { zu::set(v, zu::one<int>()); }
ivec ivec_set_between(ivec v, idx_t i1, idx_t i2, int val) { return zu::set_between(v, i1, i2, zu::store<int>(val)); }
void ivec_set_subvector(ivec v, ivec s, idx_t idx) { zu::set_subvector(v, s, idx); }
// Both indices are inclusive: 2 and 4 give three elements. i2 = i1 - 1 gives an empty vector,
// which still has to be deleted; a lower i2 gives a warning and null.
ivec ivec_get_subvector(ivec v, idx_t i1, idx_t i2) { return zu::get_subvector(v, i1, i2); }
void ivec_copy(ivec dest, ivec orig) { __Vec_copy(dest, orig); }
ivec ivec_clone(ivec v) { return zu::clone(v); }
void ivec_copy_mem(int *buf, ivec v) { zu::copy_mem(buf, v); }
int *__ivec(ivec v, idx_t i) { return v + zu::resolve_end(i, zu::length(v)); }
int ivec_eq(ivec v1, ivec v2) { return zu::eq(v1, v2); }

// ---- bvec ----
bvec bvec_new_alloc(idx_t length, idx_t length_max) { return zu::alloc<byte>(length, length_max); }
bvec bvec_new(idx_t length) { return zu::alloc<byte>(length); }
bvec bvec_new_void(void) { return zu::alloc<byte>(0); }
// An int outside the byte range is cut, not clamped: 300 is stored as 44.
bvec bvec_new_set(int val, idx_t N) { return zu::new_set(zu::store<byte>(val), N); }
bvec bvec_new_zeros(idx_t N) { return zu::new_set(zu::zero<byte>(), N); }
bvec bvec_new_ones(idx_t N) { return zu::new_set(zu::one<byte>(), N); }
void bvec_delete(bvec v) { zu::vec_free(v); }
idx_t bvec_length(bvec v) { return zu::length(v); }
idx_t bvec_length_max(bvec v) { return zu::length_max(v); }
bvec _bvec_set_length(bvec v, idx_t N) { return zu::set_length(v, N); }
bvec _bvec_set_length_max(bvec v, idx_t N) { return zu::set_length_max(v, N); }
bvec _bvec_ins(bvec v, idx_t pos, int elt) { return zu::insert(v, pos, zu::store<byte>(elt)); }
bvec _bvec_push(bvec v, int elt) { return zu::insert(v, zu::length(v), zu::store<byte>(elt)); }
bvec bvec_del(bvec v, idx_t pos) { return zu::remove(v, pos); }
bvec bvec_pop(bvec v) { return zu::pop(v); }
byte bvec_head(bvec v) { return v[zu::length(v) - 1]; }
void bvec_void(bvec v) { zu::set_length(v, 0); }
bvec bvec_init(bvec v, const byte *buf, idx_t N) { return zu::init(v, buf, N); }
bvec bvec_set(bvec v, int val) { return zu::set(v, zu::store<byte>(val)); }
void bvec_zeros(bvec v) { zu::set(v, zu::zero<byte>()); }
void bvec_ones(bvec v) { zu::set(v, zu::one<byte>()); }
bvec bvec_set_between(bvec v, idx_t i1, idx_t i2, int val) { return zu::set_between(v, i1, i2, zu::store<byte>(val)); }
void bvec_set_subvector(bvec v, bvec s, idx_t idx) { zu::set_subvector(v, s, idx); }
bvec bvec_get_subvector(bvec v, idx_t i1, idx_t i2) { return zu::get_subvector(v, i1, i2); }
void bvec_copy(bvec dest, bvec orig) { __Vec_copy(dest, orig); }
bvec bvec_clone(bvec v) { return zu::clone(v); }
void bvec_copy_mem(byte *buf, bvec v) { zu::copy_mem(buf, v); }
byte *__bvec(bvec v, idx_t i) { return v + zu::resolve_end(i, zu::length(v)); }
int bvec_eq(bvec v1, bvec v2) { return zu::eq(v1, v2); }

// ---- cvec ----
cvec cvec_new_alloc(idx_t length, idx_t length_max) { return zu::alloc<cplx>(length, length_max); }
cvec cvec_new(idx_t length) { return zu::alloc<cplx>(length); }
cvec cvec_new_void(void) { return zu::alloc<cplx>(0); }
cvec cvec_new_set(cplx val, idx_t N) { return zu::new_set(zu::store<cplx>(val), N); }
cvec cvec_new_zeros(idx_t N) { return zu::new_set(zu::zero<cplx>(), N); }
cvec cvec_new_ones(idx_t N) { return zu::new_set(zu::one<cplx>(), N); }
void cvec_delete(cvec v) { zu::vec_free(v); }
idx_t cvec_length(cvec v) { return zu::length(v); }
idx_t cvec_length_max(cvec v) { return zu::length_max(v); }
cvec _cvec_set_length(cvec v, idx_t N) { return zu::set_length(v, N); }
cvec _cvec_set_length_max(cvec v, idx_t N) { return zu::set_length_max(v, N); }
cvec _cvec_ins(cvec v, idx_t pos, cplx elt) { return zu::insert(v, pos, zu::store<cplx>(elt)); }
cvec _cvec_push(cvec v, cplx elt) { return zu::insert(v, zu::length(v), zu::store<cplx>(elt)); }
cvec cvec_del(cvec v, idx_t pos) { return zu::remove(v, pos); }
cvec cvec_pop(cvec v) { return zu::pop(v); }
cplx cvec_head(cvec v) { return v[zu::length(v) - 1]; }
void cvec_void(cvec v) { zu::set_length(v, 0); }
cvec cvec_init(cvec v, const cplx *buf, idx_t N) { return zu::init(v, buf, N); }
cvec cvec_set(cvec v, cplx val) { return zu::set(v, zu::store<cplx>(val)); }
void cvec_zeros(cvec v) { zu::set(v, zu::zero<cplx>()); }
void cvec_ones(cvec v) { zu::set(v, zu::one<cplx>()); }
cvec cvec_set_between(cvec v, idx_t i1, idx_t i2, cplx val) { return zu::set_between(v, i1, i2, zu::store<cplx>(val)); }
void cvec_set_subvector(cvec v, cvec s, idx_t idx) { zu::set_subvector(v, s, idx); }
cvec cvec_get_subvector(cvec v, idx_t i1, idx_t i2) { return zu::get_subvector(v, i1, i2); }
void cvec_copy(cvec dest, cvec orig) { __Vec_copy(dest, orig); }
cvec cvec_clone(cvec v) { return zu::clone(v); }
void cvec_copy_mem(cplx *buf, cvec v) { zu::copy_mem(buf, v); }
cplx *__cvec(cvec v, idx_t i) { return v + zu::resolve_end(i, zu::length(v)); }
// Real and imaginary parts must both match exactly; there is no tolerance.
int cvec_eq(cvec v1, cvec v2) { return zu::eq(v1, v2); }

// ---- element-type conversions ----
void vec_copy_from_ivec(vec dest, ivec orig) { zu::copy_from(dest, orig); }
void vec_copy_from_bvec(vec dest, bvec orig) { zu::copy_from(dest, orig); }
void vec_copy_from_cvec(vec dest, cvec orig) { zu::copy_from(dest, orig); }
// The length of dest sets the count, so orig must be at least as long. Fractions are cut toward
// zero, so -2.7 gives -2, and 2147483648.0 wraps to -2147483648.
void ivec_copy_from_vec(ivec dest, vec orig) { zu::copy_from(dest, orig); }
void ivec_copy_from_bvec(ivec dest, bvec orig) { zu::copy_from(dest, orig); }
// Only the real parts are converted; the imaginary parts are dropped.
void ivec_copy_from_cvec(ivec dest, cvec orig) { zu::copy_from(dest, orig); }
void bvec_copy_from_vec(bvec dest, vec orig) { zu::copy_from(dest, orig); }
void bvec_copy_from_ivec(bvec dest, ivec orig) { zu::copy_from(dest, orig); }
void bvec_copy_from_cvec(bvec dest, cvec orig) { zu::copy_from(dest, orig); }
void cvec_copy_from_vec(cvec dest, vec orig) { zu::copy_from(dest, orig); }
void cvec_copy_from_ivec(cvec dest, ivec orig) { zu::copy_from(dest, orig); }
void cvec_copy_from_bvec(cvec dest, bvec orig) { zu::copy_from(dest, orig); }
ivec vec_to_ivec(vec v) { return zu::convert_new<int>(v); }
bvec vec_to_bvec(vec v) { return zu::convert_new<byte>(v); }
cvec vec_to_cvec(vec v) { return zu::convert_new<cplx>(v); }
vec ivec_to_vec(ivec v) { return zu::convert_new<double>(v); }
// The result is a new vector for the caller to delete, or null when the allocation is refused.
bvec ivec_to_bvec(ivec v) { return zu::convert_new<byte>(v); }
cvec ivec_to_cvec(ivec v) { return zu::convert_new<cplx>(v); }
vec bvec_to_vec(bvec v) { return zu::convert_new<double>(v); }
ivec bvec_to_ivec(bvec v) { return zu::convert_new<int>(v); }
cvec bvec_to_cvec(bvec v) { return zu::convert_new<cplx>(v); }

}  // extern "C"
