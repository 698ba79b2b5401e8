// Work blocks: the buffers an operation needs for the length of one call
// (the decoders' tables and path memory, the sorts' second buffer). One
// owner for all of them: released with free() when it goes out of scope,
// null when memory runs out (a size whose byte count overflows included),
// so that every caller checks one pointer and nothing leaks on any path.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

#include "core/storage.hpp"

namespace zu {

struct FreeBlock {
  void operator()(void *p) const { std::free(p); }
};
template <class E> using Block = std::unique_ptr<E[], FreeBlock>;

// A block of n elements, uninitialised. Blocks of huge_from bytes or more
// are 2 MiB aligned and advised for huge pages (work_alloc): touching fresh
// pages dominates the cost of large buffers used once.
template <class E> Block<E> block(std::size_t n, std::size_t huge_from = std::size_t(8) << 20) {
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(n, sizeof(E), &bytes)) return nullptr;
  return Block<E>(static_cast<E *>(work_alloc(bytes + (bytes == 0), huge_from)));
}

}  // namespace zu
