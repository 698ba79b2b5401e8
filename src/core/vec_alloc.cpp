// Heap blocks of vectors: the front words and hidden header in front of the
// 16-byte aligned element area, the shared blocks of many vectors made at once,
// and the null vectors.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "storage.hpp"
#include "zu/diagnostics.h"
#include "zu/memory.h"

namespace {

constexpr std::size_t kAlign = 16;

// The first words of every block: the shared slab a vector lives in (null
// for a block of its own, see vec_alloc_many) and the bytes the block was
// asked for, which its release hands back to the block cache. They are kept
// here rather than read from the header, which callers can reach.
// Many vectors made at once (the rows of a matrix) share one block, so that
// it is kept for reuse, or its first touch is as cheap as a large vector's.
// Each keeps its own header and is released on its own; the block goes back
// with the last of them.
struct Slab {
  std::atomic<std::size_t> live;
  std::size_t bytes;
};

struct Front {
  Slab *slab;
  std::size_t bytes;
};
// In front of the element area: the Front, then the header.
constexpr std::size_t kMarked = sizeof(Front) + sizeof(Vec_header_t);
// Room for Front and header plus the worst-case alignment slack.
constexpr std::size_t kFront = (kMarked + kAlign - 1) / kAlign * kAlign + kAlign;

// The rows of a matrix share one block from this size on: one block for the
// block cache to keep (zu/memory.h) instead of hundreds of small heap
// chunks, which the C allocator hands back to the system in between, and
// from 2 MiB one huge-page block, cheap to touch the first time.
constexpr std::size_t kShareRowsFrom = ZU_CACHED_BLOCK_MIN;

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

namespace {

Front &front(void *block) { return *static_cast<Front *>(block); }

// Places the Front and the header at the start of `block` and returns the
// element area that follows them.
void *place(unsigned char *block, Slab *slab, std::size_t bytes, std::size_t elem_size, idx_t length,
            idx_t length_max) {
  front(block) = Front{slab, bytes};
  auto start = reinterpret_cast<std::uintptr_t>(block) + kMarked + kAlign - 1;
  void *v = reinterpret_cast<void *>(start & ~std::uintptr_t(kAlign - 1));
  header(v) = Vec_header_t{length, length_max, block, elem_size};
  return v;
}

// Bytes of `length_max` elements plus `extra`; an impossible size saturates,
// so that the allocator refuses it instead of returning a short block.
std::size_t block_bytes(std::size_t elem_size, idx_t length_max, std::size_t extra) {
  std::size_t n = 0;
  if (__builtin_mul_overflow(elem_size, std::size_t(std::max<idx_t>(length_max, 0)), &n) ||
      __builtin_add_overflow(n, extra, &n))
    return SIZE_MAX;
  return n;
}

constexpr std::size_t kSlabHead = 64;  // keeps the first vector on a cache line
static_assert(sizeof(Slab) <= kSlabHead);

void release(Slab *slab) {
  if (slab->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    const std::size_t bytes = slab->bytes;
    slab->~Slab();
    block_free(slab, bytes);
  }
}

// A length or capacity below 0, or a length above the capacity, describes
// no vector: such a header would make every later operation write outside
// the block (a wrapped size such as INT_MIN must not become a small block).
bool valid_shape(idx_t length, idx_t length_max) { return length >= 0 && length <= length_max; }

// The block of one vector, or null without a word: the callers that can
// hand a refusal back say what they refused.
void *try_vec_alloc(std::size_t elem_size, idx_t length, idx_t length_max) {
  if (!valid_shape(length, length_max)) return nullptr;
  const std::size_t bytes = block_bytes(elem_size, length_max, kFront);
  unsigned char *block = static_cast<unsigned char *>(block_alloc(bytes));
  if (!block) return nullptr;
  return place(block, nullptr, bytes, elem_size, length, length_max);
}

}  // namespace

void *vec_alloc(std::size_t elem_size, idx_t length, idx_t length_max) {
  if (!valid_shape(length, length_max)) {
    zu_warning("a vector cannot have length %d and capacity %d", int(length), int(length_max));
    return nullptr;
  }
  void *v = try_vec_alloc(elem_size, length, length_max);
  if (!v)
    zu_warning("out of memory: a vector of %d %d-byte elements cannot be made", int(length_max), int(elem_size));
  return v;
}

namespace {

bool try_vec_alloc_many(void **out, idx_t count, std::size_t elem_size, idx_t length, idx_t length_max) {
  const std::size_t stride = block_bytes(elem_size, length_max, kFront + kSlabHead - 1) / kSlabHead * kSlabHead;
  std::size_t total = 0;
  if (__builtin_mul_overflow(stride, std::size_t(count), &total) || __builtin_add_overflow(total, kSlabHead, &total))
    return false;
  if (total < kShareRowsFrom) {
    for (idx_t i = 0; i < count; i++) {
      out[i] = try_vec_alloc(elem_size, length, length_max);
      if (!out[i]) {
        for (idx_t k = 0; k < i; k++) vec_free(out[k]);
        return false;
      }
    }
    return true;
  }
  auto *base = static_cast<unsigned char *>(block_alloc(total));
  if (!base) return false;
  Slab *slab = new (base) Slab{std::size_t(count), total};
  for (idx_t i = 0; i < count; i++)
    out[i] = place(base + kSlabHead + stride * std::size_t(i), slab, 0, elem_size, length, length_max);
  return true;
}

}  // namespace

bool vec_alloc_many(void **out, idx_t count, std::size_t elem_size, idx_t length, idx_t length_max) {
  if (count <= 0) return true;
  if (!valid_shape(length, length_max)) {
    zu_warning("a vector cannot have length %d and capacity %d", int(length), int(length_max));
    return false;
  }
  if (try_vec_alloc_many(out, count, elem_size, length, length_max)) return true;
  zu_warning("out of memory: %d vectors of %d %d-byte elements cannot be made", int(count), int(length_max),
             int(elem_size));
  return false;
}

// Every caller grows a vector it keeps using, so a failed allocation cannot
// be handed back: it ends the process through the library's error channel
// instead of crashing on a null block. At most the new capacity is copied.
void *vec_realloc(void *v, std::size_t elem_size, idx_t length, idx_t length_max) {
  if (!valid_shape(length, length_max))
    zu_error("a vector cannot have length %d and capacity %d", int(length), int(length_max));
  void *w = try_vec_alloc(elem_size, length, length_max);
  if (!w)
    zu_error("out of memory: a vector of %d-byte elements cannot grow to %d elements", int(elem_size),
             int(length_max));
  if (v) {
    const idx_t n = std::min(zu::length(v), std::max<idx_t>(length_max, 0));
    if (n > 0) std::memcpy(w, v, elem_size * std::size_t(n));
    vec_free(v);
  }
  return w;
}

void vec_free(void *v) {
  if (!v) return;
  void *block = header(v).ptr;
  if (!block) return;  // a null vector: nothing was allocated
  const Front f = front(block);
  if (f.slab)
    release(f.slab);
  else
    block_free(block, f.bytes);
}

}  // namespace zu
