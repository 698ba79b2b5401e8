// Binary record readers on arbitrary bytes. The first byte picks the reader;
// the rest is the stream (or the memory record). Every record read back is
// written again and must give exactly the bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_support.hpp"
#include "core/storage.hpp"
#include "mat/mat_storage.hpp"
#include "zu/binio.h"

namespace {

using fuzz::check;

struct Out {
  char *buf = nullptr;
  std::size_t size = 0;
  std::FILE *f = open_memstream(&buf, &size);
  ~Out() {
    if (f) std::fclose(f);
    std::free(buf);
  }
  // The bytes written so far equal `bytes`.
  bool equals(const std::uint8_t *bytes, std::size_t n) {
    std::fclose(f);
    f = nullptr;
    return size == n && (n == 0 || std::memcmp(buf, bytes, n) == 0);
  }
};

// Reads records until one fails; each one written back reproduces its bytes.
template <class E>
void vectors(std::FILE *in, const std::uint8_t *bytes, E *(*reader)(std::FILE *), void (*writer)(std::FILE *, E *),
             bool exact) {
  for (;;) {
    long start = std::ftell(in);
    E *v = reader(in);
    if (!v) return;
    check(zu::length(v) == zu::length_max(v));
    Out out;
    writer(out.f, v);
    std::fflush(out.f);
    long end = std::ftell(in);
    if (exact) check(out.equals(bytes + start, std::size_t(end - start)));
    zu::vec_free(v);
  }
}

template <class E>
void matrices(std::FILE *in, const std::uint8_t *bytes, E **(*reader)(std::FILE *), void (*writer)(std::FILE *, E **)) {
  for (;;) {
    long start = std::ftell(in);
    E **m = reader(in);
    if (!m) return;
    void **u = zu::untyped(m);
    check(zu::height_max(u) == (zu::height(u) > 0 ? zu::height(u) : 1));
    for (idx_t i = 0; i < zu::height_max(u); i++) check(zu::length(u[i]) == zu::width(u));
    Out out;
    writer(out.f, m);
    std::fflush(out.f);
    check(out.equals(bytes + start, std::size_t(std::ftell(in) - start)));
    zu::mat_free(u);
  }
}

template <class E> void into_existing(std::FILE *in, int (*reader)(std::FILE *, E *), idx_t n) {
  E *v = zu::alloc<E>(n);
  std::memset(v, 0, sizeof(E) * std::size_t(n));
  while (reader(in, v) == 1) check(zu::length(v) == n);
  check(zu::length(v) == n);
  zu::vec_free(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  const int which = data[0] % 16;
  const std::uint8_t *bytes = data + 1;
  std::size_t n = size - 1;
  if (which >= 14) {
    // Memory records: a vector of length L, and a buffer that holds at least
    // the L elements the reader may accept.
    idx_t len = idx_t(n > 0 ? bytes[0] : 0);
    std::vector<std::uint8_t> buf(bytes, bytes + n);
    buf.resize(std::max<std::size_t>(n, 4 + 8 * std::size_t(len)));
    int r;
    if (which == 14) {
      vec v = vec_new_zeros(len);
      r = vec_sread(buf.data(), v);
      vec_delete(v);
      check(r == 0 || (r >= 4 && r <= 4 + 8 * len && (r - 4) % 8 == 0));
    } else {
      ivec v = ivec_new_zeros(len);
      r = ivec_sread(buf.data(), v);
      ivec_delete(v);
      check(r == 0 || (r >= 4 && r <= 4 + 4 * len && (r - 4) % 4 == 0));
    }
    return 0;
  }
  std::vector<std::uint8_t> copy(bytes, bytes + n);
  std::FILE *in = fmemopen(n ? copy.data() : nullptr, n ? n : 1, "rb");
  if (!in) return 0;
  if (n == 0) std::fseek(in, 0, SEEK_END);
  switch (which) {
    case 0: vectors<double>(in, bytes, vec_new_fread, vec_fwrite, true); break;
    case 1: vectors<double>(in, bytes, fvec_new_fread, fvec_fwrite, false); break;  // NaN payloads may change
    case 2: vectors<int>(in, bytes, ivec_new_fread, ivec_fwrite, true); break;
    case 3: vectors<byte>(in, bytes, bvec_new_fread, bvec_fwrite, true); break;
    case 4: vectors<cplx>(in, bytes, cvec_new_fread, cvec_fwrite, true); break;
    case 5: matrices<double>(in, bytes, mat_new_fread, mat_fwrite); break;
    case 6: matrices<int>(in, bytes, imat_new_fread, imat_fwrite); break;
    case 7: matrices<byte>(in, bytes, bmat_new_fread, bmat_fwrite); break;
    case 8: matrices<cplx>(in, bytes, cmat_new_fread, cmat_fwrite); break;
    case 9: into_existing<double>(in, vec_fread, n > 0 ? bytes[0] % 8 : 0); break;
    case 10: into_existing<double>(in, fvec_fread, n > 0 ? bytes[0] % 8 : 0); break;
    case 11: into_existing<int>(in, ivec_fread, n > 0 ? bytes[0] % 8 : 0); break;
    case 12: into_existing<byte>(in, bvec_fread, n > 0 ? bytes[0] % 8 : 0); break;
    case 13: into_existing<cplx>(in, cvec_fread, n > 0 ? bytes[0] % 8 : 0); break;
  }
  std::fclose(in);
  return 0;
}
