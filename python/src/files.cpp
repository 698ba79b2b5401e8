// Files: packed bits, and the registration of the picture and sound files
// (files_pgm.cpp, files_wav.cpp).
#include "files.hpp"
#include "paths.hpp"

// The library reports a file it cannot open on standard output and returns
// a failure; Python callers get OSError from the system's own reason
// instead: every path is opened here first (check_regular), which also
// refuses a FIFO or a device without waiting for it.
namespace zupy {

void refuse_file(const char *function, const std::string &path, const std::string &fallback) {
  const std::string reason = refusal_reason(fallback);
  flush_warnings();
  throw py::value_error(std::string(function) + ": " + path + ": " + reason);
}

void bind_files(py::module_ &m) {
  m.def(
      "_check_file_to_write", [](py::object path) { check_regular(path_of(path), Access::write); }, py::arg("path"),
      "Creates or empties path as a regular file, refusing anything else without waiting (for zu.write_bits).");
  m.def(
      "read_bits",
      [](py::object path, int count) {
        const std::string name = path_of(path);
        check_regular(name, Access::read);
        // The reader's errors (a file shorter than the bits asked for) leave
        // it by exception after it has closed the file.
        OwnedVec r(bvec_file_read_bits(name.c_str(), count));
        flush_warnings();
        return from_vec(static_cast<byte *>(r.v));
      },
      py::arg("path"), py::arg("count") = 0,
      R"doc(Reads a packed bit file (8 bits a byte, the first in the most significant
bit): `count` bits, or every bit of the file when count <= 0, as uint8 0/1.
A file shorter than the bits asked for raises ValueError.)doc");
  bind_pgm_files(m);
  bind_wav_files(m);
}

}  // namespace zupy
