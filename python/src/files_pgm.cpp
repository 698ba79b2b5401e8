// Grey-level PNM pictures to and from arrays. The library reads and writes
// binary grey levels of one byte a pixel (P5 with a maximum up to 255); the
// binding adds the 16-bit pictures (maximum 256 .. 65535, two bytes a pixel,
// most significant first), which the library's reader refuses and its
// writer does not make, and turns
// every file neither can read as it stands into an exception.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "files.hpp"
#include "paths.hpp"

namespace zupy {
namespace {

// The kinds of anymap the library can inspect but not read.
const char *unread_kind(char type) {
  switch (type) {
    case '1': return "a plain bitmap (P1)";
    case '2': return "a plain grey-level picture (P2)";
    case '3': return "a plain colour picture (P3)";
    case '4': return "a binary bitmap (P4)";
    case '6': return "a binary colour picture (P6)";
    default: return nullptr;
  }
}

struct Header {
  char type = 0;
  int width = 0, height = 0, max_val = 0;
};

bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// A decimal number as the library's header reader takes it: blanks, an
// optional sign, digits (a header pnm_info accepted has them all).
int read_decimal(std::FILE *f) {
  int c;
  do c = std::getc(f);
  while (is_space(c));
  const bool negative = c == '-';
  if (c == '+' || c == '-') c = std::getc(f);
  long long value = 0;
  for (; is_digit(c); c = std::getc(f)) value = std::min(value * 10 + (c - '0'), 2147483648LL);
  if (c != EOF) std::ungetc(c, f);
  return int(std::clamp(negative ? -value : value, -2147483648LL, 2147483647LL));
}

// Leaves `f` at the first pixel of a P5 file whose header pnm_info accepted.
// The C API reads pixels of one byte only and does not say where its header
// ends, so the header's bytes are consumed here by the rules of the
// library's reader (zu/pnm.h): the magic number, blanks, comment lines right
// after it, the three numbers, one whitespace byte. The numbers read are
// returned, for the caller to hold against pnm_info's.
Header skip_header(std::FILE *f) {
  Header h;
  std::getc(f);  // 'P'
  h.type = char(std::getc(f));
  int c;
  do c = std::getc(f);
  while (c == '\n' || c == ' ' || c == '\t');
  while (c == '#') {
    do c = std::getc(f);
    while (c != EOF && c != '\n');
    c = std::getc(f);
  }
  if (is_digit(c)) std::ungetc(c, f);
  h.width = read_decimal(f);
  h.height = read_decimal(f);
  h.max_val = read_decimal(f);
  std::getc(f);
  return h;
}

std::string size_text(const Header &h) { return std::to_string(h.width) + " x " + std::to_string(h.height); }

[[noreturn]] void refuse_truncated(const std::string &name, const Header &h, std::uint64_t pixels) {
  throw py::value_error("zu.read_pgm: " + name + ": truncated: " + std::to_string(pixels) + " of the " +
                        size_text(h) + " pixels its header announces");
}

// A 16-bit picture, read here: the pixels counted against the file's size
// before anything of the announced size is allocated.
py::array read_16_bits(const std::string &name, const Header &info) {
  std::FILE *f = open_regular(name, Access::read);
  const std::unique_ptr<std::FILE, int (*)(std::FILE *)> closer(f, std::fclose);
  const Header h = skip_header(f);
  if (h.type != info.type || h.width != info.width || h.height != info.height || h.max_val != info.max_val)
    throw py::value_error("zu.read_pgm: " + name + ": header not understood");
  if (h.width < 0 || h.height < 0) refuse_file("zu.read_pgm", name, "Invalid image size in pnm header");
  struct stat st;
  const long at = std::ftell(f);
  if (at < 0 || ::fstat(fileno(f), &st) != 0) throw py::value_error("zu.read_pgm: cannot read " + name);
  const std::uint64_t left = std::uint64_t(std::max<std::int64_t>(std::int64_t(st.st_size) - at, 0));
  const std::uint64_t pixels = std::uint64_t(h.width) * std::uint64_t(h.height), held = left / 2;
  // The library's rule for a header that describes no file of this length
  // (zu/pnm.h), in pixels of two bytes: nothing of its size is allocated.
  const std::uint64_t cells = std::uint64_t(std::max(h.width, 1)) * std::uint64_t(std::max(h.height, 1));
  if (cells > 2 * held + 65536) refuse_file("zu.read_pgm", name, "Invalid image size in pnm header");
  if (held < pixels) refuse_truncated(name, h, held);
  auto r = empty<std::uint16_t>({h.height, h.width});
  std::vector<unsigned char> line(2 * std::size_t(h.width));
  for (int y = 0; y < h.height; ++y) {
    if (std::fread(line.data(), 1, line.size(), f) != line.size())
      throw py::value_error("zu.read_pgm: cannot read " + name);
    std::uint16_t *row = r.mutable_data() + std::size_t(y) * std::size_t(h.width);
    for (int x = 0; x < h.width; ++x) row[x] = std::uint16_t(line[2 * x] << 8 | line[2 * x + 1]);
  }
  return r;
}

// An 8-bit picture through the library's reader; the pixels it reads past
// the end of a short file as -1 make the file refused.
py::array read_8_bits(const std::string &name, const Header &h) {
  OwnedMat r(imat_pgm_read(name.c_str()));
  if (!r.m) throw py::value_error("zu.read_pgm: cannot read " + name);
  if (!pending_warnings().empty()) refuse_file("zu.read_pgm", name, "no valid PNM header");
  int **m = static_cast<int **>(r.m);
  const idx_t height = Vec_length(m), width = imat_width(m);
  auto out = empty<std::uint8_t>({height, width});
  for (idx_t y = 0; y < height; ++y) {
    std::uint8_t *row = out.mutable_data() + std::size_t(y) * std::size_t(width);
    for (idx_t x = 0; x < width; ++x) {
      if (m[y][x] < 0) refuse_truncated(name, h, std::uint64_t(y) * std::uint64_t(width) + std::uint64_t(x));
      row[x] = std::uint8_t(m[y][x]);
    }
  }
  return out;
}

// The stored pixels as `dtype`: as they are for None, otherwise converted
// when every stored value fits.
py::array as_dtype(py::array stored, py::object dtype) {
  if (dtype.is_none()) return stored;
  const py::dtype want = py::dtype::from_args(dtype);
  static py::handle can_cast = numpy_function("can_cast");
  if (!py::bool_(can_cast(stored.dtype(), want)))
    throw py::type_error("zu.read_pgm: the " + std::string(py::str(stored.dtype())) +
                         " pixels of this picture do not fit " + std::string(py::str(py::handle(want))));
  return stored.attr("astype")(want);
}

py::array read_pgm(py::object path, py::object dtype) {
  const std::string name = path_of(path);
  check_regular(name, Access::read);
  Header h;
  pnm_info(name.c_str(), &h.type, &h.width, &h.height, &h.max_val, nullptr, 0);
  if (const char *kind = unread_kind(h.type)) {
    pending_warnings().clear();  // whatever else is wrong with it, the kind says why
    throw py::value_error("zu.read_pgm: " + name + ": " + kind + "; only binary grey levels (P5) are read");
  }
  const bool wide = h.type == '5' && h.max_val > 255 && h.max_val <= 65535;
  // The library refuses a maximum above 255 for P5: the one warning it gives
  // for a 16-bit header.
  if (wide) pending_warnings().clear();
  if (!pending_warnings().empty()) refuse_file("zu.read_pgm", name, "no valid PNM header");
  return as_dtype(wide ? read_16_bits(name, h) : read_8_bits(name, h), dtype);
}

// Half up, clamped to 0 .. max_val; not-a-number becomes 0: the library's
// rule for one byte (zu/pnm.h), at the wider maximum.
std::uint16_t wide_pixel(double v, int max_val) {
  double s = v + 0.5;
  if (s < 0) s = 0;
  if (s > max_val) s = max_val;
  return s == s ? std::uint16_t(s) : 0;
}

// Pictures of one byte a pixel are the library's; wider ones are written
// here, with the header the library writes (zu/pnm.h) and the pixels of two
// bytes, most significant first.
void write_pgm(py::object path, py::object image, int max_val) {
  const std::string name = path_of(path);
  auto a = input<double>(image, 2, "zu.write_pgm");
  if (max_val != 255 && (max_val < 256 || max_val > 65535))
    throw py::value_error("zu.write_pgm: max_val must be 255 (one byte a pixel) or 256 .. 65535 (two bytes), not " +
                          std::to_string(max_val));
  check_length(a.shape(0), "zu.write_pgm");
  check_length(a.shape(1), "zu.write_pgm");
  if (max_val == 255) {
    check_regular(name, Access::write);
    OwnedMat mm;
    mat_pgm_write(name.c_str(), to_mat(a, mm, "zu.write_pgm"));
    flush_warnings();
    return;
  }
  std::FILE *f = open_regular(name, Access::write);
  std::unique_ptr<std::FILE, int (*)(std::FILE *)> closer(f, std::fclose);
  const py::ssize_t height = a.shape(0), width = a.shape(1);
  std::fprintf(f, "P5\n#Generated by libzu\n%zd %zd\n%d\n", width, height, max_val);
  std::vector<unsigned char> line(2 * std::size_t(width));
  const double *v = a.data();
  for (py::ssize_t y = 0; y < height; ++y) {
    for (py::ssize_t x = 0; x < width; ++x) {
      const std::uint16_t p = wide_pixel(v[y * width + x], max_val);
      line[2 * x] = static_cast<unsigned char>(p >> 8);
      line[2 * x + 1] = static_cast<unsigned char>(p);
    }
    std::fwrite(line.data(), 1, line.size(), f);
  }
  const bool failed = std::ferror(f) != 0;
  if (std::fclose(closer.release()) != 0 || failed) {
    PyErr_SetFromErrnoWithFilename(PyExc_OSError, name.c_str());
    throw py::error_already_set();
  }
}

}  // namespace

void bind_pgm_files(py::module_ &m) {
  m.def("read_pgm", &read_pgm, py::arg("path"), py::arg("dtype") = py::module_::import("numpy").attr("float64"),
        R"doc(Reads a binary grey-level PNM picture (P5): height x width pixels.

8-bit pictures (maximum up to 255, one byte a pixel) and 16-bit ones
(maximum 256 .. 65535, two bytes a pixel, most significant first). The
values are the stored ones, not scaled by the maximum. dtype: float64 by
default; None keeps the stored type (uint8, or uint16 for 16-bit pictures);
any other type that holds every stored value (TypeError otherwise).
ValueError, naming the path and the reason, for every file that cannot be
read as it stands: another kind (P1 to P4, P6), a header the library
refuses, fewer pixel bytes than the header announces.)doc");
  m.def("write_pgm", &write_pgm, py::arg("path"), py::arg("image"), py::arg("max_val") = 255,
        R"doc(Writes a 2-D array as a binary grey-level picture (P5).

max_val 255 (the default): one byte a pixel. max_val 256 .. 65535: two bytes
a pixel, most significant first. Values are rounded half up and clamped to
0 .. max_val (NaN as 0).)doc");
}

}  // namespace zupy
