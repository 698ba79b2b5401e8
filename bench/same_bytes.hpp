// A guard for benchmarks that race two writers of the same text: a faster
// writer that writes other bytes is no result, so the program stops first.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Runs `a` and `b` on memory streams and exits with `message` on stderr when
// their bytes differ.
template <class A, class B> void require_same_bytes(const char *message, A a, B b) {
  char *text_a = nullptr, *text_b = nullptr;
  size_t size_a = 0, size_b = 0;
  FILE *fa = open_memstream(&text_a, &size_a), *fb = open_memstream(&text_b, &size_b);
  a(fa);
  b(fb);
  std::fclose(fa);
  std::fclose(fb);
  if (size_a != size_b || std::memcmp(text_a, text_b, size_a) != 0) {
    std::fprintf(stderr, "%s\n", message);
    std::exit(1);
  }
  std::free(text_a);
  std::free(text_b);
}
