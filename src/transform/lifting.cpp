// The lifting entry points: the kernels at the widest vector width the
// machine offers. x86-64 guarantees SSE2 (2 doubles); AVX2 (4 doubles) is
// chosen at run time where the processor has it. No fused multiply-add is
// enabled, so every width computes each element with the same operations and
// rounding.
#include "transform/lifting.hpp"

#include "core/cpu.hpp"

// The 4-wide kernels pass 32-byte vectors between inline functions, which
// GCC warns about for non-AVX callers; they are only ever inlined into the
// AVX2 functions below, so no such call exists.
#pragma GCC diagnostic ignored "-Wpsabi"
#include "transform/lifting_kernels.hpp"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZU_LIFTING_AVX2 1
// Everything the wide kernels call is inlined into them, so all of it is
// compiled for AVX2.
#define ZU_WIDE __attribute__((target("avx2"), flatten))
constexpr int kWide = 4;
#else
// Without a wider unit the wide forms are the narrow ones.
#define ZU_WIDE
constexpr int kWide = 2;
#endif

namespace zu::lifting {

bool wide_available() {
#ifdef ZU_LIFTING_AVX2
  return cpu::level() >= cpu::Level::avx2;
#else
  return false;
#endif
}

template <Norm R>
void forward_narrow(const Scheme &sc, const double *x, index N, index c, double *a, double *d, RowHook done) {
  kernels::forward<R, 2>(sc, x, N, c, a, d, done);
}
template <Norm R>
void inverse_narrow(const Scheme &sc, const double *a_src, const double *d_src, double *a, double *d, index N,
                    index c, double *x, RowHook feed) {
  kernels::inverse<R, 2>(sc, a_src, d_src, a, d, N, c, x, feed);
}

namespace {
// A target attribute must be on the first declaration of a function, so the
// wide code lives in these private functions behind the declared entry points.
template <Norm R>
ZU_WIDE void forward_at_wide(const Scheme &sc, const double *x, index N, index c, double *a, double *d,
                             RowHook done) {
  kernels::forward<R, kWide>(sc, x, N, c, a, d, done);
}
template <Norm R>
ZU_WIDE void inverse_at_wide(const Scheme &sc, const double *a_src, const double *d_src, double *a, double *d,
                             index N, index c, double *x, RowHook feed) {
  kernels::inverse<R, kWide>(sc, a_src, d_src, a, d, N, c, x, feed);
}
}  // namespace

template <Norm R>
void forward_wide(const Scheme &sc, const double *x, index N, index c, double *a, double *d, RowHook done) {
  forward_at_wide<R>(sc, x, N, c, a, d, done);
}
template <Norm R>
void inverse_wide(const Scheme &sc, const double *a_src, const double *d_src, double *a, double *d, index N,
                  index c, double *x, RowHook feed) {
  inverse_at_wide<R>(sc, a_src, d_src, a, d, N, c, x, feed);
}

template <Norm R>
void forward(const Scheme &sc, const double *x, index N, index c, double *a, double *d, RowHook done) {
  (wide_available() ? forward_wide<R> : forward_narrow<R>)(sc, x, N, c, a, d, done);
}
template <Norm R>
void inverse(const Scheme &sc, const double *a_src, const double *d_src, double *a, double *d, index N,
             index c, double *x, RowHook feed) {
  (wide_available() ? inverse_wide<R> : inverse_narrow<R>)(sc, a_src, d_src, a, d, N, c, x, feed);
}

#define ZU_LIFTING_INSTANTIATE(R)                                                                           \
  template void forward<R>(const Scheme &, const double *, index, index, double *, double *, RowHook);   \
  template void inverse<R>(const Scheme &, const double *, const double *, double *, double *, index,    \
                           index, double *, RowHook);                                                    \
  template void forward_narrow<R>(const Scheme &, const double *, index, index, double *, double *,      \
                                  RowHook);                                                              \
  template void inverse_narrow<R>(const Scheme &, const double *, const double *, double *, double *,    \
                                  index, index, double *, RowHook);                                      \
  template void forward_wide<R>(const Scheme &, const double *, index, index, double *, double *,        \
                                RowHook);                                                                \
  template void inverse_wide<R>(const Scheme &, const double *, const double *, double *, double *,      \
                                index, index, double *, RowHook);
ZU_LIFTING_INSTANTIATE(Norm::divide)
ZU_LIFTING_INSTANTIATE(Norm::reciprocal)

}  // namespace zu::lifting
