// The printer's own number writing against the C library: any double bits
// or int, any flag combination, width and precision, printed by zu_fprintf
// and by snprintf with the same clean conversion, must give the same bytes.
//   byte 0      letter (f, g, d, x) and whether a width / precision is written
//   byte 1      flags, one bit each of "-+ #0"
//   bytes 2-5   width and precision, each 0 to 4095
//   bytes 6-13  the value: the bits of a double, or an int from the first four
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "support/captured_text.hpp"
#include "zu/print.h"

namespace {

using zu_test::printed;

template <class T> std::string c_printed(const std::string &fmt, T value) {
  std::vector<char> buf(std::size_t(std::snprintf(nullptr, 0, fmt.c_str(), value)) + 1);
  std::snprintf(buf.data(), buf.size(), fmt.c_str(), value);
  return std::string(buf.data());
}

// "%<flags><width>.<precision><letter>" with only the flags in `allowed`.
std::string conversion(unsigned flags, const char *allowed, int width, int precision, char letter) {
  std::string s = "%";
  for (int b = 0; b < 5; b++)
    if ((flags & (1u << b)) && std::strchr(allowed, "-+ #0"[b])) s += "-+ #0"[b];
  if (width >= 0) s += std::to_string(width);
  if (precision >= 0) s += "." + std::to_string(precision);
  return s + letter;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::uint8_t in[14] = {};
  std::memcpy(in, data, size < sizeof in ? size : sizeof in);
  const char letter = "fgdx"[in[0] & 3];
  const int width = (in[0] & 4) ? (in[2] | in[3] << 8) % 4096 : -1;
  const int precision = (in[0] & 8) ? (in[4] | in[5] << 8) % 4096 : -1;
  const std::string written = conversion(in[1], "-+ #0", width, precision, letter);
  if (letter == 'f' || letter == 'g') {
    double x;
    std::memcpy(&x, in + 6, sizeof x);
    fuzz::check(printed(written.c_str(), x) == c_printed(written, x));
  } else {
    int x;
    std::memcpy(&x, in + 6, sizeof x);
    // The C library defines neither '#' with %d nor '+' or blank with %x;
    // the printer drops them, so the reference is written without them.
    const std::string reference = conversion(in[1], letter == 'd' ? "-+ 0" : "-#0", width, precision, letter);
    fuzz::check(printed(written.c_str(), x) == (letter == 'x' ? "0x" : "") + c_printed(reference, x));
  }
  return 0;
}
