// Internal machinery of the binary records: element kinds as they sit in
// memory and on file, and reading that grows with the data that arrives.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "core/storage.hpp"

namespace zu::bin {

// How an element of memory type M is stored on file: as itself, or (the
// "f" kinds) a double narrowed to binary32.
template <class M, class F = M> struct Kind {
  using Mem = M;
  using File = F;
};
using Real = Kind<double>;
using Float = Kind<double, float>;
using Int = Kind<int>;
using Byte = Kind<byte>;
using Cplx = Kind<cplx>;

// Writes n elements; the narrowing kinds convert through a small buffer.
template <class K> void write_elements(std::FILE *f, const typename K::Mem *src, idx_t n) {
  using F = typename K::File;
  if (n <= 0) return;
  if constexpr (std::is_same_v<typename K::Mem, F>) {
    std::fwrite(src, sizeof(F), std::size_t(n), f);
  } else {
    F buf[512];
    for (idx_t done = 0; done < n;) {
      idx_t k = std::min<idx_t>(n - done, 512);
      for (idx_t j = 0; j < k; j++) buf[j] = static_cast<F>(src[done + j]);
      std::fwrite(buf, sizeof(F), std::size_t(k), f);
      done += k;
    }
  }
}

// Reads up to n elements into dst; returns how many arrived whole.
template <class K> idx_t read_elements(std::FILE *f, typename K::Mem *dst, idx_t n) {
  using F = typename K::File;
  if (n <= 0) return 0;
  if constexpr (std::is_same_v<typename K::Mem, F>) {
    return idx_t(std::fread(dst, sizeof(F), std::size_t(n), f));
  } else {
    F buf[512];
    for (idx_t done = 0; done < n;) {
      idx_t k = std::min<idx_t>(n - done, 512);
      idx_t got = idx_t(std::fread(buf, sizeof(F), std::size_t(k), f));
      for (idx_t j = 0; j < got; j++) dst[done + j] = buf[j];
      done += got;
      if (got < k) return done;
    }
    return n;
  }
}

inline bool read_int32(std::FILE *f, std::int32_t *x) { return std::fread(x, sizeof *x, 1, f) == 1; }
inline void write_int32(std::FILE *f, std::int32_t x) { std::fwrite(&x, sizeof x, 1, f); }

// Room reserved before any element has arrived. A record may announce up to
// 2^31 - 1 elements in four bytes; beyond this the block grows (doubling)
// only as the stream keeps delivering, so a lying count costs at most twice
// what the stream really held.
constexpr std::size_t kBlindBytes = std::size_t(1) << 16;

// A new vector of n >= 0 elements read from f, with capacity exactly n, or
// null (nothing left allocated) when fewer than n elements arrive.
template <class K> typename K::Mem *read_new(std::FILE *f, idx_t n) {
  using M = typename K::Mem;
  const idx_t blind = idx_t(kBlindBytes / sizeof(typename K::File));
  idx_t cap = std::min(n, blind);
  M *v = alloc<M>(0, cap);
  if (!v) return nullptr;
  idx_t got = 0;
  for (;;) {
    got += read_elements<K>(f, v + got, cap - got);
    header(v).length = got;
    if (got < cap) {
      vec_free(v);
      return nullptr;
    }
    if (cap == n) return v;
    cap = n - cap > cap ? 2 * cap : n;
    v = static_cast<M *>(vec_realloc(v, sizeof(M), got, cap));
  }
}

}  // namespace zu::bin
