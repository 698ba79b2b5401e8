// Lifting of lines for the one- and two-dimensional wavelets: the scheme in
// the form the kernels use, and the two entry points. The kernels themselves
// are in lifting_kernels.hpp; lifting.cpp picks the widest vector unit the
// machine has, and every width gives the same bits.
#ifndef ZU_TRANSFORM_LIFTING_HPP
#define ZU_TRANSFORM_LIFTING_HPP

#include <cstddef>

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

// Forward lifting of one line: x holds N rows of c doubles (c == 1: a plain
// signal; c > 1: the columns of a block, lifted together); the low band goes
// to a (ceil(N/2) rows), the high band to d (floor(N/2) rows), both scaled.
// x must not overlap a or d. `done` is told of band rows as soon as they are
// final, so they can be used while still in the cache.
template <Norm R>
void forward(const Scheme &sc, const double *x, index N, index c, double *a, double *d, RowHook done = {});

// Inverse lifting of one line: the bands come from a_src/d_src (unscaled into
// the writable a/d, which may be the same places), the pairs are undone from
// the last to the first, and the even and odd rows are interleaved into x
// (N rows of c). x must not overlap a, d, a_src or d_src. `feed` is told of
// source rows just before they are first read, so they can be filled then.
template <Norm R>
void inverse(const Scheme &sc, const double *a_src, const double *d_src, double *a, double *d, index N,
             index c, double *x, RowHook feed = {});

// The same at a fixed vector width, so that tests can hold every width the
// machine runs to the same results: 2 doubles (SSE2, every x86-64) and, when
// wide_available() says so, 4 (AVX2).
bool wide_available();
template <Norm R>
void forward_narrow(const Scheme &sc, const double *x, index N, index c, double *a, double *d, RowHook done);
template <Norm R>
void forward_wide(const Scheme &sc, const double *x, index N, index c, double *a, double *d, RowHook done);
template <Norm R>
void inverse_narrow(const Scheme &sc, const double *a_src, const double *d_src, double *a, double *d, index N,
                    index c, double *x, RowHook feed);
template <Norm R>
void inverse_wide(const Scheme &sc, const double *a_src, const double *d_src, double *a, double *d, index N,
                  index c, double *x, RowHook feed);

}  // namespace zu::lifting

#endif  // ZU_TRANSFORM_LIFTING_HPP
