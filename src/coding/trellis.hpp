// Internal pieces shared by the trellis decoders: the argument checks that
// keep every table access inside its table, the results of a refused or
// impossible decode, and the work blocks.
#pragma once

#include <cstdlib>
#include <memory>

#include "core/storage.hpp"
#include "mat/mat_storage.hpp"
#include "zu/trellis.h"

namespace zu::trellis {

// The three sizes every decoder runs on.
struct Shape {
  idx_t L;  // labels: the trellis' height
  idx_t S;  // states: the trellis' width
  idx_t T;  // steps: the metrics' width
};

inline Shape shape_of(mat metrics, imat trellis) {
  return Shape{height(untyped(trellis)), width(untyped(trellis)), width(untyped(metrics))};
}

// True when the metrics have a row for every label and every entry of the
// trellis is NULL_INDEX or a state; otherwise warns, naming the decoder, and
// returns false.
bool usable(const char *decoder, mat metrics, imat trellis, const Shape &sh);

// T labels, all NULL_INDEX: what a Viterbi decoder returns when no path is
// possible or its arguments are refused.
ivec no_path(idx_t T);

// An L x T matrix of NaN: what a refused BCJR decode returns.
mat no_probabilities(const Shape &sh);

// A work block of n elements, released with free() when it goes out of
// scope; null when memory runs out (a size that overflows included). Large
// blocks get huge pages (zu::work_alloc).
struct Free {
  void operator()(void *p) const { std::free(p); }
};
template <class E> using Block = std::unique_ptr<E[], Free>;
template <class E> Block<E> block(std::size_t n) {
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(n, sizeof(E), &bytes)) return nullptr;
  return Block<E>(static_cast<E *>(work_alloc(bytes + (bytes == 0))));
}

}  // namespace zu::trellis
