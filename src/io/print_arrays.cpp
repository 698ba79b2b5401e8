// Vector and matrix conversions. The element format is built once
// per vector; each element then costs one fprintf, as a hand-written loop
// would.
#include "print_arrays.hpp"

#include "core/storage.hpp"
#include "print_values.hpp"
#include "zu/diagnostics.h"

namespace zu::print {

namespace {

template <class E, class Put> void put_elements(std::FILE *out, const void *v, Put put) {
  const E *e = static_cast<const E *>(v);
  const idx_t n = length(v);
  std::fputc('[', out);
  for (idx_t k = 0; k < n; k++) {
    if (k != 0) std::fputc(' ', out);
    put(e[k]);
  }
  std::fputc(']', out);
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
constexpr Base kPolynomial{
    sizeof(vec), "Incompatible formatting type in zu_fprintf. Polynomial base type was expected\n"};

bool check(const void *v, const Base &base) {
  if (header(v).element_size == base.width) return true;
  zu_warning(base.message);
  return false;
}

// The scalar conversion "$v" prints every element with: the vector default.
Spec vec_default_spec() {
  const char *fmt = vec_default_fmt();
  return parse(fmt, find_letter(fmt));
}

}  // namespace

bool print_vector(std::FILE *out, const Spec &s, const void *v) {
  char spec[kCSpecSize];
  switch (s.letter) {
    case 'd':
    case 'i':
      if (!check(v, kInteger)) return false;
      c_spec(s, 'd', spec);
      put_elements<int>(out, v, [&](int x) { std::fprintf(out, spec, x); });
      return true;
    case 'x':
      if (!check(v, kInteger)) return false;
      c_spec(s, 'x', spec);
      put_elements<int>(out, v, [&](int x) { put_hex(out, spec, x); });
      return true;
    case 'b':
      if (!check(v, kByte)) return false;
      c_spec(s, 'd', spec);
      put_elements<byte>(out, v, [&](byte x) { std::fprintf(out, spec, static_cast<int>(x)); });
      return true;
    case 'f':
    case 'g':
    case 'v': {
      if (!check(v, kDouble)) return false;
      if (s.letter == 'v') {
        const Spec d = vec_default_spec();
        c_spec(d, d.letter, spec);
      } else {
        c_spec(s, s.letter, spec);
      }
      put_elements<double>(out, v, [&](double x) { std::fprintf(out, spec, x); });
      return true;
    }
    case 'z':
      if (!check(v, kComplex)) return false;
      c_spec(s, 'f', spec);
      put_elements<cplx>(out, v, [&](cplx x) { put_complex(out, spec, x); });
      return true;
    default:  // 'P'
      if (!check(v, kPolynomial)) return false;
      c_spec(s, 'f', spec);
      put_elements<vec>(out, v, [&](vec p) { put_polynomial(out, spec, p); });
      return true;
  }
}

void print_matrix(std::FILE *out, const Spec &s, const void *m) {
  Spec row;
  if (s.letter == 'm') {
    const char *fmt = mat_default_fmt();
    row = parse(fmt, find_letter(fmt));
  } else {
    row = lower(s, s.letter == 'i' ? 'd' : s.letter);
  }
  void *const *rows = static_cast<void *const *>(m);
  const idx_t height = length(m);
  std::fputc('[', out);
  for (idx_t r = 0; r < height; r++) {
    if (r != 0) std::fputs("\n ", out);
    print_vector(out, row, rows[r]);
  }
  std::fputc(']', out);
}

}  // namespace zu::print
