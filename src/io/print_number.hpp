// Numbers written straight into a buffer, byte for byte as the C library's
// formatted output writes them: %f and %g of a double, %d and %x of an int,
// with every flag, width and precision a Spec can hold.
//
// Going through fprintf costs a format parse and a locked stream call per
// value, which dominates the printing of large vectors and matrices; here
// the conversion is prepared once and each value costs one std::to_chars
// (exact, like the C library) plus the padding.
#pragma once

#include <cstddef>

#include "print_conversion.hpp"

namespace zu::print {

// The longest text one number can take. Widths and precisions are at most
// kMaxField (4095); the longest body is %f of the largest double at that
// precision: a sign, 309 integer digits, the point and 4095 decimals.
constexpr std::size_t kMaxNumberText = 1 + 309 + 1 + kMaxField;

// How a finished number is placed in its field.
struct Field {
  int width;      // -1 or a minimum length
  bool left;      // '-': blanks after the number
  bool zero_pad;  // '0' without '-': zeros between sign or prefix and digits
};

// %f or %g of a double.
class RealFormat {
 public:
  // `letter` is 'f' or 'g'; of `s` only the flags, width and precision count.
  RealFormat(const Spec &s, char letter);

  // Writes x at `out` (room for kMaxNumberText characters) and returns the
  // end of what it wrote.
  char *put(char *out, double x) const;

 private:
  char *put_alternative_general(char *out, double magnitude) const;
  bool rounded_up_past_fixed(double magnitude, int exponent) const;

  bool general_;
  bool alt_;
  char positive_sign_;  // '+', ' ' or 0
  int precision_;       // the C library's default filled in
  Field field_;
};

// %d or %x of an int (%x prints the bits of a negative int as unsigned).
class IntegerFormat {
 public:
  // `letter` is 'd' or 'x'; of `s` only the flags, width and precision count.
  IntegerFormat(const Spec &s, char letter);

  // Writes x at `out` (room for kMaxNumberText characters) and returns the
  // end of what it wrote.
  char *put(char *out, int x) const;

 private:
  bool hex_;
  bool alt_;
  char positive_sign_;
  int precision_;  // -1 when none was written
  Field field_;
};

// A conversion without flags, width or precision, such as "%d".
Spec plain_spec(char letter);

}  // namespace zu::print
