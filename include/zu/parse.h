/*
 * zu/parse.h — reading scalars, vectors and matrices back from the library's
 * text notation: '[1 2 3]' for a vector, '[1 2; 3 4]' or a line break between
 * rows for a matrix (what the "$" and "#" conversions of zu/print.h write).
 *
 * The readers are not a general tokenizer. A number is the run of "number
 * characters" at the front of the text, and it must reach one of the
 * delimiters " ,\t\n];" (or the end of the text): "1x" and "2.5\r" are errors.
 * The run is converted exactly as the C library's sscanf converts it with
 * "%lf", "%f" or "%d" (a leading '+' is accepted; "1-2" gives 1; "1e" gives
 * 1), using the "C" locale's decimal point. Errors in the text end the
 * process through zu_error (zu/diagnostics.h) with the messages below; "%s"
 * there is the text from the reader's starting position to the end.
 *
 * Choices where the notation leaves a case open:
 *  - A token made only of number characters that holds no number (a lone
 *    "e", "+" or ".") stores 0 when read as a vector element; the scalar
 *    readers leave *p_val unchanged for it.
 *  - A vector text with an opening bracket and no closing bracket is not a
 *    vector: the vector readers return null and leave the vector untouched,
 *    so the vector constructors report it as unreadable.
 *  - An opening bracket that comes after the first closing bracket belongs to
 *    later text and is ignored by the vector readers. So a matrix followed by
 *    more bracketed text ("[1 2; 3 4] [5 6]") reads as its own rows.
 */
#ifndef ZU_PARSE_H
#define ZU_PARSE_H

#include "zu/mat_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- scalar readers ----
 * Each converts the number at the very front of s into *p_val and returns the
 * position just behind its characters (the delimiter, or the end). Leading
 * blanks are not skipped (except by zu_read_cplx): a text that starts with a
 * delimiter leaves *p_val unchanged and returns s.
 *   zu_read_double  "0123456789.e+-"  "Unable to read a double in string %s\n"
 *   zu_read_float   "0123456789.e+-"  "Unable to read a float in string %s\n"
 *   zu_read_int     "0123456789+-"    "Bad integer numbers in string %s\n"
 * zu_read_int gives what glibc's "%d" gives for out-of-range values: the
 * value saturated to the 64-bit long range, then cut to its low 32 bits.
 *
 * zu_read_cplx skips blanks and tabs, sets *p_val to 0, and reads "3",
 * "-2.5", "2i", "-0.5i", "i", "+i", "-i", "1+2i", "3-4i", "2+i", "1-i",
 * "1+2e-3i". The real part takes no signed exponent: in "1e-3+2i" it ends
 * at the '-', giving 1 - 3i. Error: "Unable to read a complex number in
 * string %s\n"; an 'i' followed by other characters warns "Something nasty
 * occured while reading the complex %s\n" (imaginary part 1), and an
 * imaginary part without digits warns "Something wrong happened while
 * reading the complex. Unsafe result.\n" (imaginary part 0). */
const char *zu_read_double(const char *s, double *p_val);
const char *zu_read_float(const char *s, float *p_val);
const char *zu_read_int(const char *s, int *p_val);
const char *zu_read_cplx(const char *s, cplx *p_val);

/* ---- vector readers ----
 * Empty *v (its capacity is kept) and push every element found, storing the
 * possibly moved handle back into *v. The vector is bracketed ("[1 2 3]",
 * ending at the first ']') or not ("1 2 3", ending at the first '\n', ']' or
 * ';', or at the end of the text). Elements are the runs that start with a
 * token character ("0123456789.e+-" for vec/fvec, "0123456789+-" for
 * ivec/bvec, "0123456789.e+-i" for cvec); other characters standing behind a
 * delimiter are skipped ("1, x 2" reads 1 and 2).
 * Returns the position just behind the terminator — when the vector ended at
 * the end of the text, that is one past its NUL and must not be read — or
 * null, leaving *v untouched, when the text is a bracketed matrix
 * ("[1 2; 3 4]") or has no closing bracket.
 * zu_read_fvec rounds each value to float precision. zu_read_bvec keeps the
 * low 8 bits of each int and warns "Invalid byte value : %d. Casting to
 * %d...\n" for a value outside 0..255. */
const char *zu_read_vec(const char *s, vec *v);
const char *zu_read_fvec(const char *s, vec *v);
const char *zu_read_ivec(const char *s, ivec *v);
const char *zu_read_bvec(const char *s, bvec *v);
const char *zu_read_cvec(const char *s, cvec *v);

/* ---- vector constructors ----
 * A new vector (length 0, room for 10) filled by the reader above; the caller
 * owns it. When the reader returns null the process ends with
 * "Unable to read a vector of <double|float|integers|bytes|complexes> in
 * string %s\n". */
vec vec_new_string(const char *s);
vec fvec_new_string(const char *s);
ivec ivec_new_string(const char *s);
bvec bvec_new_string(const char *s);
cvec cvec_new_string(const char *s);

/* ---- matrix readers ----
 * Read the matrix that starts at the first '[' of s and ends at its matching
 * ']' (brackets are counted) into *m: its height is set to 0, then each row
 * is read with the vector reader of the kind (a new row vector each time,
 * handed to the matrix) and pushed, storing the possibly moved handle back
 * into *m. Rows are separated by ';' or a line feed, or bracketed:
 * "[1 2; 3 4]", "[1 2\n3 4]", "[[1 2] [3 4]]", "[[1 2];[3 4]]". Two
 * terminators in a row give a row of length 0; rows keep the lengths read. A
 * row that is itself a bracketed matrix silently ends the rows. Returns the
 * position just behind the matrix's closing bracket.
 * zu_read_fmat reads at full double precision. Without an opening bracket,
 * or when the brackets never balance, the process ends with
 * "Unable to read a matrix of <double|float|integers|bytes|complexes> in
 * string %s\n". */
const char *zu_read_mat(const char *s, mat *m);
const char *zu_read_fmat(const char *s, mat *m);
const char *zu_read_imat(const char *s, imat *m);
const char *zu_read_bmat(const char *s, bmat *m);
const char *zu_read_cmat(const char *s, cmat *m);

/* ---- matrix constructors ----
 * A new matrix (height 0, room for 10 rows of 10) filled by the reader above;
 * the caller owns it. */
mat mat_new_string(const char *s);
mat fmat_new_string(const char *s);
imat imat_new_string(const char *s);
bmat bmat_new_string(const char *s);
cmat cmat_new_string(const char *s);

#ifdef __cplusplus
}
#endif

#endif /* ZU_PARSE_H */
