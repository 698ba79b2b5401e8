// The text one zu_vfprintf call writes, read back from a memory stream.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zu/print.h"

namespace zu_test {

inline std::string printed(const char *fmt, ...) {
  char *buf = nullptr;
  size_t size = 0;
  FILE *f = open_memstream(&buf, &size);
  va_list ap;
  va_start(ap, fmt);
  zu_vfprintf(f, fmt, ap);
  va_end(ap);
  std::fclose(f);
  std::string s(buf, size);
  std::free(buf);
  return s;
}

}  // namespace zu_test
