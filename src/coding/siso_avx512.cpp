// The soft-in soft-out decoders on AVX-512F, eight doubles per register;
// kernel() chooses them only where the processor has it. No fused
// multiply-add: the build forbids contraction (-ffp-contract=off), so a
// product and a sum stay two roundings. Elsewhere than on x86-64 they are
// built as plain code, never chosen.
//
// siso_arith.hpp scales by VSCALEFPD here (ZU_SISO_AVX512), so the kernels'
// own code is compiled for AVX-512F as a whole, by a target pragma: it is
// private to this file (siso_kernels.hpp puts it in an unnamed namespace),
// and everything it includes that other files share comes first, compiled
// as usual.
#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "coding/siso.hpp"
#include "zu/siso.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define ZU_SISO_AVX512 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif
#endif
// 64-byte vectors pass only between functions inlined into the AVX-512
// ones; and GCC 12 warns that the intrinsics read their own uninitialised
// operand, which their headers do on purpose.
#pragma GCC diagnostic ignored "-Wpsabi"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "coding/siso_kernels.hpp"

ZU_SISO_KERNEL(avx512, 8, __attribute__((flatten)))

#if defined(__x86_64__)
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
