// Scalar text readers: one number at the front of a string.
//
// A number is the run of number characters at the front of the text; it must
// reach the next delimiter, and it is converted as far as sscanf would take
// it. The conversions avoid sscanf itself (it costs a copy, a format parse and
// a locale lookup per number): std::from_chars is correctly rounded like the
// C library's strtod, which is what sscanf's "%lf"/"%f" hand the characters
// to, and the integer rule below is glibc's "%d" (strtol, then the long cut to
// int). Out-of-range real values, where from_chars reports instead of
// rounding, go to strtod/strtof on a copy, as sscanf would.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "io/diagnostics.hpp"
#include "io/parse_text.hpp"
#include "zu/parse.h"

namespace zu::text {

namespace {

// A leading '+' is accepted by sscanf but not by from_chars; a second sign
// right after it makes the token hold no number.
bool strip_plus(const char *&b, const char *e) {
  if (b != e && *b == '+') {
    ++b;
    if (b != e && (*b == '+' || *b == '-')) return false;
  }
  return true;
}

template <class F> bool convert_real(const char *s, std::size_t n, F *out, F (*slow)(const char *, char **)) {
  const char *b = s, *e = s + n;
  if (!strip_plus(b, e)) return false;
  F v;
  auto r = std::from_chars(b, e, v);
  if (r.ec == std::errc()) {
    *out = v;
    return true;
  }
  if (r.ec == std::errc::invalid_argument) return false;
  // Overflow or underflow: the C library's value (infinity, a subnormal or a
  // signed zero), from a NUL-terminated copy of exactly the token.
  char small[64];
  char *copy = n < sizeof small ? small : static_cast<char *>(std::malloc(n + 1));
  if (!copy) return false;
  std::memcpy(copy, s, n);
  copy[n] = '\0';
  char *stop = nullptr;
  F w = slow(copy, &stop);
  bool ok = stop != copy;
  if (ok) *out = w;
  if (copy != small) std::free(copy);
  return ok;
}

}  // namespace

bool convert_double(const char *s, std::size_t n, double *out) {
  return convert_real<double>(s, n, out, std::strtod);
}
bool convert_float(const char *s, std::size_t n, float *out) {
  return convert_real<float>(s, n, out, std::strtof);
}

// glibc's "%d": an optional sign and at least one digit, converted like
// strtol (saturating at the long range), then the long cut to its low 32 bits.
bool convert_int(const char *s, std::size_t n, int *out) {
  std::size_t i = 0;
  bool neg = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i >= n || s[i] < '0' || s[i] > '9') return false;
  constexpr std::uint64_t kCap = std::uint64_t(1) << 63;  // |LONG_MIN|
  std::uint64_t mag = 0;
  for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (mag > kCap / 10) mag = kCap + 1;  // saturated: stays beyond the long range
    else mag = mag * 10 + std::uint64_t(s[i] - '0');
  }
  std::uint64_t as_long;  // two's complement bits of strtol's result
  if (neg) as_long = mag >= kCap ? kCap : std::uint64_t(0) - mag;
  else as_long = mag >= kCap ? kCap - 1 : mag;
  *out = static_cast<int>(static_cast<std::uint32_t>(as_long));
  return true;
}

namespace {

template <class T>
const char *read_number(const char *s, T *out, unsigned number_class, bool (*conv)(const char *, std::size_t, T *),
                        const char *message) {
  std::size_t n = span(s, number_class);
  std::size_t d = span_until(s, kDelim);
  if (n != d) zu_error(message, s);
  conv(s, n, out);
  return s + n;
}

}  // namespace

const char *read_double(const char *s, double *out) {
  return read_number(s, out, kReal, convert_double, "Unable to read a double in string %s\n");
}
const char *read_float(const char *s, float *out) {
  return read_number(s, out, kReal, convert_float, "Unable to read a float in string %s\n");
}
const char *read_int(const char *s, int *out) {
  return read_number(s, out, kInt, convert_int, "Bad integer numbers in string %s\n");
}

// A complex number: a real part, an imaginary part ending in 'i', or both
// ("1+2i"), or a bare imaginary unit with an optional sign.
const char *read_cplx(const char *start, cplx *out) {
  out->r = 0.0;
  out->i = 0.0;
  const char *s = start;
  while (*s == ' ' || *s == '\t') ++s;
  std::size_t n, d;
  if (*s == '+' || *s == '-') {
    n = 1 + span(s + 1, kCplxPart);
    d = 1 + span_until(s + 1, kCplxPartEnd);
  } else {
    n = span(s, kCplxPart);
    d = span_until(s, kCplxPartEnd);
  }
  if (n != d) zu_error("Unable to read a complex number in string %s\n", start);
  if (*s == 'i') {
    if (span_until(s + 1, kDelim) > 0)
      zu_warning("Something nasty occured while reading the complex %s\n", s);
    out->i = 1.0;
    return s + 1;
  }
  if (s[d] != 'i') {
    // The number is the real part; an imaginary part may follow it directly.
    convert_double(s, n, &out->r);
    s += d;
    n = span(s, kReal);
    d = span_until(s, kCplxImagEnd);
    if (s[d] != 'i') return s;
  }
  if (!convert_double(s, n, &out->i)) {
    if (d == 1 && (*s == '+' || *s == '-')) out->i = *s == '+' ? 1.0 : -1.0;
    else zu_warning("Something wrong happened while reading the complex. Unsafe result.\n");
  }
  return s + d + 1;
}

}  // namespace zu::text

extern "C" {
const char *zu_read_double(const char *s, double *p_val) {
  const zu::Entry entered(__func__);
  return zu::text::read_double(s, p_val);
}
const char *zu_read_float(const char *s, float *p_val) {
  const zu::Entry entered(__func__);
  return zu::text::read_float(s, p_val);
}
const char *zu_read_int(const char *s, int *p_val) {
  const zu::Entry entered(__func__);
  return zu::text::read_int(s, p_val);
}
const char *zu_read_cplx(const char *s, cplx *p_val) {
  const zu::Entry entered(__func__);
  return zu::text::read_cplx(s, p_val);
}
}
