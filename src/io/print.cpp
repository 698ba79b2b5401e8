// zu_vfprintf and its wrappers: the walk over the format. Literal text is
// copied in runs; every conversion is cut out, cleaned (print_conversion.hpp) and
// carried out by its letter with exactly one value of the argument list.
#include "zu/print.h"

#include <cstdlib>
#include <cstring>

#include "print_arrays.hpp"
#include "print_conversion.hpp"
#include "print_values.hpp"
#include "zu/diagnostics.h"

namespace zu::print {

namespace {

[[noreturn]] void unrecognized_type() {
  std::fputs("## zu_vfprintf : unrecognized type ## ", stderr);
  std::exit(1);
}

void put_scalar(std::FILE *out, const Spec &s, va_list &ap) {
  char spec[kCSpecSize];
  switch (s.letter) {
    case 's':
      c_spec(s, 's', spec);
      std::fprintf(out, spec, va_arg(ap, const char *));
      break;
    case 'p':
      c_spec(s, 'p', spec);
      std::fprintf(out, spec, va_arg(ap, void *));
      break;
    case 'd':
    case 'c':
      c_spec(s, s.letter, spec);
      std::fprintf(out, spec, va_arg(ap, int));
      break;
    case 'x':
      c_spec(s, 'x', spec);
      put_hex(out, spec, va_arg(ap, int));
      break;
    case 'f':
    case 'g':
      c_spec(s, s.letter, spec);
      std::fprintf(out, spec, va_arg(ap, double));
      break;
    case 'z':
      c_spec(s, 'f', spec);
      put_complex(out, spec, va_arg(ap, cplx));
      break;
    default:  // 'P'
      c_spec(s, 'f', spec);
      put_polynomial(out, spec, va_arg(ap, vec));
      break;
  }
}

// The walk itself. `ap` is taken by reference so that every conversion
// consumes its value from the one list, whatever helper reads it.
void format(std::FILE *out, const char *fmt, va_list &ap) {
  const char *p = fmt;
  while (*p != '\0') {
    const std::size_t run = std::strcspn(p, "%$#");
    if (run > 0) {
      std::fwrite(p, 1, run, out);
      p += run;
      continue;
    }
    if (p[1] == p[0]) {  // "%%", "$$", "##"
      std::fputc(p[0], out);
      p += 2;
      continue;
    }
    const char *letter = find_letter(p);
    if (letter == nullptr) unrecognized_type();
    if (std::size_t(letter - p) + 1 > kMaxConversion) {
      zu_warning(
          "Conversion too long in zu_fprintf. At most 99 characters were "
          "expected\n");
      return;
    }
    const Spec s = parse(p, letter);
    if (s.opening == '%') {
      put_scalar(out, s, ap);
    } else if (s.opening == '$') {
      if (!print_vector(out, s, va_arg(ap, void *))) return;
    } else {
      print_matrix(out, s, va_arg(ap, void *));
    }
    p = letter + 1;
  }
}

}  // namespace

}  // namespace zu::print

extern "C" {

void zu_vfprintf(FILE *output, const char *fmt, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  zu::print::format(output, fmt, copy);
  va_end(copy);
}

void zu_fprintf(FILE *output, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  zu_vfprintf(output, fmt, ap);
  va_end(ap);
}

void zu_vprintf(const char *fmt, va_list args) { zu_vfprintf(stdout, fmt, args); }

void zu_printf(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  zu_vfprintf(stdout, fmt, ap);
  va_end(ap);
}

}  // extern "C"
