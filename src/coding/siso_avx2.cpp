// The soft-in soft-out decoders on AVX2, four doubles per register;
// kernel() chooses them only where the processor has it. AVX2 alone
// enables no fused multiply-add, and the build forbids contraction, so
// every lane gets the scalar operations. Elsewhere than on x86-64 they are
// built as plain code, never chosen.
//
// As in siso_avx512.cpp, the kernels' own code (private to this file) is
// compiled for AVX2 as a whole by a target pragma, after everything it
// includes that other files share.
#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "coding/siso.hpp"
#include "zu/siso.h"

#if defined(__x86_64__)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#endif
// 32-byte vectors pass only between functions inlined into the AVX2 ones.
#pragma GCC diagnostic ignored "-Wpsabi"
#include "coding/siso_kernels.hpp"

ZU_SISO_KERNEL(avx2, 4, __attribute__((flatten)))

#if defined(__x86_64__)
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
