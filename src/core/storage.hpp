// Internal vector storage: the hidden header and the typed templates that
// every public vector and matrix operation is written with.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "zu/cplx.h"
#include "zu/diagnostics.h"
#include "zu/vec_storage.h"

namespace zu {

inline Vec_header_t &header(void *v) { return static_cast<Vec_header_t *>(v)[-1]; }
inline const Vec_header_t &header(const void *v) {
  return static_cast<const Vec_header_t *>(v)[-1];
}
inline idx_t length(const void *v) { return header(v).length; }
inline idx_t length_max(const void *v) { return header(v).length_max; }

// The largest length (and capacity) a vector may have.
constexpr idx_t kLengthMax = INT32_MAX;

// Replaces the `end` sentinel by the last valid index of a sequence of length n.
inline idx_t resolve_end(idx_t i, idx_t n) { return i == end ? n - 1 : i; }

// ---- element traits ----
// The scalar a typed operation takes: bvec operations take an int and keep its
// low 8 bits; the others take their element type.
template <class E> struct scalar_of { using type = E; };
template <> struct scalar_of<byte> { using type = int; };
template <class E> using scalar_t = typename scalar_of<E>::type;

// Conversions between element types. Doubles outside the int range wrap
// modulo 2^32 (to int) or 2^8 (to byte); NaN and infinities give 0. The
// in-range path is the plain truncating cast; everything else is computed
// without any undefined conversion.
inline int wrap_to_int(double x) {
  if (x > -2147483649.0 && x < 2147483648.0) return static_cast<int>(x);
  if (!std::isfinite(x)) return 0;
  double r = std::fmod(std::trunc(x), 4294967296.0);  // exact, in (-2^32, 2^32)
  if (r < 0) r += 4294967296.0;
  return static_cast<int>(static_cast<std::uint32_t>(r));
}
inline byte wrap_to_byte(double x) { return static_cast<byte>(wrap_to_int(x)); }

template <class To> To convert(double x);
template <> inline double convert<double>(double x) { return x; }
template <> inline int convert<int>(double x) { return wrap_to_int(x); }
template <> inline byte convert<byte>(double x) { return wrap_to_byte(x); }
template <> inline cplx convert<cplx>(double x) { return cplx{x, 0.0}; }

template <class To> To convert(int x) {
  if constexpr (std::is_same_v<To, cplx>) return cplx{double(x), 0.0};
  else if constexpr (std::is_same_v<To, byte>) return static_cast<byte>(static_cast<unsigned>(x));
  else return static_cast<To>(x);
}
template <class To> To convert(byte x) { return convert<To>(static_cast<int>(x)); }
template <class To> To convert(cplx x) { return convert<To>(x.r); }

// Stores a scalar argument into an element (bvec keeps the low 8 bits).
template <class E> inline E store(scalar_t<E> s) {
  if constexpr (std::is_same_v<E, byte>) return static_cast<byte>(static_cast<unsigned>(s));
  else return s;
}

template <class E> inline E zero() {
  if constexpr (std::is_same_v<E, cplx>) return cplx{0.0, 0.0};
  else return E(0);
}
template <class E> inline E one() {
  if constexpr (std::is_same_v<E, cplx>) return cplx{1.0, 0.0};
  else return E(1);
}

template <class E> inline bool equal(const E &a, const E &b) {
  if constexpr (std::is_same_v<E, cplx>) return a.r == b.r && a.i == b.i;
  else return a == b;
}

// ---- allocation ----
void *vec_alloc(std::size_t elem_size, idx_t length, idx_t length_max);
void *vec_realloc(void *v, std::size_t elem_size, idx_t length, idx_t length_max);
void vec_free(void *v);
// The blocks under vectors (blocks.cpp). block_alloc gives a block of at
// least `bytes` from the C allocator, or from this thread's cache of
// released blocks of the same size class (zu/memory.h); blocks from 2 MiB
// up are 2 MiB-aligned and advised for huge pages. block_free takes the
// block back with the `bytes` it was asked for. Null when memory runs out.
std::size_t block_size(std::size_t bytes);
void *block_alloc(std::size_t bytes);
void block_free(void *block, std::size_t bytes);
// A plain work block of `bytes` from the C allocator (release it with
// free()); blocks of `huge_from` bytes or more come 2 MiB-aligned and advised
// for huge pages, like large vectors, because touching them the first time is
// the dominant cost. Null when memory runs out.
void *work_alloc(std::size_t bytes, std::size_t huge_from = std::size_t(8) << 20);
// Makes `count` vectors of the same shape into out[0 .. count-1]. When they
// are large together they share one block that is cheap to touch for the
// first time; each is still released on its own by vec_free. Returns false,
// with nothing made, when memory runs out.
bool vec_alloc_many(void **out, idx_t count, std::size_t elem_size, idx_t length, idx_t length_max);

template <class E> E *alloc(idx_t length, idx_t length_max) {
  return static_cast<E *>(vec_alloc(sizeof(E), length, length_max));
}
template <class E> E *alloc(idx_t n) { return alloc<E>(n, n); }

template <class E> E *set_length_max(E *v, idx_t n) {
  if (n > length(v)) return static_cast<E *>(vec_realloc(v, sizeof(E), length(v), n));
  return v;
}

template <class E> E *set_length(E *v, idx_t n) {
  if (n <= length_max(v)) {
    // The null vectors' static headers must never be written; their length
    // can only be "set" to 0, which it already is.
    if (header(v).length != n) header(v).length = n;
    return v;
  }
  E *w = static_cast<E *>(vec_realloc(v, sizeof(E), length(v), n));
  header(w).length = n;
  return w;
}

// The capacity a full vector of length n moves to when it grows by one:
// 4n/3 + 1, counted in 64 bits (4n passes 2^31 from n = 2^29 on, a 512 MiB
// bvec), at most kLengthMax. n must be below kLengthMax.
inline idx_t grown_capacity(idx_t n) {
  return idx_t(std::min<std::int64_t>(std::int64_t(4) * n / 3 + 1, kLengthMax));
}

template <class E> E *insert(E *v, idx_t pos, E elt) {
  idx_t n = length(v);
  if (n >= length_max(v)) {
    if (n == kLengthMax)
      zu_error("a vector of %d-byte elements cannot grow past %d elements", int(sizeof(E)), int(kLengthMax));
    v = static_cast<E *>(vec_realloc(v, sizeof(E), n, grown_capacity(n)));
  }
  if (pos < n) std::memmove(v + pos + 1, v + pos, sizeof(E) * std::size_t(n - pos));
  v[pos] = elt;
  header(v).length = n + 1;
  return v;
}

template <class E> E *set(E *v, E val) {
  idx_t n = length(v);
  for (idx_t i = 0; i < n; i++) v[i] = val;
  return v;
}

// Every operation that makes a vector hands a refused allocation (null,
// already reported by vec_alloc) back to its caller before touching it.
template <class E> E *new_set(E val, idx_t n) {
  E *v = alloc<E>(n);
  return v ? set(v, val) : v;
}

template <class E> E *clone(const E *v) {
  E *w = alloc<E>(length(v));
  if (w && length(v) > 0) std::memcpy(w, v, sizeof(E) * std::size_t(length(v)));
  return w;
}

template <class E> E *get_subvector(const E *v, idx_t i1, idx_t i2) {
  i1 = resolve_end(i1, length(v));
  // In 64 bits: indices far apart must not wrap into a plausible length.
  const std::int64_t n = (i2 == end) ? std::int64_t(length(v)) - i1 : std::int64_t(i2) - i1 + 1;
  if (n < 0 || n > kLengthMax) {
    zu_warning("get_subvector: the indices %d and %d select no sub-vector", int(i1), int(i2));
    return nullptr;
  }
  E *w = alloc<E>(idx_t(n));
  if (w && n > 0) std::memcpy(w, v + i1, sizeof(E) * std::size_t(n));
  return w;
}

template <class E> bool eq(const E *a, const E *b) {
  idx_t n = length(a);
  if (n != length(b)) return false;
  for (idx_t i = 0; i < n; i++)
    if (!equal(a[i], b[i])) return false;
  return true;
}

// dest[i] = convert(orig[i]) for i < length(dest).
template <class To, class From> void copy_from(To *dest, const From *orig) {
  idx_t n = length(dest);
  for (idx_t i = 0; i < n; i++) dest[i] = convert<To>(orig[i]);
}

template <class To, class From> To *convert_new(const From *v) {
  To *w = alloc<To>(length(v));
  if (w) copy_from(w, v);
  return w;
}

}  // namespace zu
