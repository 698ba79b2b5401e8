// Small pieces the fuzz targets share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace fuzz {

// Stops the run at a broken promise, so the fuzzer keeps the input.
inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

// The library's warnings would fill the log at every run; the fuzzer's and
// the sanitizers' own reports do not go through this stream.
inline void silence_warnings() { stderr = std::fopen("/dev/null", "w"); }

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

}  // namespace fuzz
