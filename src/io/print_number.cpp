// The C library's rules for %f, %g, %d and %x, on top of std::to_chars.
#include "print_number.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace zu::print {

namespace {

// [start, end) holds `lead` characters of sign or "0x" and then the body;
// widens it to the field and returns the new end.
char *fit_field(char *start, char *end, std::size_t lead, const Field &field) {
  const std::size_t length = std::size_t(end - start);
  if (field.width < 0 || std::size_t(field.width) <= length) return end;
  const std::size_t fill = std::size_t(field.width) - length;
  if (field.left) {
    std::memset(end, ' ', fill);
    return end + fill;
  }
  char *at = field.zero_pad ? start + lead : start;
  std::memmove(at + fill, at, std::size_t(end - at));
  std::memset(at, field.zero_pad ? '0' : ' ', fill);
  return end + fill;
}

char positive_sign(const Spec &s) { return s.plus ? '+' : s.space ? ' ' : 0; }

// Below this, x * 10^p (p <= 22) is handled by the shortcut of fixed_digits:
// its integer part and fraction are exact doubles, and the fraction is a
// multiple of ulp(y) <= 0.5, so 0.5 itself is one of its values.
constexpr double kShortcutLimit = 4503599627370496.0;  // 2^52

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// %.<precision>f of a finite non-negative value, without sign or field.
// The common case (a short precision and a value of moderate size) rounds
// the exact product magnitude * 10^precision to a whole number here: the
// product is y + error exactly (error from one fma), and the C library's
// rounding, to nearest with exact ties to even, depends only on whether the
// fraction of y is below, at or above one half and, at one half, on the sign
// of the error. Everything else goes to std::to_chars.
char *fixed_digits(char *out, char *limit, double magnitude, int precision) {
  const double scale = precision <= 22 ? kPowersOfTen[precision] : 0.0;
  const double y = magnitude * scale;
  if (precision > 22 || y >= kShortcutLimit)
    return std::to_chars(out, limit, magnitude, std::chars_format::fixed, precision).ptr;
  const double error = std::fma(magnitude, scale, -y);
  const double whole = std::floor(y);
  const double fraction = y - whole;
  auto n = static_cast<unsigned long long>(whole);
  if (fraction > 0.5 || (fraction == 0.5 && (error > 0 || (error == 0 && (n & 1) != 0)))) ++n;

  char digits[24];
  const int count = int(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
  const int integer_digits = count - precision;
  char *p = out;
  if (integer_digits > 0) {
    std::memcpy(p, digits, std::size_t(integer_digits));
    p += integer_digits;
  } else {
    *p++ = '0';
  }
  if (precision == 0) return p;
  *p++ = '.';
  if (integer_digits < 0) {
    std::memset(p, '0', std::size_t(-integer_digits));
    p += -integer_digits;
  }
  const int shown = integer_digits > 0 ? integer_digits : 0;
  std::memcpy(p, digits + shown, std::size_t(count - shown));
  return p + (count - shown);
}

}  // namespace

Spec plain_spec(char letter) { return Spec{'%', letter, false, false, false, false, false, -1, -1}; }

RealFormat::RealFormat(const Spec &s, char letter)
    : general_(letter == 'g'),
      alt_(s.alt),
      positive_sign_(positive_sign(s)),
      precision_(s.precision < 0 ? 6 : s.precision == 0 && letter == 'g' ? 1 : s.precision),
      field_{s.width, s.minus, s.zero && !s.minus} {}

char *RealFormat::put(char *out, double x) const {
  char *p = out;
  if (std::signbit(x)) *p++ = '-';
  else if (positive_sign_ != 0) *p++ = positive_sign_;
  const std::size_t lead = std::size_t(p - out);
  if (!std::isfinite(x)) {
    // Infinities and not-a-numbers are padded with blanks even under '0'.
    std::memcpy(p, std::isnan(x) ? "nan" : "inf", 3);
    return fit_field(out, p + 3, lead, Field{field_.width, field_.left, false});
  }
  const double magnitude = std::fabs(x);
  char *const limit = out + kMaxNumberText;
  if (!general_) {
    p = fixed_digits(p, limit, magnitude, precision_);
    if (alt_ && precision_ == 0) *p++ = '.';
  } else if (!alt_) {
    p = std::to_chars(p, limit, magnitude, std::chars_format::general, precision_).ptr;
  } else {
    p = put_alternative_general(p, magnitude);
  }
  return fit_field(out, p, lead, field_);
}

// Whether %#g meets a value below 10^P (P the precision, at least 2) that
// rounds up to exactly 10^P. The C library picks the fixed style for such a
// value from its exponent before rounding, then switches to the exponent
// style after the carry but keeps the fixed style's count of decimals, which
// is zero: it writes "1.e+06" for %#g of 999999.5 where "1.00000e+06" has the
// digits the precision asks for. Printing the same bytes as fprintf is the
// promise, so that form is copied. Only P up to 16 can meet it: from 10^16 on
// every double is a whole number, which rounds to P digits without a carry
// into the next power.
bool RealFormat::rounded_up_past_fixed(double magnitude, int exponent) const {
  return exponent == precision_ && precision_ >= 2 && precision_ <= 16 &&
         magnitude < kPowersOfTen[precision_];
}

// %#g: the style of %g, but trailing zeros stay and the point is always
// written. std::to_chars has no such mode, so the style is chosen here the
// way %g chooses it, from the exponent the value has once rounded to the
// precision.
char *RealFormat::put_alternative_general(char *out, double magnitude) const {
  char *const limit = out + kMaxNumberText;
  char *end = std::to_chars(out, limit, magnitude, std::chars_format::scientific, precision_ - 1).ptr;
  const char *e = static_cast<const char *>(std::memchr(out, 'e', std::size_t(end - out)));
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
  if (exponent >= -4 && exponent < precision_) {
    end = std::to_chars(out, limit, magnitude, std::chars_format::fixed, precision_ - 1 - exponent).ptr;
    if (std::memchr(out, '.', std::size_t(end - out)) == nullptr) *end++ = '.';
    return end;
  }
  if (rounded_up_past_fixed(magnitude, exponent)) {
    // "1.0...0e+P" becomes "1.e+P", as the C library writes it.
    std::memmove(out + 2, e, std::size_t(end - e));
    out[1] = '.';
    return out + 2 + (end - e);
  }
  if (out[1] != '.') {  // one significant digit: "de+xx" becomes "d.e+xx"
    std::memmove(out + 2, out + 1, std::size_t(end - out - 1));
    out[1] = '.';
    ++end;
  }
  return end;
}

IntegerFormat::IntegerFormat(const Spec &s, char letter)
    : hex_(letter == 'x'),
      alt_(s.alt && letter == 'x'),
      positive_sign_(letter == 'x' ? 0 : positive_sign(s)),
      precision_(s.precision),
      // A precision turns the '0' flag off for integers.
      field_{s.width, s.minus, s.zero && !s.minus && s.precision < 0} {}

char *IntegerFormat::put(char *out, int x) const {
  char *p = out;
  unsigned magnitude = static_cast<unsigned>(x);
  if (!hex_) {
    if (x < 0) {
      *p++ = '-';
      magnitude = 0u - magnitude;
    } else if (positive_sign_ != 0) {
      *p++ = positive_sign_;
    }
  }
  if (alt_ && magnitude != 0) {
    *p++ = '0';
    *p++ = 'x';
  }
  const std::size_t lead = std::size_t(p - out);
  if (precision_ != 0 || magnitude != 0) {  // precision 0 prints no digit for 0
    char digits[16];
    const char *end = std::to_chars(digits, digits + sizeof digits, magnitude, hex_ ? 16 : 10).ptr;
    const int count = int(end - digits);
    if (precision_ > count) {
      std::memset(p, '0', std::size_t(precision_ - count));
      p += precision_ - count;
    }
    std::memcpy(p, digits, std::size_t(count));
    p += count;
  }
  return fit_field(out, p, lead, field_);
}

}  // namespace zu::print
