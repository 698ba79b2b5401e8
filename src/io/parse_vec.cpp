// Vector text readers and the vector constructors.
#include "io/diagnostics.hpp"
#include "io/parse_text.hpp"
#include "zu/parse.h"

using zu::text::read_vector_text;

extern "C" {

// Reads a vector of numbers from text, for five element kinds. The readers hand the string to the
// shared vector reader, which empties the caller's vector, appends each number and stores the
// current pointer back through v. The constructors fill a new empty vector through the matching
// reader.
const char *zu_read_vec(const char *s, vec *v) {
  const zu::Entry entered(__func__);
  return read_vector_text<zu::text::RealKind>(s, v);
}
const char *zu_read_fvec(const char *s, vec *v) {
  const zu::Entry entered(__func__);
  // Numbers are rounded to float before being stored as double, so "0.1" gives about 0.100000001.
  return read_vector_text<zu::text::FloatKind>(s, v);
}
const char *zu_read_ivec(const char *s, ivec *v) {
  const zu::Entry entered(__func__);
  return read_vector_text<zu::text::IntKind>(s, v);
}
const char *zu_read_bvec(const char *s, bvec *v) {
  const zu::Entry entered(__func__);
  // Values outside 0 to 255 are warned about and keep their low 8 bits: 300 is stored as 44.
  return read_vector_text<zu::text::ByteKind>(s, v);
}
const char *zu_read_cvec(const char *s, cvec *v) {
  const zu::Entry entered(__func__);
  return read_vector_text<zu::text::CplxKind>(s, v);
}

vec vec_new_string(const char *s) {
  const zu::Entry entered(__func__);
  // The guard's own pointer is passed to the reader, so it follows the vector as it grows and an
  // exception frees the current block.
  zu::text::Pending<double> v(vec_new_alloc(0, 10));
  // Null means a bracketed matrix such as "[1 2; 3 4]" or an unclosed '['.
  if (!zu_read_vec(s, &v.v)) zu_error("Unable to read a vector of double in string %s\n", s);
  return v.release();
}
vec fvec_new_string(const char *s) {
  const zu::Entry entered(__func__);
  zu::text::Pending<double> v(vec_new_alloc(0, 10));
  if (!zu_read_fvec(s, &v.v)) zu_error("Unable to read a vector of float in string %s\n", s);
  return v.release();
}
ivec ivec_new_string(const char *s) {
  const zu::Entry entered(__func__);
  zu::text::Pending<int> v(ivec_new_alloc(0, 10));
  if (!zu_read_ivec(s, &v.v)) zu_error("Unable to read a vector of integers in string %s\n", s);
  return v.release();
}
bvec bvec_new_string(const char *s) {
  const zu::Entry entered(__func__);
  zu::text::Pending<byte> v(bvec_new_alloc(0, 10));
  if (!zu_read_bvec(s, &v.v)) zu_error("Unable to read a vector of bytes in string %s\n", s);
  return v.release();
}
cvec cvec_new_string(const char *s) {
  const zu::Entry entered(__func__);
  zu::text::Pending<cplx> v(cvec_new_alloc(0, 10));
  if (!zu_read_cvec(s, &v.v)) zu_error("Unable to read a vector of complexes in string %s\n", s);
  return v.release();
}

}  // extern "C"
