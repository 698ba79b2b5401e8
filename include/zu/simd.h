/*
 * zu/simd.h — the vector instructions the library's kernels use.
 *
 * Kernels with wide vector forms (the trellis decoders, the wavelets) pick
 * the widest unit the processor has, once per call: SSE2 on every x86-64
 * processor, AVX2 and AVX-512 where present. The environment variable
 * ZU_SIMD = scalar, sse2, avx2 or avx512 caps the choice (read once, for the
 * tests and benchmarks of narrower kernels). Only these four values, spelled
 * exactly so (lower case, nothing around them), cap anything; unset or empty
 * caps nothing, and any other value ("AVX2", "avx2 ") caps nothing either
 * and is reported once through zu_warning: "ZU_SIMD="AVX2" names no level
 * (scalar, sse2, avx2 or avx512): nothing is capped". Every width gives the
 * same results, bit for bit, for every result that is a number (signed
 * zeros and infinities included). A result that is NaN is NaN at every
 * width, but its sign and payload may differ: where both operands of an
 * operation are NaN the processor passes one of them on, and which one
 * follows the operand order each compiled form has (IEEE 754 leaves the
 * choice open).
 *
 * Programs built on the library that have vector kernels of their own ask
 * zu_simd_level() so that one choice, and one cap, holds for all of them.
 */
#ifndef ZU_SIMD_H
#define ZU_SIMD_H

#ifdef __cplusplus
extern "C" {
#endif

#define ZU_SIMD_SCALAR 0
#define ZU_SIMD_SSE2 1
#define ZU_SIMD_AVX2 2
#define ZU_SIMD_AVX512 3

/* The widest level the kernels use now: what the processor supports,
 * capped by ZU_SIMD. One of the ZU_SIMD_ values above. */
int zu_simd_level(void);

#ifdef __cplusplus
}
#endif

#endif /* ZU_SIMD_H */
