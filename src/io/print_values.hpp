// The scalar rules of the printer: one value printed through a clean C
// conversion, plus the library's own rules for hexadecimal, complex and
// polynomial values. Vector and matrix conversions print their elements
// through the same functions.
#pragma once

#include <cstdio>

#include "zu/cplx.h"
#include "zu/vec_storage.h"

namespace zu::print {

// "0x", then the value as an unsigned number through `spec` ("%...x").
void put_hex(std::FILE *out, const char *spec, int value);

// "0" when both parts are zero; otherwise the real part when it is not zero,
// then the imaginary part with its sign ("+" written for a positive one) and
// "i" when it is not zero. `spec` is a "%...f" conversion.
void put_complex(std::FILE *out, const char *spec, cplx z);

// "(c0 + c1*X^1 + ... + cn*X^n)", or "(0)" for no coefficient. `spec` is a
// "%...f" conversion; coefficients are printed as they are.
void put_polynomial(std::FILE *out, const char *spec, vec coefficients);

}  // namespace zu::print
