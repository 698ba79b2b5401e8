// Vector and matrix conversions of the printer.
#pragma once

#include "print_conversion.hpp"
#include "print_sink.hpp"

namespace zu::print {

// Prints the vector `v` by the vector conversion `s` (opening '$'): "[",
// the elements separated by one blank, "]". When the element width in v's
// header does not fit the letter, nothing is printed, the mismatch is
// reported through zu_warning and false is returned: the caller then stops.
bool print_vector(TextSink &out, const Spec &s, const void *v);

// Prints the matrix `m` (a vector of row handles) by the matrix conversion
// `s` (opening '#'): "[", every row by the row conversion, rows separated by
// "\n ", "]". A row that fails its width check is left out and the next row
// follows.
void print_matrix(TextSink &out, const Spec &s, const void *m);

// The process-wide default formats of "$v" and "#m" (print_defaults.cpp).
const char *vec_default_fmt();
const char *mat_default_fmt();

}  // namespace zu::print
