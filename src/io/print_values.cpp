// Hexadecimal, complex and polynomial values.
#include "print_values.hpp"

#include <cmath>

#include "core/storage.hpp"

namespace zu::print {

void put_hex(std::FILE *out, const char *spec, int value) {
  std::fputs("0x", out);
  // %x takes an unsigned int; the conversion keeps the bits of a negative int.
  std::fprintf(out, spec, static_cast<unsigned>(value));
}

void put_complex(std::FILE *out, const char *spec, cplx z) {
  if (z.r == 0.0 && z.i == 0.0) {
    std::fputc('0', out);
    return;
  }
  if (z.r != 0.0) std::fprintf(out, spec, z.r);
  if (z.i == 0.0) return;
  // A not-a-number imaginary part is neither above nor below zero but still
  // not zero: it is shown, signed like a number by its sign bit, so that a
  // complex NaN never passes for a real value.
  if (z.i > 0.0 || (z.i != z.i && !std::signbit(z.i))) std::fputc('+', out);
  std::fprintf(out, spec, z.i);
  std::fputc('i', out);
}

void put_polynomial(std::FILE *out, const char *spec, vec coefficients) {
  const idx_t n = length(coefficients);
  if (n == 0) {
    std::fputs("(0)", out);
    return;
  }
  std::fputc('(', out);
  for (idx_t k = 0; k < n; k++) {
    std::fprintf(out, spec, coefficients[k]);
    if (k != 0) std::fprintf(out, "*X^%d", static_cast<int>(k));
    if (k != n - 1) std::fputs(" + ", out);
  }
  std::fputc(')', out);
}

}  // namespace zu::print
