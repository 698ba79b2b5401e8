// The bytes a writer puts on a stream, read back from a memory stream: what
// one zu_vfprintf call prints, what a file writer writes, what a reader
// echoes on its console.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zu/print.h"

namespace zu_test {

// Calls write(stream) on a fresh memory stream and returns what it wrote.
template <class Write> std::string captured(Write write) {
  char *buf = nullptr;
  size_t size = 0;
  FILE *f = open_memstream(&buf, &size);
  write(f);
  std::fclose(f);
  std::string s(buf, size);
  std::free(buf);
  return s;
}

inline std::string printed(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = captured([&](FILE *f) { zu_vfprintf(f, fmt, ap); });
  va_end(ap);
  return s;
}

}  // namespace zu_test
