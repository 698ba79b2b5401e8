// Temporary printer: hands the whole format to the C library. The library's
// own conversions replace this file.
#include "zu/print.h"

extern "C" {
void zu_vfprintf(FILE *output, const char *fmt, va_list ap) { vfprintf(output, fmt, ap); }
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
void zu_set_vec_default_fmt(const char *) {}
void zu_set_mat_default_fmt(const char *) {}
}
