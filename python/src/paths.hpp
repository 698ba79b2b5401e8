// Paths given to the file functions, and opening them as regular files
// without ever waiting: a FIFO opened the usual way waits for its other end,
// and a device reads or swallows bytes without end.
#pragma once

#include <cstdio>
#include <string>

#include "common.hpp"

namespace zupy {

// A path (str, bytes or os.PathLike) as the system takes it: the bytes of
// os.fsencode.
std::string path_of(py::handle path);

enum class Access { read, write, append };

// Opens `path` as a regular file, for reading, for writing (created or
// emptied) or for appending (created when missing). A FIFO, a device, a
// socket or a folder is refused at once, the way the library's readers
// refuse them, as is a path that cannot be opened: OSError (IsADirectoryError
// for a folder, FileNotFoundError, PermissionError, ...) naming the path. A
// refused path is left as it was.
std::FILE *open_regular(const std::string &path, Access how);

// open_regular, then closes the file: for the library's own readers and
// writers, which open the path again. Writing leaves an empty file.
void check_regular(const std::string &path, Access how);

}  // namespace zupy
