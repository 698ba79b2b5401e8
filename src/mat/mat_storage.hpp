// Internal matrix storage: the row-array layout and the typed templates that
// every public matrix operation is a one-line wrapper of.
//
// A matrix is a vector of row handles. The operations that only move rows
// around (creation, resizing, insertion, deletion, generic copies) do not care
// about the element type and work on void ** with the element size read from
// a row header; they live out of line in storage_rows.cpp. The element-wise
// operations are templates over the element type E.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/storage.hpp"
#include "zu/diagnostics.h"
#include "zu/mat_storage.h"

namespace zu {

inline idx_t height(void *const *m) { return length(m); }
inline idx_t height_max(void *const *m) { return length_max(m); }
inline idx_t width(void *const *m) { return length(m[0]); }
inline idx_t width_max(void *const *m) { return length_max(m[0]); }
inline std::size_t row_element_size(void *const *m) { return header(m[0]).element_size; }

// Typed views of the same handles: E ** is what the C API calls mat, imat...
template <class E> void **untyped(E **m) { return reinterpret_cast<void **>(m); }
template <class E> E **typed(void **m) { return reinterpret_cast<E **>(m); }

// ---- row-array operations (storage_rows.cpp) ----
// Each returns nullptr when memory runs out, leaving its argument untouched.
void **mat_alloc(std::size_t elem_size, idx_t h, idx_t w, idx_t hmax, idx_t wmax);
void mat_free(void **m);
void **rows_set_height_max(void **m, idx_t hmax);
void **rows_set_height(void **m, idx_t h);
void **rows_insert(void **m, idx_t pos, void *v);
void **rows_delete(void **m, idx_t pos);
void **rows_pop(void **m);
void **mat_copy_rows(void **m1, void **m2);
void **mat_clone_rows(void **m);
bool mat_eq_bytes(void **m1, void **m2);
void mat_set_col_bytes(void **m, idx_t c, const void *v);

template <class E> E **mat_new(idx_t h, idx_t w, idx_t hmax, idx_t wmax) {
  return typed<E>(mat_alloc(sizeof(E), h, w, hmax, wmax));
}
template <class E> E **mat_new(idx_t h, idx_t w) { return mat_new<E>(h, w, h, w); }

template <class E> E **set_height(E **m, idx_t h) { return typed<E>(rows_set_height(untyped(m), h)); }
template <class E> E **set_height_max(E **m, idx_t h) {
  return typed<E>(rows_set_height_max(untyped(m), h));
}

// ---- filling ----
template <class E> E **mat_set(E **m, E val) {
  idx_t h = height(untyped(m)), w = width(untyped(m));
  for (idx_t i = 0; i < h; i++) std::fill(m[i], m[i] + w, val);
  return m;
}

template <class E> E **mat_new_set(E val, idx_t h, idx_t w) {
  E **m = mat_new<E>(h, w);
  return m ? mat_set(m, val) : m;
}

template <class E> E **mat_set_between(E **m, idx_t r1, idx_t c1, idx_t r2, idx_t c2, E val) {
  r2 = resolve_end(r2, height(untyped(m)));
  c2 = resolve_end(c2, width(untyped(m)));
  for (idx_t i = r1; i <= r2; i++)
    for (idx_t j = c1; j <= c2; j++) m[i][j] = val;
  return m;
}

template <class E> idx_t diag_length(E **m) {
  return std::min(height(untyped(m)), width(untyped(m)));
}

template <class E> void mat_set_diag(E **m, const E *v) {
  idx_t n = diag_length(m);
  for (idx_t i = 0; i < n; i++) m[i][i] = v[i];
}

template <class E> void mat_diag(E **m, const E *v) {
  mat_set(m, zero<E>());
  mat_set_diag(m, v);
}

template <class E> void mat_eye(E **m) {
  mat_set(m, zero<E>());
  idx_t n = diag_length(m);
  for (idx_t i = 0; i < n; i++) m[i][i] = one<E>();
}

template <class E> E **mat_new_eye(idx_t n) {
  E **m = mat_new<E>(n, n);
  if (m) mat_eye(m);
  return m;
}

template <class E> E **mat_new_diag(const E *v) {
  E **m = mat_new<E>(length(v), length(v));
  if (m) mat_diag(m, v);
  return m;
}

template <class E> E *mat_get_diag(E **m) {
  idx_t n = diag_length(m);
  E *d = alloc<E>(n);
  if (d)
    for (idx_t i = 0; i < n; i++) d[i] = m[i][i];
  return d;
}

template <class E> E **init_rows(E **m, const E *buf, idx_t w, idx_t h) {
  m = set_height(m, h);
  if (!m || w <= 0) return m;
  h = height(untyped(m));
  for (idx_t i = 0; i < h; i++) {
    // A row shorter than w takes what fits; nothing is written past it.
    idx_t n = std::min(w, length_max(m[i]));
    if (n > 0) std::memcpy(m[i], buf + std::size_t(i) * std::size_t(w), sizeof(E) * std::size_t(n));
  }
  return m;
}

// ---- copies and comparison ----
template <class E> void mat_copy(E **dest, E **orig) {
  idx_t h = height(untyped(orig)), w = width(untyped(orig));
  if (w <= 0) return;
  for (idx_t i = 0; i < h; i++)
    if (dest[i] != orig[i]) std::memcpy(dest[i], orig[i], sizeof(E) * std::size_t(w));
}

template <class E> E **mat_clone(E **m) {
  E **c = mat_new<E>(height(untyped(m)), width(untyped(m)));
  if (c) mat_copy(c, m);
  return c;
}

template <class E> bool mat_eq(E **a, E **b) {
  idx_t h = height(untyped(a));
  if (h != height(untyped(b))) return false;
  for (idx_t i = 0; i < h; i++)
    if (!eq(a[i], b[i])) return false;
  return true;
}

// ---- rows and columns ----
template <class E> void mat_copy_row(E *v, E **m, idx_t r) {
  __Vec_copy(v, m[resolve_end(r, height(untyped(m)))]);
}

template <class E> E *mat_get_row(E **m, idx_t r) {
  E *v = alloc<E>(width(untyped(m)));
  if (v) mat_copy_row(v, m, r);
  return v;
}

template <class E> void mat_copy_col(E *v, E **m, idx_t c) {
  c = resolve_end(c, width(untyped(m)));
  idx_t h = height(untyped(m));
  for (idx_t i = 0; i < h; i++) v[i] = m[i][c];
}

template <class E> E *mat_get_col(E **m, idx_t c) {
  E *v = alloc<E>(height(untyped(m)));
  if (v) mat_copy_col(v, m, c);
  return v;
}

template <class E> void mat_set_col(E **m, idx_t c, const E *v) {
  c = resolve_end(c, width(untyped(m)));
  idx_t h = height(untyped(m));
  for (idx_t i = 0; i < h; i++) m[i][c] = v[i];
}

template <class E> void mat_swap_rows(E **m, idx_t i, idx_t j) { std::swap(m[i], m[j]); }

template <class E> void mat_swap_cols(E **m, idx_t i, idx_t j) {
  idx_t h = height(untyped(m));
  for (idx_t r = 0; r < h; r++) std::swap(m[r][i], m[r][j]);
}

// ---- submatrices ----
// The two warning texts differ between the typed families; each wrapper
// passes its own.
struct SubmatrixTexts {
  const char *rows_reversed;
  const char *cols_reversed;
};

template <class E>
E **mat_get_submatrix(E **m, idx_t r1, idx_t c1, idx_t r2, idx_t c2, const SubmatrixTexts &texts) {
  idx_t h = height(untyped(m)), w = width(untyped(m));
  r1 = resolve_end(r1, h);
  r2 = resolve_end(r2, h);
  c1 = resolve_end(c1, w);
  c2 = resolve_end(c2, w);
  if (r2 < r1) {
    zu_warning(texts.rows_reversed, int(r1), int(r2));
    return mat_new<E>(0, 0);
  }
  if (c2 < c1) {
    zu_warning(texts.cols_reversed, int(c1), int(c2));
    return mat_new<E>(0, 0);
  }
  // Differences in 64 bits: the indices are trusted, but r2 - r1 + 1 must
  // not overflow on the way.
  idx_t sh = idx_t(std::int64_t(r2) - r1 + 1), sw = idx_t(std::int64_t(c2) - c1 + 1);
  E **s = mat_new<E>(sh, sw);
  if (!s) return s;
  for (idx_t i = 0; i < sh; i++) std::memcpy(s[i], m[r1 + i] + c1, sizeof(E) * std::size_t(sw));
  return s;
}

template <class E> E **mat_set_submatrix(E **m, E **s, idx_t r, idx_t c) {
  r = resolve_end(r, height(untyped(m)));
  c = resolve_end(c, width(untyped(m)));
  idx_t sh = height(untyped(s)), sw = width(untyped(s));
  if (sw <= 0) return m;
  for (idx_t i = 0; i < sh; i++) std::memmove(m[r + i] + c, s[i], sizeof(E) * std::size_t(sw));
  return m;
}

// ---- transposition ----
template <class E> E **mat_transpose_in_place(E **m) {
  idx_t n = diag_length(m);  // only the leading square block, never past the rows
  for (idx_t i = 0; i < n; i++)
    for (idx_t j = i + 1; j < n; j++) std::swap(m[i][j], m[j][i]);
  return m;
}

template <class E> E **mat_new_transpose(E **m) {
  idx_t h = height(untyped(m)), w = width(untyped(m));
  E **t = mat_new<E>(w, h);
  if (!t) return t;
  for (idx_t i = 0; i < h; i++)
    for (idx_t j = 0; j < w; j++) t[j][i] = m[i][j];
  return t;
}

// ---- conversions ----
template <class E> E *mat_to_vec(E **m) {
  idx_t h = height(untyped(m)), w = width(untyped(m));
  std::int64_t n = std::int64_t(h) * w;
  if (n > INT32_MAX) {  // not representable as one vector
    zu_warning("mat_to_vec: %d x %d elements do not fit in one vector", int(h), int(w));
    return nullptr;
  }
  E *v = alloc<E>(idx_t(n));
  if (!v || w <= 0) return v;
  for (idx_t i = 0; i < h; i++) std::memcpy(v + std::size_t(i) * std::size_t(w), m[i], sizeof(E) * std::size_t(w));
  return v;
}

template <class E> E **vec_to_mat(const E *v, idx_t w) {
  if (w <= 0) return mat_new<E>(0, 0);
  idx_t h = length(v) / w;
  E **m = mat_new<E>(h, w);
  if (!m) return m;
  for (idx_t i = 0; i < h; i++) std::memcpy(m[i], v + std::size_t(i) * std::size_t(w), sizeof(E) * std::size_t(w));
  return m;
}

template <class To, class From> To **mat_convert(From **m) {
  idx_t h = height(untyped(m)), w = width(untyped(m));
  To **c = mat_new<To>(h, w);
  if (!c) return c;
  for (idx_t i = 0; i < h; i++)
    for (idx_t j = 0; j < w; j++) c[i][j] = convert<To>(m[i][j]);
  return c;
}

}  // namespace zu
