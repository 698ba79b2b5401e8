// Files: PGM pictures and WAV sounds to and from arrays.
#include "common.hpp"
#include "paths.hpp"

// The library reports a file it cannot open on standard output and returns
// a failure; Python callers get OSError from the system's own reason
// instead: every path is opened here first (check_regular), which also
// refuses a FIFO or a device without waiting for it.
namespace zupy {

void bind_files(py::module_ &m) {
  m.def(
      "_check_file_to_write", [](py::object path) { check_regular(path_of(path), Access::write); }, py::arg("path"),
      "Creates or empties path as a regular file, refusing anything else without waiting (for zu.write_bits).");
  m.def(
      "read_pgm",
      [](py::object path) {
        const std::string name = path_of(path);
        check_regular(name, Access::read);
        OwnedMat r(mat_pgm_read(name.c_str()));
        if (!r.m) throw py::value_error("zu.read_pgm: cannot read " + name);
        flush_warnings();
        if (Vec_length(r.m) == 0) throw py::value_error("zu.read_pgm: " + name + " has no valid PNM header");
        return from_mat(static_cast<double **>(r.m));
      },
      py::arg("path"),
      R"doc(Reads a grey-level PNM picture: float64, height x width, values 0 .. 255
(one byte per pixel; pixels past the end of a short file read as -1).)doc");
  m.def(
      "write_pgm",
      [](py::object path, py::object image) {
        const std::string name = path_of(path);
        auto a = input<double>(image, 2, "zu.write_pgm");
        check_regular(name, Access::write);
        OwnedMat mm;
        mat_pgm_write(name.c_str(), to_mat(a, mm, "zu.write_pgm"));
        flush_warnings();
      },
      py::arg("path"), py::arg("image"),
      "Writes a 2-D array as a P5 picture: values rounded half up and clamped to 0 .. 255 (NaN as 0).");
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
  m.def(
      "read_wav",
      [](py::object path) {
        const std::string name = path_of(path);
        check_regular(name, Access::read);
        int channels = 0, rate = 0, depth = 0, length = 0;
        wav_info(name.c_str(), &channels, &rate, &depth, &length);
        OwnedMat r(mat_wav_read(name.c_str()));
        if (!r.m) throw py::value_error("zu.read_wav: cannot read " + name);
        flush_warnings();
        if (Vec_length(r.m) == 0) throw py::value_error("zu.read_wav: " + name + " has no valid WAV header");
        return py::make_tuple(from_mat(static_cast<double **>(r.m)), rate, depth);
      },
      py::arg("path"),
      "Reads a WAV file: (samples as float64 channels x length, sampling rate, bits per sample).");
  m.def(
      "write_wav",
      [](py::object path, py::object samples, int rate, int depth) {
        const std::string name = path_of(path);
        auto a = input<double>(samples, -1, "zu.write_wav");
        if (a.ndim() == 1) a = a.reshape({py::ssize_t(1), a.size()});
        if (a.ndim() != 2) throw py::value_error("zu.write_wav: samples must be channels x length");
        if (depth < 1 || depth > 32 || a.shape(0) > 65535 || a.shape(0) < 1) {
          // The library refuses these with a warning and writes nothing.
          OwnedMat mm;
          mat_wav_write(name.c_str(), to_mat(a, mm, "zu.write_wav"), rate, depth);
          raise_refusal("zu.write_wav: refused");
        }
        check_regular(name, Access::write);
        OwnedMat mm;
        mat_wav_write(name.c_str(), to_mat(a, mm, "zu.write_wav"), rate, depth);
        flush_warnings();
      },
      py::arg("path"), py::arg("samples"), py::arg("rate"), py::arg("depth") = 16,
      "Writes channels x length samples (a 1-D array is one channel), rounded half away from zero and clamped.");
}

}  // namespace zupy
