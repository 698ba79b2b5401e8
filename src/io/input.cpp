// Bounded reading of file data (see input.hpp).
#include "input.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zu {

std::FILE *open_for_reading(const char *filename) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never
  // come; with it, open returns at once and fstat tells what was opened.
  const int fd = ::open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  int refused = 0;
  if (::fstat(fd, &st) != 0)
    refused = errno;
  else if (!S_ISREG(st.st_mode))
    refused = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  else {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) refused = errno;
  }
  std::FILE *f = refused ? nullptr : ::fdopen(fd, "rb");
  if (!f) {
    if (!refused) refused = errno;
    ::close(fd);
    errno = refused;
  }
  return f;
}

std::int64_t bytes_left(std::FILE *f) {
  long here = std::ftell(f);
  if (here < 0) return -1;
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(f);
  if (std::fseek(f, here, SEEK_SET) != 0 || size < here) return -1;
  return std::int64_t(size) - here;
}

ByteSource::ByteSource(std::FILE *f, std::uint64_t wanted) : file_(f) {
  std::int64_t left = bytes_left(f);
  if (left >= 0) {
    available_ = std::min<std::uint64_t>(wanted, std::uint64_t(left));
    return;
  }
  // A stream without an end we can ask for: gather what arrives, growing the
  // buffer only as the data come, never to the announced size up front.
  in_memory_ = true;
  while (memory_.size() < wanted) {
    std::size_t have = memory_.size();
    std::size_t step = std::size_t(std::min<std::uint64_t>(wanted - have, std::max(have, kBlockBytes)));
    memory_.resize(have + step);
    std::size_t got = std::fread(memory_.data() + have, 1, step, f);
    memory_.resize(have + got);
    if (got < step) break;
  }
  available_ = memory_.size();
}

std::size_t ByteSource::read(unsigned char *dst, std::size_t n) {
  std::size_t count = std::size_t(std::min<std::uint64_t>(n, available_ - delivered_));
  if (count == 0) return 0;
  if (in_memory_) {
    std::memcpy(dst, memory_.data() + delivered_, count);
  } else {
    // The file may still shrink under us: trust fread's count, not the size.
    count = std::fread(dst, 1, count, file_);
  }
  delivered_ += count;
  return count;
}

}  // namespace zu
