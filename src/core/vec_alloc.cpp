// Heap blocks of vectors: the hidden header, the 16-byte aligned element area
// and the null vectors.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "storage.hpp"

namespace {

constexpr std::size_t kAlign = 16;
// Room for the header plus the worst-case alignment slack in front of it.
constexpr std::size_t kFront = (sizeof(Vec_header_t) + kAlign - 1) / kAlign * kAlign + kAlign;

// Large blocks are fresh mappings every time; first touching them page by
// page costs more than most arithmetic on them. A 2 MiB-aligned block advised
// for transparent huge pages is touched an order of magnitude faster, and it
// still comes from the C allocator, so free() stays valid for it.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kHugeThreshold = std::size_t(8) << 20;

void *allocate_block(std::size_t bytes) {
  if (bytes >= kHugeThreshold) {
    void *p = nullptr;
    std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    if (posix_memalign(&p, kHugePage, rounded) == 0) {
#ifdef MADV_HUGEPAGE
      madvise(p, rounded, MADV_HUGEPAGE);
#endif
      return p;
    }
  }
  return std::malloc(bytes);
}

// Static headers of the null vectors, each followed by its (empty) element
// area. alignas keeps the element area on a 16-byte boundary.
struct alignas(16) NullVector {
  alignas(16) unsigned char pad[kFront - sizeof(Vec_header_t)];
  Vec_header_t h;
};
static_assert(sizeof(NullVector) == kFront);

const NullVector null_double{{}, {0, 0, nullptr, sizeof(double)}};
const NullVector null_int{{}, {0, 0, nullptr, sizeof(int)}};
const NullVector null_byte{{}, {0, 0, nullptr, sizeof(byte)}};
const NullVector null_cplx{{}, {0, 0, nullptr, sizeof(cplx)}};

template <class E> E *elements_after(const NullVector &n) {
  return reinterpret_cast<E *>(const_cast<Vec_header_t *>(&n.h + 1));
}

}  // namespace

extern "C" {
const vec vec_null = elements_after<double>(null_double);
const ivec ivec_null = elements_after<int>(null_int);
const bvec bvec_null = elements_after<byte>(null_byte);
const cvec cvec_null = elements_after<cplx>(null_cplx);
}

namespace zu {

void *vec_alloc(std::size_t elem_size, idx_t length, idx_t length_max) {
  std::size_t cap = length_max > 0 ? std::size_t(length_max) : 0;
  unsigned char *block = static_cast<unsigned char *>(allocate_block(elem_size * cap + kFront));
  if (!block) return nullptr;
  auto start = reinterpret_cast<std::uintptr_t>(block) + sizeof(Vec_header_t) + kAlign - 1;
  void *v = reinterpret_cast<void *>(start & ~std::uintptr_t(kAlign - 1));
  header(v) = Vec_header_t{length, length_max, block, elem_size};
  return v;
}

void *vec_realloc(void *v, std::size_t elem_size, idx_t length, idx_t length_max) {
  void *w = vec_alloc(elem_size, length, length_max);
  if (v) {
    idx_t n = zu::length(v);
    if (n > 0) std::memcpy(w, v, elem_size * std::size_t(n));
    vec_free(v);
  }
  return w;
}

void vec_free(void *v) {
  if (v) std::free(header(v).ptr);
}

}  // namespace zu
