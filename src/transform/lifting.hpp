// Lifting of lines for the one- and two-dimensional wavelets: the scheme in
// the form the kernels use, and the kernels of every vector width. The
// kernels are written once in lifting_kernels.hpp and compiled for each
// instruction set in a file of its own (lifting_<set>.cpp); lifting.cpp
// picks the widest one the machine allows, and every width gives the same
// bits.
#ifndef ZU_TRANSFORM_LIFTING_HPP
#define ZU_TRANSFORM_LIFTING_HPP

#include <algorithm>
#include <cstddef>

#include "core/cpu.hpp"
#include "zu/wavelet.h"

namespace zu::lifting {

using index = std::ptrdiff_t;

// How the high band is normalised. The one-dimensional transform divides by
// the scale (and divides the low band by it on the way back); the
// two-dimensional one multiplies by the reciprocal computed once. The two
// differ in the last bit, and each transform must reproduce its own rule.
enum class Norm { divide, reciprocal };

struct Scheme {
  const double *step;  // step[2p] predict, step[2p+1] update
  int pairs;           // count / 2
  double scale;
  double inv;          // 1 / scale, computed once
};

inline Scheme scheme(const zu_wavelet_lifting_t *l) {
  return Scheme{l->step, l->count > 0 ? l->count / 2 : 0, l->scale, 1.0 / l->scale};
}

// Band rows handed over while a line is lifted: fn(ctx, k0, k1) for the rows
// k0 .. k1-1 of the low band and the same rows, where they exist, of the high
// band. The ranges follow each other from row 0 to the last row.
struct RowHook {
  void (*fn)(void *ctx, index k0, index k1) = nullptr;
  void *ctx = nullptr;
  void operator()(index k0, index k1) const {
    if (fn && k0 < k1) fn(ctx, k0, k1);
  }
};

// Where the inverse lifting of a line held in rings reads its source rows
// instead of from its rings: row k of the low band is low(ctx, k, false)
// for the columns before `split` and low(ctx, k, true) from it on, row k of
// the high band high(ctx, k); each pointer is that of column 0 (so column j
// is at pointer + j). The rows are read in place, which spares copying them
// into the rings.
struct Sources {
  void *ctx = nullptr;
  const double *(*low)(void *ctx, index k, bool right) = nullptr;
  const double *(*high)(void *ctx, index k) = nullptr;
  index split = 0;
};

using ForwardFn = void(const Scheme &sc, const double *x, index N, index c, double *a, double *d, RowHook done,
                       RowHook fill, index ring);
using InverseFn = void(const Scheme &sc, const double *a_src, const double *d_src, double *a, double *d, index N,
                       index c, double *x, RowHook feed, RowHook done, index ring, const Sources *src);
using ForwardLinesFn = void(const Scheme &sc, const double *const *x, double *const *lo, double *const *hi, index n,
                            index N);
using InverseLinesFn = void(const Scheme &sc, double *const *lo, double *const *hi, double *const *x, index n,
                            index N);

// Chunk of rows every step advances by per round: about 1024 doubles, so the
// interleaved input, both bands and the lag of the later steps stay in cache.
inline index chunk_rows(index c) { return c < 512 ? 1024 / (c > 0 ? c : 1) : 2; }

// Rows a line held in rings takes in per round: a few more than the chunk
// of whole bands, as every round of the register pipeline
// (lifting_kernels.hpp) also reloads what its stages hold, yet few enough
// that the rows of a round stay in the cache from their arrival to their
// departure.
inline index ring_round_rows(index c) { return std::max<index>(chunk_rows(c), 4); }

// The rows a band's ring needs (see Kernel): a round ahead of the steps,
// plus the rows the later steps lag behind the first.
inline index ring_rows(const Scheme &sc, index c) { return ring_round_rows(c) + 2 * index(sc.pairs) + 4; }

// The lifting of one vector width: plain doubles (scalar), 2 (SSE2, every
// x86-64), 4 (AVX2) or 8 (AVX-512F). All compute every element with the same
// operations in the same order (no fused multiply-add), so they give the
// same bits; they differ only in speed.
//
// A line's bands are held either whole (row k of a band at a + k*c) or, with
// `ring` > 0, in two rings of `ring` rows (row k at a + (k % ring)*c), at
// least ring_rows(sc, c) each: the caller then brings the rows in and takes
// them out through the hooks, and a row's place is reused once it is
// handed out. A ring lets a two-dimensional level produce its rows, lift
// them down the columns and store the results in one pass over memory.
struct Kernel {
  const char *name;
  ForwardFn *forward_of[2];  // by Norm
  InverseFn *inverse_of[2];
  ForwardLinesFn *forward_lines_of[2];
  InverseLinesFn *inverse_lines_of[2];

  // Forward lifting of one line: x holds N rows of c doubles (c == 1: a
  // plain signal; c > 1: the columns of a block, lifted together); the low
  // band goes to a (ceil(N/2) rows), the high band to d (floor(N/2) rows),
  // both scaled. x must not overlap a or d. With x null, `fill` is told of
  // rows k0 .. k1-1 just before they are needed and writes them straight
  // into both bands (row k of a: line row 2k; of d: line row 2k+1). `done` is
  // told of band rows as soon as they are final, so they can be used while
  // still in the cache.
  template <Norm R>
  void forward(const Scheme &sc, const double *x, index N, index c, double *a, double *d, RowHook done = {},
               RowHook fill = {}, index ring = 0) const {
    forward_of[int(R)](sc, x, N, c, a, d, done, fill, ring);
  }
  // Inverse lifting of one line: the bands come from a_src/d_src (unscaled
  // into the writable a/d, which may be the same places and must be, in a
  // ring), the pairs are undone from the last to the first, and the even and
  // odd rows are interleaved into x (N rows of c). x must not overlap a, d,
  // a_src or d_src. `feed` is told of source rows just before they are first
  // read, so they can be filled then. With x null nothing is interleaved:
  // `done` is told of band rows once they are final instead.
  // In rings, `src` may name where the source rows lie (see Sources);
  // `feed` is then told of them all the same.
  template <Norm R>
  void inverse(const Scheme &sc, const double *a_src, const double *d_src, double *a, double *d, index N, index c,
               double *x, RowHook feed = {}, RowHook done = {}, index ring = 0, const Sources *src = nullptr) const {
    inverse_of[int(R)](sc, a_src, d_src, a, d, N, c, x, feed, done, ring, src);
  }
  // forward() of n lines of N samples each (c == 1): line r from x[r] into
  // lo[r] and hi[r]. Vector kernels lift groups of lines together, across
  // the lines, which spares most of the loads and stores of line-by-line
  // lifting; the results are the same.
  template <Norm R>
  void forward_lines(const Scheme &sc, const double *const *x, double *const *lo, double *const *hi, index n,
                     index N) const {
    forward_lines_of[int(R)](sc, x, lo, hi, n, N);
  }
  // inverse() of n lines: the bands lo[r], hi[r] (which it uses as work
  // space) back to line x[r].
  template <Norm R>
  void inverse_lines(const Scheme &sc, double *const *lo, double *const *hi, double *const *x, index n,
                     index N) const {
    inverse_lines_of[int(R)](sc, lo, hi, x, n, N);
  }
};

// The one dispatch point: the widest kernel cpu::level() allows now. A
// transform asks once and runs all its lines with the answer; the answer is
// also recorded for last_kernel().
const Kernel &kernel();

// The kernel of a level, whether or not the processor has it: callers ask
// only for levels up to cpu::supported().
const Kernel &kernel_at(cpu::Level level);

// The name of the kernel the latest kernel() call on this thread chose
// ("none" before any).
const char *last_kernel();

// The kernels of each instruction set, one file each.
extern const Kernel scalar_kernel;
#if ZU_X86_KERNELS
extern const Kernel sse2_kernel, avx2_kernel, avx512_kernel;
#endif

}  // namespace zu::lifting

#endif  // ZU_TRANSFORM_LIFTING_HPP
