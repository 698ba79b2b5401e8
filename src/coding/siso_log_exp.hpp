// The exponentials and logarithms of the soft-in soft-out decoder, written
// once for any vector width W (doubles per register: 1, 2, 4 or 8) on GCC's
// vector types, so that the scalar kernel and every vector kernel make the
// same operations in the same order lane by lane and give the same bits.
// Only additions, multiplications, one division, comparisons and bit
// operations on the lanes: no libm call, no fused multiply-add (the build
// forbids contraction), and the result does not depend on the processor.
//
// exponential(x) = e^x for x <= 709: x = k ln 2 + r with k = round(x / ln 2) (by
// adding and subtracting 1.5 x 2^52, which rounds to an integer) and
// |r| <= ln(2)/2, ln 2 split in two (Cody and Waite) so that k ln 2 is
// subtracted exactly; e^r by a polynomial of degree 11, evaluated by
// Estrin's scheme (a short chain of dependent operations); 2^k made from
// its exponent bits. Results below e^-708 (where they would leave the
// normal range) are 0, and so are NaN and -infinity.
//
// logarithm(x) = ln x for normal x > 0: x = 2^e m with m in
// [sqrt(1/2), sqrt(2)), ln m = 2 atanh(s) with s = (m - 1)/(m + 1),
// |s| <= 0.1716, as 2s + 2s z q(z), z = s^2, q of degree 6.
//
// log1p_unit(e) = ln(1 + e) for e in [0, 1]: the same atanh with
// s = e / (2 + e), or, above sqrt(2) - 1, ln 2 + 2 atanh((e - 1)/(e + 3)),
// so that s is again within 0.1716 and no low bit of a small e is lost.
//
// The polynomials are near-minimax fits (Chebyshev interpolation,
// mpmath.chebyfit at 50 digits): e^r on [-0.35, 0.35] to 3.6e-18, and
// q(z) = (atanh(sqrt z)/sqrt z - 1)/z on [0, 0.0295] to 1.6e-16, which the
// factor 2 s z <= 0.0102 brings to 1.6e-18 in ln m. Rounded to doubles and
// evaluated in double precision, each function is within about two units
// in the last place of the exact value (siso_levels_test holds them to
// libm).
#pragma once

#include <cstdint>
#include <cstring>

namespace zu::siso::math {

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

inline constexpr double kRound = 0x1.8p52;  // x + kRound - kRound: x rounded to an integer
inline constexpr double kLn2Hi = 0x1.62e42fee00000p-1, kLn2Lo = 0x1.a39ef35793c76p-33;
inline constexpr double kLog2e = 0x1.71547652b82fep+0;
inline constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;
inline constexpr double kExpFloor = -708.0;

template <int W> inline vd<W> exponential(vd<W> x) {
  const vd<W> t = x * splat<W>(kLog2e) + splat<W>(kRound);
  const vd<W> k = t - splat<W>(kRound);
  const vd<W> r = (x - k * splat<W>(kLn2Hi)) - k * splat<W>(kLn2Lo);
  const vd<W> r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
  auto pair = [&](double a, double b) { return splat<W>(a) + splat<W>(b) * r; };
  const vd<W> p01 = pair(0x1.0000000000000p+0, 0x1.0000000000000p+0);
  const vd<W> p23 = pair(0x1.0000000000012p-1, 0x1.555555555555bp-3);
  const vd<W> p45 = pair(0x1.555555554e892p-5, 0x1.111111110ef9cp-7);
  const vd<W> p67 = pair(0x1.6c16c189ae5d5p-10, 0x1.a01a01b24ec34p-13);
  const vd<W> p89 = pair(0x1.a0198d2d43afbp-16, 0x1.71ddf2b060bb0p-19);
  const vd<W> pab = pair(0x1.28b82404fa64fp-22, 0x1.af682e715258ap-26);
  const vd<W> p = ((p01 + p23 * r2) + (p45 + p67 * r2) * r4) + (p89 + pab * r2) * r8;
  // 2^k: the integer k sits in the low bits of t.
  const vi<W> scale = (bits<W>(t) - bits<W>(splat<W>(kRound)) + splat_i<W>(1023)) << 52;
  return select<W>(x >= splat<W>(kExpFloor), p * from_bits<W>(scale), splat<W>(0.0));
}

// 2 atanh(s) for |s| <= 0.1716.
template <int W> inline vd<W> twice_atanh(vd<W> s) {
  const vd<W> z = s * s, z2 = z * z, z4 = z2 * z2;
  auto pair = [&](double a, double b) { return splat<W>(a) + splat<W>(b) * z; };
  const vd<W> q = (pair(0x1.5555555555558p-2, 0x1.99999999951f5p-3) + pair(0x1.2492492e0b70cp-3, 0x1.c71c62c42db89p-4) * z2) +
                  (pair(0x1.7462be245eae3p-4, 0x1.39fd25d62ab23p-4) + splat<W>(0x1.2b6776a1bf0b9p-4) * z2) * z4;
  const vd<W> s2 = s + s;
  return s2 + s2 * (z * q);
}

template <int W> inline vd<W> logarithm(vd<W> x) {
  const vi<W> b = bits<W>(x);
  vi<W> e = (b >> 52) - splat_i<W>(1023);
  vd<W> m = from_bits<W>((b & splat_i<W>(0x000fffffffffffffLL)) | splat_i<W>(0x3ff0000000000000LL));
  const vi<W> high = m > splat<W>(kSqrt2);
  m = select<W>(high, m * splat<W>(0.5), m);
  e = e - high;  // high is -1 where m was halved
  // e as a double, exactly: the integer in the low bits of 1.5 x 2^52.
  const vd<W> k = from_bits<W>(e + bits<W>(splat<W>(kRound))) - splat<W>(kRound);
  const vd<W> one = splat<W>(1.0);
  return k * splat<W>(kLn2Hi) + (k * splat<W>(kLn2Lo) + twice_atanh<W>((m - one) / (m + one)));
}

template <int W> inline vd<W> log1p_unit(vd<W> e) {
  const vi<W> high = e > splat<W>(kSqrt2 - 1.0);
  const vd<W> num = select<W>(high, e - splat<W>(1.0), e), den = e + select<W>(high, splat<W>(3.0), splat<W>(2.0));
  const vd<W> hi = select<W>(high, splat<W>(kLn2Hi), splat<W>(0.0)), lo = select<W>(high, splat<W>(kLn2Lo), splat<W>(0.0));
  return hi + (lo + twice_atanh<W>(num / den));
}

// max*(a, b) = ln(e^a + e^b) = max(a, b) + ln(1 + e^-|a - b|) for metrics
// that are finite or -infinity: two impossible sides stay impossible (their
// difference is NaN, whose exponential is 0 here).
template <int W> inline vd<W> max_star(vd<W> a, vd<W> b) {
  const vi<W> a_wins = a > b;
  const vd<W> m = select<W>(a_wins, a, b), other = select<W>(a_wins, b, a);
  return m + log1p_unit<W>(exponential<W>(other - m));
}

}  // namespace zu::siso::math
