// The blocks under vectors and work buffers: their size classes, huge-page
// advice for large ones, and the per-thread cache of released blocks that
// spares a same-size loop the first touch of fresh pages (see zu/memory.h).
#include <malloc.h>
#include <sys/mman.h>

#include <bit>
#include <cstdint>
#include <cstdlib>

#include "storage.hpp"
#include "zu/memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZU_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZU_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef ZU_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace zu {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kCachedMin = ZU_CACHED_BLOCK_MIN;
constexpr std::size_t kCachedMax = ZU_CACHED_BLOCK_MAX;
constexpr std::size_t kCacheBytes = ZU_CACHED_MEMORY_MAX;
constexpr int kCacheBlocks = ZU_CACHED_BLOCKS_MAX;

// The sanitizer build keeps the cache (so that its tests run there too) but
// poisons every cached block and the slack past each request: a vector used
// after its release, or written past its capacity, is still reported
// (as a use after poison rather than after free). A cached block reused by
// the next request of its class hides a later stale access, as the
// sanitizer's own quarantine does once it recycles memory.
void poison(void *p, std::size_t n) {
#ifdef ZU_ADDRESS_SANITIZER
  ASAN_POISON_MEMORY_REGION(p, n);
#else
  (void)p, (void)n;
#endif
}
void unpoison(void *p, std::size_t n) {
#ifdef ZU_ADDRESS_SANITIZER
  ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
  (void)p, (void)n;
#endif
}

// A fresh block of `size` bytes. From 2 MiB up it is 2 MiB-aligned and
// advised for huge pages, whose first touch is an order of magnitude
// cheaper than 4 KiB pages; it still comes from the C allocator, so free()
// stays valid for it.
void *fresh(std::size_t size, std::size_t huge_from) {
  if (size >= huge_from && size <= SIZE_MAX - kHugePage) {
    void *p = nullptr;
    const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    if (posix_memalign(&p, kHugePage, rounded) == 0) {
#ifdef MADV_HUGEPAGE
      madvise(p, rounded, MADV_HUGEPAGE);
#endif
      return p;
    }
  }
  return std::malloc(size);  // a huge block refused may still be had as a plain one
}

// Frees a block that leaves the cache. Its pages go back to the system
// first: a block inside the heap would otherwise stay resident after free()
// (the C allocator gives back only the top of its heap), and blocks kept in
// the cache above it hold the top up. The first and last 64 bytes stay
// mapped for the allocator's own bookkeeping of the free chunk.
void give_back(void *block, std::size_t size) {
  unpoison(block, size);
#ifndef ZU_ADDRESS_SANITIZER
  constexpr std::uintptr_t kPage = 4096, kEdge = 64;
  const auto start = (reinterpret_cast<std::uintptr_t>(block) + kEdge + kPage - 1) & ~(kPage - 1);
  const auto stop = (reinterpret_cast<std::uintptr_t>(block) + size - kEdge) & ~(kPage - 1);
  if (stop > start) madvise(reinterpret_cast<void *>(start), stop - start, MADV_DONTNEED);
#endif
  std::free(block);
}

// Released blocks, oldest first, each kept with the size it was made with.
template <int N> struct Tier {
  struct Entry {
    void *block;
    std::size_t size;
  } entries[N];
  int count;
  std::size_t bytes;

  void remove(int i) {
    bytes -= entries[i].size;
    for (int k = i + 1; k < count; k++) entries[k - 1] = entries[k];
    count--;
  }
  void drop_oldest() {
    const Entry e = entries[0];
    remove(0);
    give_back(e.block, e.size);
  }
  void clear() {
    while (count > 0) drop_oldest();
  }
  // The newest block of exactly `size` bytes, taken out; null when none.
  void *take(std::size_t size) {
    for (int i = count - 1; i >= 0; i--) {
      if (entries[i].size != size) continue;
      void *block = entries[i].block;
      remove(i);
      return block;
    }
    return nullptr;
  }
  // Keeps `block`, dropping the oldest blocks until it fits `max_bytes`.
  void keep(void *block, std::size_t size, std::size_t max_bytes) {
    while (count == N || (count > 0 && bytes + size > max_bytes)) drop_oldest();
    entries[count++] = {block, size};
    bytes += size;
    poison(block, size);
  }
};

// The cache of this thread. Trivially destructible and constant-initialised,
// so reaching it costs no initialisation check; the Closer below gives its
// blocks back when the thread ends.
//
// Blocks of ZU_CACHED_BLOCK_MIN to ZU_CACHED_BLOCK_MAX bytes stay in `kept`
// within its bound, the oldest leaving first. Larger blocks would not fit
// a small bound, yet on these machines memory the process has given back
// can cost 25 times more to touch again than memory it kept (the host maps
// it anew), which at the largest sizes costs more than the transform. So
// `large` keeps them only while they are asked for again: a large request
// that matches none of them sends them all back first, as do
// kLargeQuiet requests without a large one. A release moves bytes from live
// to kept, a matched request back, an unmatched one empties `large` first:
// live and kept large blocks together never pass the earlier peak of live
// ones.
constexpr int kLargeBlocks = ZU_CACHED_LARGE_BLOCKS;
constexpr unsigned kLargeQuiet = ZU_CACHED_LARGE_QUIET;
struct Cache {
  Tier<kCacheBlocks> kept;
  Tier<kLargeBlocks> large;
  unsigned since_large;  // requests since the last large one
  bool armed;            // the Closer is registered for this thread
  bool closed;           // the thread is ending: releases go straight to free()
};
constinit thread_local Cache cache{};

void release_all() {
  cache.kept.clear();
  cache.large.clear();
}

struct Closer {
  bool touched = false;
  ~Closer() {
    release_all();
    cache.closed = true;
  }
};
thread_local Closer closer;

void arm() {
  if (!cache.armed) {
    closer.touched = true;  // registers the Closer's destructor for this thread
    cache.armed = true;
  }
}

// A cached block for a request of class `size`, or null.
void *take(std::size_t size) {
  if (size > kCachedMax) {
    cache.since_large = 0;
    void *p = cache.large.take(size);
    if (!p) cache.large.clear();
    return p;
  }
  if (++cache.since_large == kLargeQuiet) cache.large.clear();
  return size >= kCachedMin ? cache.kept.take(size) : nullptr;
}

}  // namespace

std::size_t block_size(std::size_t bytes) {
  if (bytes < kCachedMin) return bytes;
  if (bytes >= kHugePage) return bytes <= SIZE_MAX - kHugePage ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes;
  // A quarter of the power of two at or below `bytes`: classes a quarter
  // apart, so a block holds a request of its class with at most 25% slack,
  // and requests of nearly the same size share blocks.
  const std::size_t step = std::bit_floor(bytes) / 4;
  return (bytes + step - 1) / step * step;
}

void *block_alloc(std::size_t bytes) {
  const std::size_t size = block_size(bytes);
  void *p = take(size);
  if (!p) {
    p = fresh(size, kHugePage);
    // What the cache holds may be just what the allocator lacks.
    if (!p && (cache.kept.count > 0 || cache.large.count > 0)) {
      release_all();
      p = fresh(size, kHugePage);
    }
    if (!p) return nullptr;
  }
  unpoison(p, bytes);
  if (size > bytes) poison(static_cast<unsigned char *>(p) + bytes, size - bytes);
  return p;
}

void block_free(void *block, std::size_t bytes) {
  if (!block) return;
  const std::size_t size = block_size(bytes);
  if (cache.closed || size < kCachedMin) {
    unpoison(block, size);
    std::free(block);
    return;
  }
  arm();
  if (size <= kCachedMax)
    cache.kept.keep(block, size, kCacheBytes);
  else
    cache.large.keep(block, size, SIZE_MAX);
}

void *work_alloc(std::size_t bytes, std::size_t huge_from) { return fresh(bytes, huge_from); }

}  // namespace zu

extern "C" {

void zu_release_cached_memory(void) {
  zu::release_all();
  malloc_trim(0);
}

size_t zu_cached_memory(void) { return zu::cache.kept.bytes + zu::cache.large.bytes; }

}  // extern "C"
