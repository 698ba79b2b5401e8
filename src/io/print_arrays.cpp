// Vector and matrix conversions. The element format is prepared once per
// vector; each element is then written straight into the sink.
#include "print_arrays.hpp"

#include "core/storage.hpp"
#include "print_values.hpp"
#include "zu/diagnostics.h"

namespace zu::print {

namespace {

// Prints vectors as "[1 2 3]" and matrices as a bracketed list of such rows. The conversion letter
// selects the element type, and the width recorded in the vector's header must agree with it
// before an element is read. One format object then serves the whole vector. Matrices pass through
// the vector printer row by row, so the width is checked again for each row.
template <class E, class Put> void put_elements(TextSink &out, const void *v, Put put) {
  const E *e = static_cast<const E *>(v);
  const idx_t n = length(v);
  out.put('[');
  for (idx_t k = 0; k < n; k++) {
    if (k != 0) out.put(' ');
    put(e[k]);
  }
  out.put(']');
}

// The element width each vector letter requires, and what to say when the
// vector has another one.
struct Base {
  std::size_t width;
  const char *message;
};

constexpr Base kDouble{sizeof(double),
                       "Incompatible formatting type in zu_fprintf. Double base type was expected\n"};
constexpr Base kInteger{sizeof(int),
                        "Incompatible formatting type in zu_fprintf. Integer base type was expected\n"};
constexpr Base kByte{sizeof(byte),
                     "Incompatible formatting type in zu_fprintf. Byte base type was expected\n"};
constexpr Base kComplex{sizeof(cplx),
                        "Incompatible formatting type in zu_fprintf. Complex base type was expected\n"};
// The elements are themselves vectors, so the expected width is that of a vec handle, not of a
// coefficient.
constexpr Base kPolynomial{
    sizeof(vec), "Incompatible formatting type in zu_fprintf. Polynomial base type was expected\n"};

// Only widths are compared: the caller must still pick a letter that fits the element type.
bool check(TextSink &out, const void *v, const Base &base) {
  if (header(v).element_size == base.width) return true;
  // Text gathered so far goes out first, so that it precedes the warning.
  out.flush();
  zu_warning(base.message);
  return false;
}

// The scalar conversion "$v" prints every element with: the vector default.
Spec vec_default_spec() {
  // Fetched at every use, so "$v" follows the default in force at that moment.
  const char *fmt = vec_default_fmt();
  return parse(fmt, find_letter(fmt));
}

}  // namespace

// False means the width check failed and nothing of this vector was written; the format walk then
// stops.
bool print_vector(TextSink &out, const Spec &s, const void *v) {
  switch (s.letter) {
    case 'd':
    case 'i': {
      if (!check(out, v, kInteger)) return false;
      const IntegerFormat format(s, 'd');
      put_elements<int>(out, v, [&](int x) { out.number(format, x); });
      return true;
    }
    case 'x': {
      if (!check(out, v, kInteger)) return false;
      const IntegerFormat format(s, 'x');
      put_elements<int>(out, v, [&](int x) { put_hex(out, format, x); });
      return true;
    }
    case 'b': {
      if (!check(out, v, kByte)) return false;
      const IntegerFormat format(s, 'd');
      // The byte is widened to int and printed as a number, not as a character.
      put_elements<byte>(out, v, [&](byte x) { out.number(format, static_cast<int>(x)); });
      return true;
    }
    case 'f':
    case 'g':
    case 'v': {
      if (!check(out, v, kDouble)) return false;
      // For 'v' the default replaces the whole conversion, letter included; 'f' and 'g' keep their
      // own.
      const Spec element = s.letter == 'v' ? vec_default_spec() : s;
      const RealFormat format(element, element.letter);
      put_elements<double>(out, v, [&](double x) { out.number(format, x); });
      return true;
    }
    case 'z': {
      if (!check(out, v, kComplex)) return false;
      const RealFormat format(s, 'f');
      put_elements<cplx>(out, v, [&](cplx x) { put_complex(out, format, x); });
      return true;
    }
    default: {  // 'P'
      if (!check(out, v, kPolynomial)) return false;
      const RealFormat format(s, 'f');
      put_elements<vec>(out, v, [&](vec p) { put_polynomial(out, format, p); });
      return true;
    }
  }
}

void print_matrix(TextSink &out, const Spec &s, const void *m) {
  Spec row;
  if (s.letter == 'm') {
    const char *fmt = mat_default_fmt();
    row = parse(fmt, find_letter(fmt));
  } else {
    // The other letters carry over to the row conversion, with 'i' passed on as 'd'.
    row = lower(s, s.letter == 'i' ? 'd' : s.letter);
  }
  // A matrix is a vector of row pointers, so its length is the height.
  void *const *rows = static_cast<void *const *>(m);
  const idx_t height = length(m);
  out.put('[');
  for (idx_t r = 0; r < height; r++) {
    // The space lines up later rows behind the outer bracket: "[[1 2]", then " [3 4]]". With no
    // rows the output is "[]".
    if (r != 0) out.write("\n ", 2);
    print_vector(out, row, rows[r]);
  }
  out.put(']');
}

}  // namespace zu::print
