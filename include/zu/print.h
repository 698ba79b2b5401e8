/*
 * zu/print.h — the formatted printer of libzu.
 *
 * zu_printf and its siblings print like the C library's printf and add
 * conversions that print a whole vector or matrix, complex numbers and
 * polynomials. Every diagnostic of the library (zu/diagnostics.h) is
 * formatted by them.
 *
 * ---- The format language ----
 *
 * Three characters open a conversion: '%' a scalar, '$' a vector, '#' a
 * matrix. Doubled ("%%", "$$", "##") they print themselves. Any other
 * character is printed as it is. A conversion runs from its opening
 * character to the first letter of that character's set:
 *
 *   '%'  s d x c f g p z P      '$'  i d x b f g v z P      '#'  i d x b f g m z P
 *
 * Between the two may stand flags, a width and a precision as in C
 * ("%-8.3f", "$5d", "#9.3f"). Each conversion takes exactly one value:
 *
 *   %s text, %p pointer, %d %c int (%c prints the low byte as a character),
 *   %x int printed as "0x" and the unsigned hexadecimal digits ("0xff"),
 *   %f %g double, %z a cplx by value, %P a vec of polynomial coefficients;
 *   $d $i $x ivec, $b bvec (bytes as unsigned numbers), $f $g $v vec,
 *   $z cvec, $P pvec; #d #i #x imat, #b bmat, #f #g #m mat, #z cmat, #P pmat.
 *
 * Complex: "0" for 0+0i; otherwise the real part unless it is zero, then the
 * imaginary part unless it is zero, with "+" before a positive one and "i"
 * after it: 1-2i with "%z" is "1.000000-2.000000i", 0+3i is "+3.000000i".
 * A not-a-number part counts as not zero and is printed; a not-a-number
 * imaginary part gets the "+" unless its sign bit is set ("1.000000+nani").
 * Polynomial [1, 0, -2] with "%P": "(1.000000 + 0.000000*X^1 + -2.000000*X^2)";
 * no coefficient at all: "(0)".
 * Vector: "[", the elements printed by the scalar rule of the same flags,
 * width and precision, separated by one blank, "]": "$x" of {10, 255} is
 * "[0xa 0xff]". "$v" prints every element with the vector default format.
 * Matrix: "[", each row printed as a vector, rows separated by "\n ", "]":
 * "#d" of {{1, 2}, {3, 4}} is "[[1 2]\n [3 4]]". "#m" prints every row with
 * the matrix default format. A matrix is read as a vector of row handles
 * (its length is the height); each row prints its own length.
 *
 * ---- How a conversion is read ----
 *
 * Each conversion is read as a clean C conversion: '%', the flags, the
 * width, the precision and the C letter. Read in this order after the
 * opening character:
 *   flags      any of - + space # 0;
 *   width      decimal digits;
 *   precision  '.' and decimal digits (none means 0).
 * Everything else before the letter is dropped: length modifiers ("%ld",
 * "%.3lf", "%hhd"), '*', letters outside the set ("%u%d" is "%d"), stray
 * opening characters, flags written after the width. Of the flags only
 * those the C library defines for the letter are kept: '+' and space for
 * d f g (and z P), '#' for x f g, '0' for d x f g; a precision is dropped
 * for c and p. Widths and precisions above 4095 (the largest field every C
 * library must produce) are cut to 4095. So whatever a format holds, each
 * conversion reads exactly the one value its letter promises.
 *
 * Numbers (d x f g, and the parts of z and P) are written by the library
 * itself, byte for byte as the C library's fprintf writes that clean
 * conversion, at several times its speed; text, characters and pointers go
 * through fprintf. The text of one call is gathered and handed to the
 * stream in large writes, before anything is written to stderr.
 *
 * ---- Failures ----
 *
 * - A vector whose element width (from its header) does not fit the letter:
 *   nothing of the conversion is printed, zu_warning reports
 *   "Incompatible formatting type in zu_fprintf. <Double|Integer|Byte|
 *   Complex|Polynomial> base type was expected" and the call returns: the
 *   rest of the format is not printed and its values are not read. In a
 *   matrix only that row is left out; the matrix and the format go on.
 * - A conversion longer than 99 characters (opening character and letter
 *   included) is rejected the same way: nothing of it is printed,
 *   zu_warning reports "Conversion too long in zu_fprintf. At
 *   most 99 characters were expected" and the call returns.
 * - An opening character without a letter of its set before the end of the
 *   format (a lone trailing '%', "%q", "%i"): "## zu_vfprintf : unrecognized
 *   type ## " is written to standard error and the process ends with exit
 *   status 1. With a host's handler installed (zu/diagnostics.h) it is
 *   reported through zu_error instead: the handler receives
 *   ZU_DIAGNOSTIC_ERROR and "zu_vfprintf : unrecognized type", and the
 *   process ends when it returns, or goes on from the host's catch when it
 *   throws. The text before the conversion is written first.
 *
 * The polynomials of %P, $P and #P are read as vectors of double without a
 * check. On a 64-bit machine a vec has the element width of a handle, so
 * "$P" cannot tell a vec from a pvec: pass only pvec handles to it. Nothing here flushes the stream.
 */
#ifndef ZU_PRINT_H
#define ZU_PRINT_H

#include <stdarg.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Printing ---- */

/* Formats `fmt` with the values of `ap` onto `output`. */
void zu_vfprintf(FILE *output, const char *fmt, va_list ap);
/* The same with the values as arguments. */
void zu_fprintf(FILE *output, const char *fmt, ...);
/* zu_vfprintf onto the standard output stream. */
void zu_vprintf(const char *fmt, va_list args);
void zu_printf(const char *fmt, ...);

/* ---- Default formats of "$v" and "#m" (process-wide, not locked) ----
 *
 * The vector default (initially "%.3lf") is the scalar conversion "$v"
 * prints each element of a vec with; it must be exactly one '%' conversion
 * with letter f or g, e.g. "%g" or "%12.5lf". The matrix default (initially
 * "$9.3lf") is the vector conversion "#m" prints each row of a mat with; it
 * must be exactly one '$' conversion with letter f, g or v, e.g. "$4.1f" or
 * "$v". Either text holds at most 20 characters. A text that breaks these
 * rules would make "$v" or "#m" read a value of the wrong type, so it is
 * refused: zu_warning reports it and the previous default stays. A change
 * lasts until the next accepted call of the same setter. */
void zu_set_vec_default_fmt(const char *fmt);
void zu_set_mat_default_fmt(const char *fmt);

#ifdef __cplusplus
}
#endif

#endif /* ZU_PRINT_H */
