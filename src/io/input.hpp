// Internal: bounded reading of the data part of outside files. The readers
// of PNM and WAV files learn how many bytes are really left before they size
// anything after a header, so that a header announcing more than the file
// holds costs no more memory than the file itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace zu {

// Opens an existing file for reading only, so that a file the process may
// not write reads like any other. Anything but a regular file is refused
// without waiting for it: null, errno EISDIR for a folder (as opening it for
// reading and updating always was), EINVAL for a FIFO, a device or a socket.
std::FILE *open_for_reading(const char *filename);

// Bytes between the current position of `f` and its end, or -1 when the
// stream cannot tell (a pipe, a terminal). The position is left unchanged.
std::int64_t bytes_left(std::FILE *f);

// The data part of a file, up to `wanted` bytes. On a seekable stream the
// bytes are read from the stream in blocks as they are asked for; on any
// other stream they are gathered into memory first, as many as arrive up to
// `wanted`, so that available() is known in every case before the caller
// allocates.
class ByteSource {
 public:
  ByteSource(std::FILE *f, std::uint64_t wanted);
  // Bytes that read() will deliver in all: min(wanted, bytes in the file).
  std::uint64_t available() const { return available_; }
  // Copies the next min(n, what is left) bytes into dst; returns the count.
  std::size_t read(unsigned char *dst, std::size_t n);

 private:
  std::FILE *file_;
  std::uint64_t available_ = 0;
  std::uint64_t delivered_ = 0;
  std::vector<unsigned char> memory_;  // used only for streams that cannot seek
  bool in_memory_ = false;
};

// Block size of the data loops: large enough for fread to run at memory
// speed, small enough to stay in the cache while it is converted.
constexpr std::size_t kBlockBytes = std::size_t(1) << 16;

}  // namespace zu
