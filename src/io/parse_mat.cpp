// Matrix text readers and the matrix constructors.
#include <cstddef>
#include <cstring>

#include "io/diagnostics.hpp"
#include "io/parse_text.hpp"
#include "mat/mat_storage.hpp"
#include "zu/parse.h"

namespace zu::text {
namespace {

// Reads the rows between the first '[' of s and its matching ']' into *m.
// Every row read stays inside the brackets, so the searches of all rows
// together cover the matrix text once.
template <class Kind> const char *read_matrix(const char *s, typename Kind::E ***m, const char *message) {
  using E = typename Kind::E;
  const char *open = std::strchr(s, '[');
  const char *close = nullptr;
  if (open) {
    std::ptrdiff_t depth = 0;
    for (const char *p = open; *p; ++p) {
      if (*p == '[') ++depth;
      else if (*p == ']' && --depth == 0) {
        close = p;
        break;
      }
    }
  }
  if (!close) zu_error(message, s);
  *m = set_height(*m, 0);
  BracketFinder f(close + 1);
  for (const char *pos = open + 1; pos < close;) {
    // The guard releases the row if the rows end here or a host's handler
    // leaves by an exception.
    Pending<E> row(alloc<E>(10));
    if (!row.v) break;  // out of memory (reported): the rows read so far
    const char *next = read_vector<Kind>(pos, &row.v, f);
    if (!next) break;  // a row that is itself a bracketed matrix ends the rows
    void **grown = rows_insert(untyped(*m), height(untyped(*m)), row.v);
    if (!grown) break;  // the matrix stays as it was, the row is not taken
    row.release();
    *m = typed<E>(grown);
    pos = next;
  }
  return close + 1;
}

template <class E> E **new_reading_matrix() { return mat_new<E>(0, 0, 10, 10); }

}  // namespace
}  // namespace zu::text

using namespace zu::text;

extern "C" {

const char *zu_read_mat(const char *s, mat *m) {
  const zu::Entry entered(__func__);
  return read_matrix<RealKind>(s, m, "Unable to read a matrix of double in string %s\n");
}
// Rows at full double precision: only the message names the float kind.
const char *zu_read_fmat(const char *s, mat *m) {
  const zu::Entry entered(__func__);
  return read_matrix<RealKind>(s, m, "Unable to read a matrix of float in string %s\n");
}
const char *zu_read_imat(const char *s, imat *m) {
  const zu::Entry entered(__func__);
  return read_matrix<IntKind>(s, m, "Unable to read a matrix of integers in string %s\n");
}
const char *zu_read_bmat(const char *s, bmat *m) {
  const zu::Entry entered(__func__);
  return read_matrix<ByteKind>(s, m, "Unable to read a matrix of bytes in string %s\n");
}
const char *zu_read_cmat(const char *s, cmat *m) {
  const zu::Entry entered(__func__);
  return read_matrix<CplxKind>(s, m, "Unable to read a matrix of complexes in string %s\n");
}

mat mat_new_string(const char *s) {
  const zu::Entry entered(__func__);
  mat m = new_reading_matrix<double>();
  zu_read_mat(s, &m);
  return m;
}
mat fmat_new_string(const char *s) {
  const zu::Entry entered(__func__);
  mat m = new_reading_matrix<double>();
  zu_read_fmat(s, &m);
  return m;
}
imat imat_new_string(const char *s) {
  const zu::Entry entered(__func__);
  imat m = new_reading_matrix<int>();
  zu_read_imat(s, &m);
  return m;
}
bmat bmat_new_string(const char *s) {
  const zu::Entry entered(__func__);
  bmat m = new_reading_matrix<byte>();
  zu_read_bmat(s, &m);
  return m;
}
cmat cmat_new_string(const char *s) {
  const zu::Entry entered(__func__);
  cmat m = new_reading_matrix<cplx>();
  zu_read_cmat(s, &m);
  return m;
}

}  // extern "C"
