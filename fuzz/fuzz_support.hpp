// Small pieces the fuzz targets share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace fuzz {

// Stops the run at a broken promise, so the fuzzer keeps the input.
inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

// The library's warnings would fill the log at every run; the fuzzer's and
// the sanitizers' own reports do not go through this stream. Its buffer is
// static: one that stdio allocated at the first write, inside an
// error_guard::run that ends in an error (error_guard.hpp), would be freed by
// the guard and written later.
inline void silence_warnings() {
  static char buffer[BUFSIZ];
  stderr = std::fopen("/dev/null", "w");
  std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
}

// A read-only stream over a private copy of the input (none for no bytes).
struct MemoryStream {
  std::vector<char> bytes;
  std::FILE *file = nullptr;
  MemoryStream(const std::uint8_t *data, std::size_t size) : bytes(data, data + size) {
    if (!bytes.empty()) file = fmemopen(bytes.data(), bytes.size(), "rb");
  }
  ~MemoryStream() {
    if (file) std::fclose(file);
  }
  MemoryStream(const MemoryStream &) = delete;
  MemoryStream &operator=(const MemoryStream &) = delete;
};

// The input read front to back as the values a target is built from. Reads
// past the end give zero bytes, so every input, however short, means
// something.
class ByteReader {
 public:
  ByteReader(const std::uint8_t *data, std::size_t size) : at_(data), end_(data + size) {}
  std::size_t left() const { return std::size_t(end_ - at_); }
  // The next sizeof(T) bytes as a T, in the machine's byte order.
  template <class T> T take() {
    unsigned char bytes[sizeof(T)] = {};
    const std::size_t n = std::min(sizeof(T), left());
    std::memcpy(bytes, at_, n);
    at_ += n;
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }

 private:
  const std::uint8_t *at_, *end_;
};

// Equal object representations: tells 0.0 from -0.0 and NaNs apart.
template <class T> bool same_bits(const T *a, const T *b, std::size_t n) {
  return n == 0 || std::memcmp(a, b, n * sizeof(T)) == 0;
}

}  // namespace fuzz
