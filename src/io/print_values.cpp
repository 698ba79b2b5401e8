// Hexadecimal, complex and polynomial values.
#include "print_values.hpp"

#include <cmath>

#include "core/storage.hpp"

namespace zu::print {

void put_hex(TextSink &out, const IntegerFormat &hex, int value) {
  out.write("0x", 2);
  out.number(hex, value);
}

void put_complex(TextSink &out, const RealFormat &part, cplx z) {
  if (z.r == 0.0 && z.i == 0.0) {
    out.put('0');
    return;
  }
  if (z.r != 0.0) out.number(part, z.r);
  if (z.i == 0.0) return;
  // A not-a-number imaginary part is neither above nor below zero but still
  // not zero: it is shown, signed like a number by its sign bit, so that a
  // complex NaN never passes for a real value.
  if (z.i > 0.0 || (z.i != z.i && !std::signbit(z.i))) out.put('+');
  out.number(part, z.i);
  out.put('i');
}

void put_polynomial(TextSink &out, const RealFormat &coefficient, vec coefficients) {
  const idx_t n = length(coefficients);
  if (n == 0) {
    out.write("(0)", 3);
    return;
  }
  static const IntegerFormat power(plain_spec('d'), 'd');
  out.put('(');
  for (idx_t k = 0; k < n; k++) {
    out.number(coefficient, coefficients[k]);
    if (k != 0) {
      out.write("*X^", 3);
      out.number(power, static_cast<int>(k));
    }
    if (k != n - 1) out.write(" + ", 3);
  }
  out.put(')');
}

}  // namespace zu::print
