// Matrix records on streams.
#include "io/binio.hpp"
#include "mat/mat_storage.hpp"
#include "zu/binio.h"

namespace zu::bin {
namespace {

// Matrices with no element to read are refused beyond this size: no byte of
// the stream stands for their memory.
constexpr idx_t kEmptyDimensionMax = idx_t(1) << 12;

template <class K> void fwrite_mat(std::FILE *f, typename K::Mem **m) {
  idx_t h = height(untyped(m)), w = width(untyped(m));
  write_int32(f, h);
  write_int32(f, w);
  if (h == 0 || w == 0) return;
  for (idx_t i = 0; i < h; i++) write_elements<K>(f, m[i], w);
}

template <class M> void free_rows(M **rows, idx_t n) {
  for (idx_t i = 0; i < n; i++) vec_free(rows[i]);
  vec_free(rows);
}

// Reads h rows of w elements, h and w positive. Row 0 grows with the data;
// every later row is allocated only once the row before it has arrived
// whole, and the row array doubles with the rows read. So memory stays
// within a small multiple of what the stream really held.
template <class K> typename K::Mem **read_rows(std::FILE *f, idx_t h, idx_t w) {
  using M = typename K::Mem;
  idx_t cap = std::min<idx_t>(h, 1024);
  M **rows = alloc<M *>(0, cap);
  if (!rows) return nullptr;
  for (idx_t i = 0; i < h; i++) {
    if (i == cap) {
      cap = h - cap > cap ? 2 * cap : h;
      rows = static_cast<M **>(vec_realloc(rows, sizeof(M *), i, cap));
    }
    M *row;
    if (i == 0) {
      row = read_new<K>(f, w);
    } else {
      row = alloc<M>(w);
      if (row && read_elements<K>(f, row, w) < w) {
        vec_free(row);
        row = nullptr;
      }
    }
    if (!row) {
      free_rows(rows, i);
      return nullptr;
    }
    rows[i] = row;
    header(rows).length = i + 1;
  }
  return rows;  // h rows in exactly h slots: the layout of mat_new(h, w)
}

template <class K> typename K::Mem **new_fread_mat(std::FILE *f) {
  using M = typename K::Mem;
  std::int32_t h, w;
  if (!read_int32(f, &h) || !read_int32(f, &w) || h < 0 || w < 0) return nullptr;
  if (h == 0 || w == 0) {
    if ((w == 0 && h > kEmptyDimensionMax) || (h == 0 && w > kEmptyDimensionMax)) return nullptr;
    return mat_new<M>(h, w);
  }
  return read_rows<K>(f, h, w);
}

}  // namespace
}  // namespace zu::bin

using namespace zu::bin;

extern "C" {

void mat_fwrite(FILE *stream, mat m) { fwrite_mat<Real>(stream, m); }
void fmat_fwrite(FILE *stream, mat m) { fwrite_mat<Float>(stream, m); }
void imat_fwrite(FILE *stream, imat m) { fwrite_mat<Int>(stream, m); }
void bmat_fwrite(FILE *stream, bmat m) { fwrite_mat<Byte>(stream, m); }
void cmat_fwrite(FILE *stream, cmat m) { fwrite_mat<Cplx>(stream, m); }

mat mat_new_fread(FILE *stream) { return new_fread_mat<Real>(stream); }
imat imat_new_fread(FILE *stream) { return new_fread_mat<Int>(stream); }
bmat bmat_new_fread(FILE *stream) { return new_fread_mat<Byte>(stream); }
cmat cmat_new_fread(FILE *stream) { return new_fread_mat<Cplx>(stream); }

}  // extern "C"
