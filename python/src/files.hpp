// What the file bindings share: the refusal of a file the library cannot
// read as it stands, and the registration of each kind of file.
#pragma once

#include <string>

#include "common.hpp"

namespace zupy {

// ValueError "<function>: <path>: <reason>", where the reason is the
// library's last pending warning (taken out of the list) or `fallback` when
// the library gave none; the other pending warnings are shown first.
[[noreturn]] void refuse_file(const char *function, const std::string &path, const std::string &fallback);

void bind_wav_files(py::module_ &m);
void bind_pgm_files(py::module_ &m);

}  // namespace zupy
