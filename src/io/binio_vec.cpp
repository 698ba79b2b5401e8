// Vector records on streams and in memory.
#include <climits>
#include <cstring>

#include "io/binio.hpp"
#include "zu/binio.h"

namespace zu::bin {
namespace {

// A record is a four-byte count in native byte order, then the elements in their File type: three
// doubles take 28 bytes as Real, 16 as Float.
template <class K> void fwrite_vec(std::FILE *f, const typename K::Mem *v) {
  write_int32(f, length(v));
  write_elements<K>(f, v, length(v));
}

// Fills a vector the caller already sized: returns 1 only if the stored count equals its length
// and every element arrives. A refused count has still been consumed from the stream, and a short
// read leaves the leading elements overwritten.
template <class K> int fread_vec(std::FILE *f, typename K::Mem *v) {
  std::int32_t n;
  if (!read_int32(f, &n)) return 0;
  if (n != length(v)) return 0;
  return read_elements<K>(f, v, n) == n;
}

template <class K> typename K::Mem *new_fread_vec(std::FILE *f) {
  std::int32_t n;
  // A negative count must stop here, since read_new requires n >= 0; zero passes and gives an
  // empty vector, not null.
  if (!read_int32(f, &n) || n < 0) return nullptr;
  return read_new<K>(f, n);
}

// Returns the bytes consumed, so a caller can step to the next record; an empty one gives 4,
// keeping 0 for refusal. The buffer's size is not known here: the caller must supply the whole
// record.
template <class E> int sread(const void *buffer, E *v) {
  std::int32_t n;
  std::memcpy(&n, buffer, sizeof n);
  // A shorter record is accepted; v keeps its length and its tail.
  if (n < 0 || n > length(v)) return 0;
  // Summed in long long so the INT_MAX test sees the true size: 268435455 doubles give 2147483644
  // and pass, one more is refused.
  long long size = 4 + (long long)sizeof(E) * n;
  if (size > INT_MAX) return 0;
  if (n > 0) std::memcpy(v, static_cast<const unsigned char *>(buffer) + 4, sizeof(E) * std::size_t(n));
  return int(size);
}

}  // namespace
}  // namespace zu::bin

using namespace zu::bin;

extern "C" {

void vec_fwrite(FILE *stream, vec v) { fwrite_vec<Real>(stream, v); }
void fvec_fwrite(FILE *stream, vec v) { fwrite_vec<Float>(stream, v); }
void ivec_fwrite(FILE *stream, ivec v) { fwrite_vec<Int>(stream, v); }
void bvec_fwrite(FILE *stream, bvec v) { fwrite_vec<Byte>(stream, v); }
void cvec_fwrite(FILE *stream, cvec v) { fwrite_vec<Cplx>(stream, v); }

int vec_fread(FILE *stream, vec v) { return fread_vec<Real>(stream, v); }
int fvec_fread(FILE *stream, vec v) { return fread_vec<Float>(stream, v); }
int ivec_fread(FILE *stream, ivec v) { return fread_vec<Int>(stream, v); }
int bvec_fread(FILE *stream, bvec v) { return fread_vec<Byte>(stream, v); }
int cvec_fread(FILE *stream, cvec v) { return fread_vec<Cplx>(stream, v); }

vec vec_new_fread(FILE *stream) { return new_fread_vec<Real>(stream); }
vec fvec_new_fread(FILE *stream) { return new_fread_vec<Float>(stream); }
ivec ivec_new_fread(FILE *stream) { return new_fread_vec<Int>(stream); }
bvec bvec_new_fread(FILE *stream) { return new_fread_vec<Byte>(stream); }
cvec cvec_new_fread(FILE *stream) { return new_fread_vec<Cplx>(stream); }

int vec_sread(const void *buffer, vec v) { return sread(buffer, v); }
int ivec_sread(const void *buffer, ivec v) { return sread(buffer, v); }

}  // extern "C"
