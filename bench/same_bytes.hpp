// A guard for benchmarks that race two writers of the same text: a faster
// writer that writes other bytes is no result, so the program stops first.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "support/captured_text.hpp"

// Runs `a` and `b` on memory streams and exits with `message` on stderr when
// their bytes differ.
template <class A, class B> void require_same_bytes(const char *message, A a, B b) {
  if (zu_test::captured(a) != zu_test::captured(b)) {
    std::fprintf(stderr, "%s\n", message);
    std::exit(1);
  }
}
