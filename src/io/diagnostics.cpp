// zu_error, zu_warning and __zu_assert: the only places where the library
// writes to standard error on its own or ends the process.
#include "zu/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "zu/print.h"

extern "C" {

void zu_error(const char *fmt, ...) {
  std::fprintf(stderr, "## ZU Error : %s:%d ##  ", __FILE__, __LINE__);
  va_list ap;
  va_start(ap, fmt);
  zu_vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::fputc('\n', stderr);
  std::exit(1);
}

void zu_warning(const char *fmt, ...) {
  std::fprintf(stderr, "## ZU Warning : %s:%d ##  ", __FILE__, __LINE__);
  va_list ap;
  va_start(ap, fmt);
  zu_vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::fputc('\n', stderr);
}

void __zu_assert(int a, const char *filename, int line, const char *message) {
  if (a) return;
  std::fprintf(stderr, "## ZU Assert : %s:%d ##  %s\n", filename, line, message);
  std::abort();
}

}  // extern "C"
