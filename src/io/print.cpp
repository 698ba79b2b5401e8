// zu_vfprintf and its wrappers: the walk over the format. Literal text is
// copied in runs; every conversion is cut out, cleaned (print_conversion.hpp) and
// carried out by its letter with exactly one value of the argument list. All
// of it gathers in one TextSink per call.
#include "zu/print.h"

#include <cstdlib>
#include <cstring>

#include "print_arrays.hpp"
#include "print_conversion.hpp"
#include "print_values.hpp"
#include "zu/diagnostics.h"

namespace zu::print {

namespace {

// An opening character without its letter: the format cannot go on. The
// error goes through the library's channel, so that a host's handler
// (zu/diagnostics.h) receives it like any other error and may leave by an
// exception; without one, its line is the format language's own.
[[noreturn]] void unrecognized_type(TextSink &out) {
  out.flush();
  zu_diagnostic_handler_t handler = nullptr;
  zu_get_diagnostic_handler(&handler, nullptr);
  if (handler) zu_error("zu_vfprintf : unrecognized type");
  std::fputs("## zu_vfprintf : unrecognized type ## ", stderr);
  std::exit(1);
}

void put_scalar(TextSink &out, const Spec &s, va_list &ap) {
  char spec[kCSpecSize];
  switch (s.letter) {
    case 's':
      c_spec(s, 's', spec);
      std::fprintf(out.stream(), spec, va_arg(ap, const char *));
      break;
    case 'p':
      c_spec(s, 'p', spec);
      std::fprintf(out.stream(), spec, va_arg(ap, void *));
      break;
    case 'c':
      c_spec(s, 'c', spec);
      std::fprintf(out.stream(), spec, va_arg(ap, int));
      break;
    case 'd':
      out.number(IntegerFormat(s, 'd'), va_arg(ap, int));
      break;
    case 'x':
      put_hex(out, IntegerFormat(s, 'x'), va_arg(ap, int));
      break;
    case 'f':
    case 'g':
      out.number(RealFormat(s, s.letter), va_arg(ap, double));
      break;
    case 'z':
      put_complex(out, RealFormat(s, 'f'), va_arg(ap, cplx));
      break;
    default:  // 'P'
      put_polynomial(out, RealFormat(s, 'f'), va_arg(ap, vec));
      break;
  }
}

// The walk itself. `ap` is taken by reference so that every conversion
// consumes its value from the one list, whatever helper reads it.
void format(std::FILE *stream, const char *fmt, va_list &ap) {
  TextSink out(stream);
  const char *p = fmt;
  while (*p != '\0') {
    const std::size_t run = std::strcspn(p, "%$#");
    if (run > 0) {
      out.write(p, run);
      p += run;
      continue;
    }
    if (p[1] == p[0]) {  // "%%", "$$", "##"
      out.put(p[0]);
      p += 2;
      continue;
    }
    const char *letter = find_letter(p);
    if (letter == nullptr) unrecognized_type(out);
    if (std::size_t(letter - p) + 1 > kMaxConversion) {
      out.flush();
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
