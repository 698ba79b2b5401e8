// Paths and regular files (see paths.hpp).
#include "paths.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zupy {
namespace {

const char *kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

[[noreturn]] void raise_errno(int error, const std::string &path) {
  errno = error;
  PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
  throw py::error_already_set();
}

// OSError(EINVAL) naming what the path is; a folder is IsADirectoryError.
[[noreturn]] void raise_not_regular(mode_t mode, const std::string &path) {
  if (S_ISDIR(mode)) raise_errno(EISDIR, path);
  const std::string reason = std::string("Not a regular file but ") + kind_of(mode);
  const auto name = py::reinterpret_steal<py::object>(PyUnicode_DecodeFSDefault(path.c_str()));
  if (!name) throw py::error_already_set();
  py::object error = py::handle(PyExc_OSError)(EINVAL, reason, name);
  PyErr_SetObject(reinterpret_cast<PyObject *>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

}  // namespace

std::string path_of(py::handle path) {
  return py::bytes(py::module_::import("os").attr("fsencode")(path));
}

std::FILE *open_regular(const std::string &path, Access how) {
  // Looked at first: opened for writing, a FIFO without a reader fails with
  // ENXIO ("No such device or address"), which would not say what it is;
  // and a device must not be emptied or written.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) raise_not_regular(st.st_mode, path);
  // O_NONBLOCK, in case the path became a FIFO since: the open returns at
  // once and fstat says what was opened.
  int flags = O_CLOEXEC | O_NONBLOCK;
  if (how == Access::read) flags |= O_RDONLY;
  else flags |= O_WRONLY | O_CREAT | (how == Access::append ? O_APPEND : 0);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) raise_errno(errno, path);
  int failed = 0;
  if (::fstat(fd, &st) != 0) {
    failed = errno;
  } else if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    raise_not_regular(st.st_mode, path);
  } else {
    const int now = ::fcntl(fd, F_GETFL);
    if (now == -1 || ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) == -1) failed = errno;
    else if (how == Access::write && ::ftruncate(fd, 0) != 0) failed = errno;
  }
  std::FILE *f = failed ? nullptr : ::fdopen(fd, how == Access::read ? "rb" : how == Access::write ? "wb" : "ab");
  if (!f) {
    if (!failed) failed = errno;
    ::close(fd);
    raise_errno(failed, path);
  }
  return f;
}

void check_regular(const std::string &path, Access how) { std::fclose(open_regular(path, how)); }

}  // namespace zupy
