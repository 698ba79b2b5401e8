#include "hushmark-report/output_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace hushmark_report {

namespace {

const char *const kNotAFile = "not a regular file";

// What stands at `path` is refused: a reason, or empty for a regular file
// and for nothing at all.
std::string refused_kind(const struct stat &st) {
  if (S_ISREG(st.st_mode)) return "";
  return S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : kNotAFile;
}

}  // namespace

std::string figure_format(const std::string &path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  for (const char *known : {".png", ".pdf", ".svg"})
    if (extension == known) return extension.substr(1);
  return "";
}

bool output_acceptable(const std::string &path, bool figure, std::string &problem) {
  if (figure && figure_format(path).empty()) {
    problem = "its extension picks the format: .png, .svg or .pdf";
    return false;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return true;  // made when it is written
  problem = refused_kind(st);
  return problem.empty();
}

std::FILE *create_output(const std::string &path, std::string &reason) {
  // O_NONBLOCK makes open return at once on a FIFO: ENXIO when no one reads
  // it, a descriptor that fstat names otherwise. A regular file is emptied
  // only once it is known to be one.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    reason = errno == ENXIO ? kNotAFile : std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  reason = ::fstat(fd, &st) != 0 ? std::strerror(errno) : refused_kind(st);
  std::FILE *f = nullptr;
  if (reason.empty()) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (::ftruncate(fd, 0) != 0 || flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
      reason = std::strerror(errno);
    else if (!(f = ::fdopen(fd, "w")))
      reason = std::strerror(errno);
  }
  if (!f) ::close(fd);
  return f;
}

}  // namespace hushmark_report
