// The widest vector instructions a kernel may use: what the processor has,
// capped by the environment variable ZU_SIMD (scalar, sse2, avx2 or avx512)
// and by limit(), which tests and benchmarks use to run every kernel the
// machine supports. Kernels compiled for a wider set are chosen once per
// call from level(), so the library runs on any x86-64 processor.
#pragma once

// Whether the kernels for the x86-64 vector sets (SSE2, AVX2, AVX-512F) are
// compiled: their files hold intrinsics and target attributes that only
// compilers for x86-64 know. Elsewhere those files compile to nothing,
// nothing refers to their kernels, and supported() is Level::scalar: the
// library takes its scalar paths, whose results are the same bits.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZU_X86_KERNELS 1
#else
#define ZU_X86_KERNELS 0
#endif

namespace zu::cpu {

enum class Level { scalar = 0, sse2 = 1, avx2 = 2, avx512 = 3 };

// What the processor supports, whatever the caps.
Level supported();

// The level kernels use now: supported(), capped by ZU_SIMD (read once) and
// by the latest limit().
Level level();

// Caps level() at `cap` (Level::avx512 lifts the cap) for every thread.
void limit(Level cap);

// "scalar", "sse2", "avx2" or "avx512".
const char *name(Level l);

}  // namespace zu::cpu
