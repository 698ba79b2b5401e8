// The arithmetic of the soft-in soft-out decoder, written once for any
// vector width W (doubles per register: 1, 2, 4 or 8) on GCC's vector
// types, so that the scalar kernel and every vector kernel make the same
// operations in the same order lane by lane and give the same bits. Only
// additions, multiplications, divisions, comparisons and bit operations on
// the lanes: no libm call, no fused multiply-add (the build forbids
// contraction), and nothing depends on the processor.
//
// Scaled numbers. The log-MAP recursions add probabilities that may differ
// by far more than a double's range (e^-10000 beside 1 at high signal-to-
// noise ratios, or after a turbo decoder's iterations); a Scaled number is
// m 2^e with its own exponent e, a double holding an integer, and m >= 1:
// in [1, 2) once normalized, and below 2^900 always (the decoder normalizes
// often enough); e = -infinity for a probability of 0. A product is one
// rounding (m m'; e + e' is exact); a sum scales the side with the smaller
// exponent by an exact power of two, 2^-(e - e'), before the one rounding
// of the addition (from 2^-1000 down the scaled side, below 2^-100 of the
// other, is taken as 2^-1000 times its m: the sum is the same);
// normalizing is exact. So every probability keeps the relative precision
// of a double whatever its size, as the log domain would, at the cost of a
// multiplication and an addition instead of a logarithm and an
// exponential.
//
// e^x, for x <= 0 and as a Scaled number: x = k ln 2 + r with k =
// round(x / ln 2) (adding and subtracting 1.5 x 2^52 rounds to an integer)
// and |r| <= ln(2)/2, ln 2 split in two (Cody and Waite) so that k ln 2 is
// subtracted exactly while |k| < 2^21 (and within a few units of |x| 2^-53
// beyond); e^r by the diagonal Padé approximant of degree 6,
// (E(r^2) + r O(r^2)) / (E(r^2) - r O(r^2)), within 2.1e-19 of e^r for
// |r| <= 0.35. Below -1.5e15, where k would no longer be exact, x counts as
// -1.5e15.
//
// ln x for normal x > 0: x = 2^k m with m in [sqrt(1/2), sqrt(2)), ln m =
// 2 atanh(s) = 2s + 2s z q(z) with s = (m - 1)/(m + 1), z = s^2 <= 0.0295;
// q, of degree 6, is a near-minimax fit (Chebyshev interpolation,
// mpmath.chebyfit at 50 digits) of (atanh(sqrt z)/sqrt z - 1)/z on
// [0, 0.0295] to 1.6e-16, which the factor 2 s z <= 0.0102 brings to 1.6e-18.
//
// Rounded to doubles and evaluated in double precision, e^x is within about
// two units in the last place of the exact value and ln x within about
// 2^-52 (siso_levels_test holds both to libm).
#pragma once

#include <cstring>

#if defined(ZU_SISO_AVX512)
#include <immintrin.h>
#endif

// Everything here is private to the file that includes it: each kernel's
// file compiles its own copy for its instruction set.
namespace zu::siso::math {
namespace {

template <int W> struct lanes {
  typedef double d __attribute__((vector_size(8 * W)));
};
template <int W> using vd = typename lanes<W>::d;
// 64-bit integers, the type a comparison of doubles gives (all ones where
// it holds).
template <int W> using vi = decltype(vd<W>{} < vd<W>{});

template <int W> inline vd<W> splat(double x) {
  vd<W> v;
  for (int i = 0; i < W; i++) v[i] = x;
  return v;
}
template <int W> inline vi<W> splat_i(long long x) {
  vi<W> v;
  for (int i = 0; i < W; i++) v[i] = x;
  return v;
}
template <int W> inline vi<W> bits(vd<W> v) {
  vi<W> r;
  std::memcpy(&r, &v, sizeof r);
  return r;
}
template <int W> inline vd<W> from_bits(vi<W> v) {
  vd<W> r;
  std::memcpy(&r, &v, sizeof r);
  return r;
}
// Lane by lane: m ? a : b, m being all ones or all zeros.
template <int W> inline vd<W> select(vi<W> m, vd<W> a, vd<W> b) { return m ? a : b; }
// The larger of a and b, b where either is NaN.
template <int W> inline vd<W> larger(vd<W> a, vd<W> b) { return select<W>(a > b, a, b); }

inline constexpr double kRound = 0x1.8p52;  // x + kRound - kRound: x rounded to an integer
inline constexpr long long kRoundBits = 0x4338000000000000LL;
inline constexpr double kLn2Hi = 0x1.62e42fee00000p-1, kLn2Lo = 0x1.a39ef35793c76p-33;
inline constexpr double kLog2e = 0x1.71547652b82fep+0;
inline constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;
inline constexpr double kExpFloor = -0x1.5555555555555p+50;  // about -1.5e15
inline constexpr long long kMantissa = 0x000fffffffffffffLL, kOneBits = 0x3ff0000000000000LL;

// The number k of the integer k held in the low bits of k + 1.5 x 2^52
// ("rounded"), as a double and as an integer exponent field.
template <int W> inline vd<W> integer_of(vi<W> k) { return from_bits<W>(k + splat_i<W>(kRoundBits)) - splat<W>(kRound); }

// m 2^d for a d <= 0 holding an integer, or NaN: below -1000, and for NaN,
// m 2^-1000, a term below half a unit in the last place of any sum it
// joins (see Scaled), so that the sum is the same as with 0. The factor is
// made from its exponent bits, or where the AVX-512 kernels are compiled
// (ZU_SISO_AVX512) scaled by VSCALEFPD: the same bits, as both are exact.
template <int W> inline vd<W> times_pow2(vd<W> m, vd<W> d) {
#if defined(ZU_SISO_AVX512)
  if constexpr (W == 8) return _mm512_scalef_pd(m, _mm512_max_pd(d, _mm512_set1_pd(-1000.0)));
#endif
  d = larger<W>(d, splat<W>(-1000.0));
  return m * from_bits<W>((bits<W>(d + splat<W>(kRound)) - splat_i<W>(kRoundBits - 1023)) << 52);
}

template <int W> struct Scaled {
  vd<W> m, e;
};
template <int W> inline Scaled<W> operator*(Scaled<W> a, Scaled<W> b) { return {a.m * b.m, a.e + b.e}; }
// a + b for m >= 1 on both sides: the larger exponent's side keeps its
// mantissa, the other is scaled down to it.
template <int W> inline Scaled<W> operator+(Scaled<W> a, Scaled<W> b) {
  const vi<W> a_first = a.e > b.e;
  const vd<W> e = select<W>(a_first, a.e, b.e);
  const vd<W> big = select<W>(a_first, a.m, b.m), small = select<W>(a_first, b.m, a.m);
  return {big + times_pow2<W>(small, select<W>(a_first, b.e, a.e) - e), e};
}
// The same number with m in [1, 2) (exactly: m is scaled by a power of
// two).
template <int W> inline Scaled<W> normalized(Scaled<W> a) {
  const vi<W> b = bits<W>(a.m);
  return {from_bits<W>((b & splat_i<W>(kMantissa)) | splat_i<W>(kOneBits)), a.e + integer_of<W>((b >> 52) - splat_i<W>(1023))};
}

template <int W> inline Scaled<W> exp_scaled(vd<W> x) {
  const vi<W> impossible = x == splat<W>(-__builtin_inf());
  x = larger<W>(x, splat<W>(kExpFloor));
  const vd<W> t = x * splat<W>(kLog2e) + splat<W>(kRound);
  const vd<W> k = t - splat<W>(kRound);
  const vd<W> r = (x - k * splat<W>(kLn2Hi)) - k * splat<W>(kLn2Lo);
  const vd<W> z = r * r, z2 = z * z;
  const vd<W> even = (splat<W>(1.0) + splat<W>(0x1.d1745d1745d17p-4) * z) +
                     (splat<W>(0x1.4afd6a052bf5bp-10) + splat<W>(0x1.937e11175f095p-20) * z) * z2;
  const vd<W> odd = r * ((splat<W>(0.5) + splat<W>(0x1.f07c1f07c1f08p-7) * z) + splat<W>(0x1.08cabb37565e2p-14) * z2);
  // e^r is in [0.70, 1.42]: below 1 it is doubled and k lowered by one.
  const vd<W> p = (even + odd) / (even - odd);
  const vi<W> low = p < splat<W>(1.0);
  const Scaled<W> v{select<W>(low, p + p, p), select<W>(low, k - splat<W>(1.0), k)};
  return {select<W>(impossible, splat<W>(1.0), v.m), select<W>(impossible, splat<W>(-__builtin_inf()), v.e)};
}

template <int W> inline vd<W> logarithm(vd<W> x) {
  const vi<W> b = bits<W>(x);
  vd<W> m = from_bits<W>((b & splat_i<W>(kMantissa)) | splat_i<W>(kOneBits));
  const vi<W> high = m > splat<W>(kSqrt2);
  m = select<W>(high, m * splat<W>(0.5), m);
  // The exponent of x, one more where m was halved (high is -1 there).
  const vd<W> k = integer_of<W>((b >> 52) - splat_i<W>(1023) - high);
  const vd<W> one = splat<W>(1.0);
  const vd<W> s = (m - one) / (m + one), z = s * s, z2 = z * z, z4 = z2 * z2;
  auto pair = [&](double a, double c) { return splat<W>(a) + splat<W>(c) * z; };
  const vd<W> q = (pair(0x1.5555555555558p-2, 0x1.99999999951f5p-3) + pair(0x1.2492492e0b70cp-3, 0x1.c71c62c42db89p-4) * z2) +
                  (pair(0x1.7462be245eae3p-4, 0x1.39fd25d62ab23p-4) + splat<W>(0x1.2b6776a1bf0b9p-4) * z2) * z4;
  const vd<W> s2 = s + s;
  return k * splat<W>(kLn2Hi) + (k * splat<W>(kLn2Lo) + (s2 + s2 * (z * q)));
}

}  // namespace
}  // namespace zu::siso::math
