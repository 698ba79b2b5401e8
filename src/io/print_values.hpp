// The library's own rules for hexadecimal, complex and polynomial values.
// Scalar conversions and the elements of vector and matrix conversions go
// through the same functions.
#pragma once

#include "print_number.hpp"
#include "print_sink.hpp"
#include "zu/cplx.h"
#include "zu/vec_storage.h"

namespace zu::print {

// "0x", then the value as an unsigned number through `hex` (a %x format).
void put_hex(TextSink &out, const IntegerFormat &hex, int value);

// "0" when both parts are zero; otherwise the real part when it is not zero,
// then the imaginary part with its sign ("+" written for a positive one) and
// "i" when it is not zero. `part` is the %f format of each part.
void put_complex(TextSink &out, const RealFormat &part, cplx z);

// "(c0 + c1*X^1 + ... + cn*X^n)", or "(0)" for no coefficient. `coefficient`
// is a %f format; coefficients are printed as they are.
void put_polynomial(TextSink &out, const RealFormat &coefficient, vec coefficients);

}  // namespace zu::print
