// The blocks under vectors and work buffers: their size classes, huge-page
// advice for large ones, and the caches of released blocks (one per thread,
// and one of the process for the largest) that spare a same-size loop the
// first touch of fresh pages (see zu/memory.h).
#include <malloc.h>
#include <sys/mman.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <mutex>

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
// blocks back when the thread ends. It keeps blocks of ZU_CACHED_BLOCK_MIN
// to ZU_CACHED_BLOCK_MAX bytes within its bound, the oldest leaving first.
struct Cache {
  Tier<kCacheBlocks> kept;
  unsigned since_large;  // requests since the latest large one this thread saw
  unsigned large_seen;   // Large::requests when this thread last looked
  bool armed;            // the Closer is registered for this thread
  bool closed;           // the thread is ending: releases go straight to free()
};
constinit thread_local Cache cache{};

// Larger blocks would not fit a small bound, yet on these machines memory
// the process has given back can cost 25 times more to touch again than
// memory it kept (the host maps it anew), which at the largest sizes costs
// more than the transform. So they are kept only while they are asked for
// again: a large request that matches none of them sends them all back
// first, as do kLargeQuiet requests of a thread with no large request in
// the process among them. They are kept for the whole process, under a
// lock, whichever thread releases them: a thread that releases what
// another made (a consumer of a producer's results) would otherwise keep
// them for requests it never makes, block after block. So a release moves
// bytes from live to kept, a matched request back, an unmatched one empties
// the kept ones first: live and kept large blocks together never pass the
// earlier peak of live ones, in the whole process. A large block takes
// milliseconds to touch, so the lock costs nothing that counts.
constexpr int kLargeBlocks = ZU_CACHED_LARGE_BLOCKS;
constexpr unsigned kLargeQuiet = ZU_CACHED_LARGE_QUIET;
struct Large {
  std::mutex lock;
  Tier<kLargeBlocks> kept;           // under the lock
  std::atomic<unsigned> requests{0};  // large requests so far
};
constinit Large large{};

void release_large() {
  std::lock_guard<std::mutex> hold(large.lock);
  large.kept.clear();
}

std::size_t large_bytes() {
  std::lock_guard<std::mutex> hold(large.lock);
  return large.kept.bytes;
}

// Whether the thread or the process keeps any block at all.
bool holds_any() { return cache.kept.count > 0 || large_bytes() > 0; }

void release_all() {
  cache.kept.clear();
  release_large();
}

struct Closer {
  bool touched = false;
  ~Closer() {
    cache.kept.clear();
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
    large.requests.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> hold(large.lock);
    void *p = large.kept.take(size);
    if (!p) large.kept.clear();
    return p;
  }
  const unsigned seen = large.requests.load(std::memory_order_relaxed);
  if (seen != cache.large_seen) {
    cache.large_seen = seen;
    cache.since_large = 0;
  }
  if (++cache.since_large == kLargeQuiet) release_large();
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
    // What the caches hold may be just what the allocator lacks.
    if (!p && holds_any()) {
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
  if (size > kCachedMax) {
    std::lock_guard<std::mutex> hold(large.lock);
    large.kept.keep(block, size, SIZE_MAX);
    return;
  }
  if (cache.closed || size < kCachedMin) {
    unpoison(block, size);
    std::free(block);
    return;
  }
  arm();
  cache.kept.keep(block, size, kCacheBytes);
}

void *work_alloc(std::size_t bytes, std::size_t huge_from) { return fresh(bytes, huge_from); }

}  // namespace zu

extern "C" {

void zu_release_cached_memory(void) {
  zu::release_all();
  malloc_trim(0);
}

size_t zu_cached_memory(void) { return zu::cache.kept.bytes + zu::large_bytes(); }

}  // extern "C"
