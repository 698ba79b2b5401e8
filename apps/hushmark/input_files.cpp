/*
 * Guards input in two stages: a path becomes a stream only once its open descriptor proves
 * regular, and decoded dimensions are then held to a pixel limit.
 */
#include "hushmark/input_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hushmark {

std::FILE *open_regular_file(const char *path, std::string &reason) {
  // O_NONBLOCK lets open return at once on a FIFO; fstat then tells what it is.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  std::FILE *f = nullptr;
  // The first failing test sets the reason and leaves f null; O_NONBLOCK is cleared only once the
  // type is known.
  if (::fstat(fd, &st) != 0)
    reason = std::strerror(errno);
  else if (S_ISDIR(st.st_mode))
    reason = std::strerror(EISDIR);
  else if (!S_ISREG(st.st_mode))
    reason = "not a regular file";
  else if (const int flags = ::fcntl(fd, F_GETFL); flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
    reason = std::strerror(errno);
  else if (!(f = ::fdopen(fd, "rb")))
    reason = std::strerror(errno);
  // On success the stream owns fd, and fclose closes it.
  if (!f) ::close(fd);
  return f;
}

bool picture_fits(const std::string &name, int width, int height, std::string &problem) {
  // Widened before multiplying, since 65536 x 65536 overflows int; 8000 x 8000 just fits.
  if (std::int64_t(width) * height <= kMaxPicturePixels) return true;
  problem = name + " is " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels, more than the 64 megapixels hushmark takes";
  return false;
}

}  // namespace hushmark
