// Scalar readers on arbitrary text, checked against the C library: whatever
// characters a reader accepts as a number must convert exactly as sscanf
// converts a copy of them. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_support.hpp"
#include "error_guard.hpp"
#include "zu/parse.h"

namespace {

using fuzz::check;

template <class T> bool same_bits(const T &a, const T &b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

template <class T>
void compare(const char *s, const char *(*reader)(const char *, T *), const char *conversion) {
  T ours, ref;
  std::memset(&ours, 0x5a, sizeof ours);  // the same start value on both sides
  std::memcpy(&ref, &ours, sizeof ref);
  const char *r = reader(s, &ours);
  check(r >= s && r <= s + std::strlen(s));
  std::string token(s, std::size_t(r - s));
  std::sscanf(token.c_str(), conversion, &ref);
  check(same_bits(ours, ref));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  error_guard::install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  error_guard::run_on_text(data, size, [](unsigned choice, const char *s) {
    switch (choice % 4) {
      case 0: compare<double>(s, zu_read_double, "%lf"); break;
      case 1: compare<float>(s, zu_read_float, "%f"); break;
      case 2: compare<int>(s, zu_read_int, "%d"); break;
      case 3: {
        cplx z;
        const char *r = zu_read_cplx(s, &z);
        check(r >= s && r <= s + std::strlen(s));
        break;
      }
    }
  });
  return 0;
}
