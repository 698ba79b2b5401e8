// The library's text notation: the readers of "[1 2 3]" and "[1 2; 3 4]", and
// the printer's format language on arrays (zu.format).
#include <complex>
#include <cstdio>
#include <cstdlib>

#include "common.hpp"

namespace zupy {
namespace {

using DArr = py::array_t<double, py::array::c_style>;
using IArr = py::array_t<int, py::array::c_style>;
using BArr = py::array_t<std::uint8_t, py::array::c_style>;
using CArr = py::array_t<std::complex<double>, py::array::c_style | py::array::forcecast>;

// The vector readers fill a vector this side owns (their own handle, which
// they move as the vector grows), so that an error inside the reader (a
// number that does not end at a delimiter) loses nothing and frees nothing
// twice.
template <class T, class Read> py::array read_vector(const std::string &text, Read read, const char *kind) {
  // The vector starts with no elements and room for 10. T must be the element type that the reader
  // passed in writes, since the storage is sized by it and from_vec picks the numpy type from it.
  FilledVec<T> v(static_cast<T *>(__Vec_new_alloc(sizeof(T), 0, 10)));
  if (!v.v) throw std::bad_alloc();
  bool ok;
  {
    const WithoutGil unlocked(py::ssize_t(text.size()));
    // The reader gets the address of the owner's pointer, not a copy of it: when growing moves the
    // vector, the new address lands in v.v and the destructor releases the right block.
    ok = read(text.c_str(), &v.v);
  }
  // Raised after the block has closed, because building a Python exception needs the interpreter
  // lock.
  if (!ok)
    raise_refusal(std::string("Unable to read a vector of ") + kind + " in string " + text);
  flush_warnings();
  return from_vec(v.v);
}

// A growable text written by the library's printer.
struct MemoryStream {
  // open_memstream keeps the addresses of text and size and writes to them when the stream is
  // flushed or closed. The object must therefore stay where it was built, and neither field may be
  // read before close().
  char *text = nullptr;
  std::size_t size = 0;
  std::FILE *f = nullptr;
  MemoryStream() {
    f = open_memstream(&text, &size);
    if (!f) throw std::bad_alloc();
  }
  std::string close() {
    // Closing flushes the last characters and settles the final text and size, so the string can
    // only be built after it.
    std::fclose(f);
    // Clearing the handle tells the destructor that the stream is already closed; a second fclose
    // would be undefined.
    f = nullptr;
    // The length is given explicitly, so a zero byte among the printed characters does not cut the
    // string short.
    return std::string(text, size);
  }
  ~MemoryStream() {
    // Still open only when an exception left format() before close(). The stream has to be closed
    // before the buffer is freed, since fclose writes into it; the buffer itself belongs to the
    // caller of open_memstream and is released with free.
    if (f) std::fclose(f);
    std::free(text);
  }
};

// The letters that may end a conversion, by opener. format() stops at the first of them, so no
// flag, width or precision character may be in these lists: in "%5.2f" the scan passes 5, the
// point and 2 and ends at f.
const char *letters_of(char opener) {
  switch (opener) {
    case '%': return "sdxcfgpzP";
    case '$': return "idxbfgvzP";
    default: return "idxbfgmzP";
  }
}

int to_int(py::handle v, const std::string &conv) {
  // The index protocol admits Python and numpy integers but not floats, so 2.5 is refused here and
  // not silently cut to 2.
  if (!PyIndex_Check(v.ptr())) throw py::type_error("zu.format: " + conv + " takes an int");
  // PyNumber_Index returns a new reference, which reinterpret_steal takes over. The value is read
  // as long long so that the range test sees it before narrowing: 2147483648 is refused and does
  // not wrap to a negative int.
  const long long x = py::reinterpret_steal<py::int_>(PyNumber_Index(v.ptr())).cast<long long>();
  if (x < INT32_MIN || x > INT32_MAX) throw py::value_error("zu.format: " + conv + " takes an int of 32 bits");
  return int(x);
}

cplx to_cplx(py::handle v) {
  // Real numbers convert too, with an imaginary part of 0. The two parts are then copied into the
  // library's own struct, because a variadic call converts nothing and the printer reads exactly
  // that type.
  const std::complex<double> z = py::cast<std::complex<double>>(v);
  cplx c;
  c.r = z.real();
  c.i = z.imag();
  return c;
}

// A vector or matrix conversion of int, byte or double elements.
template <class E>
void put_array(std::FILE *f, const char *conv, py::handle value, bool matrix, const std::string &what) {
  // E has to be the element type the conversion letter makes the printer read, since nothing
  // checks the pointer once it passes through the variadic call. The owners in the branches below
  // live until the printing is done.
  auto a = input<E>(value, matrix ? 2 : 1, what.c_str());
  if (matrix) {
    OwnedMat m;
    zu_fprintf(f, conv, to_mat(a, m, what.c_str()));
  } else {
    OwnedVec v;
    zu_fprintf(f, conv, to_vec(a, v, what.c_str()));
  }
}

// One conversion with its value. The printer runs with the interpreter
// lock: it reads the process-wide default formats, which
// zu.set_print_defaults changes under that lock alone.
void put(std::FILE *f, const std::string &conv, py::handle value) {
  // format() cuts conv from an opener up to and including its letter, so it has at least two
  // characters, and front and back are different ones.
  const char opener = conv.front(), letter = conv.back();
  const char *c = conv.c_str();
  // These letters stay in letters_of so that they end a conversion and are refused by name here.
  // Were they left out, the scan would run on and take some later letter of the text as the end.
  if (letter == 'p' || letter == 'P')
    throw py::type_error("zu.format: " + conv + " prints addresses or polynomial handles, which Python does not have");
  // Every other letter allowed after '%' returns from this switch, so the code below only sees '$'
  // and '#'.
  if (opener == '%') {
    switch (letter) {
      // Anything Python can turn into a string is accepted. The temporary string lives until the
      // end of the full statement, so its characters are still there while the printer reads them.
      case 's': zu_fprintf(f, c, std::string(py::str(value)).c_str()); return;
      case 'd': case 'x': case 'c': zu_fprintf(f, c, to_int(value, conv)); return;
      case 'f': case 'g': zu_fprintf(f, c, py::cast<double>(value)); return;
      case 'z': zu_fprintf(f, c, to_cplx(value)); return;
    }
  }
  const bool matrix = opener == '#';
  const int ndim = matrix ? 2 : 1;
  const std::string what = "zu.format: " + conv;
  switch (letter) {
    case 'i': case 'd': case 'x': return put_array<int>(f, c, value, matrix, what);
    case 'b': return put_array<std::uint8_t>(f, c, value, matrix, what);
    case 'z': {
      // Complex input does not go through put_array. The converter signals failure with an empty
      // handle and is told no dimension, so both are checked by hand here.
      CArr a = converted<std::complex<double>, py::array::c_style | py::array::forcecast>(value);
      if (!a) throw py::type_error(what + " takes complex values");
      if (a.ndim() != ndim) throw py::value_error(what + ": expected a " + std::to_string(ndim) + "-D array");
      check_length(a.size(), what.c_str());
      if (matrix) {
        OwnedMat m(__Mat_new(sizeof(cplx), idx_t(a.shape(0)), idx_t(a.shape(1))));
        if (!m.m) throw std::bad_alloc();
        cplx **rows = static_cast<cplx **>(m.m);
        // Rows are copied as raw bytes, which relies on cplx having the layout of
        // std::complex<double>: the real part, then the imaginary part, both doubles. The test on
        // the width is needed because asking numpy for element (r, 0) of a row without elements is
        // an index error.
        for (py::ssize_t r = 0; r < a.shape(0); ++r)
          if (a.shape(1)) std::memcpy(rows[r], a.data(r, 0), std::size_t(a.shape(1)) * sizeof(cplx));
        zu_fprintf(f, c, rows);
      } else {
        OwnedVec v(cvec_new(idx_t(a.size())));
        if (!v.v) throw std::bad_alloc();
        if (a.size()) std::memcpy(v.v, a.data(), std::size_t(a.size()) * sizeof(cplx));
        zu_fprintf(f, c, v.v);
      }
      return;
    }
    default: return put_array<double>(f, c, value, matrix, what);  // f g v m: doubles
  }
}

// The format is cut into literal runs (doubled openers included, which the
// printer writes as one character) and conversions, each printed with its
// own value, so that every value reaches the printer with the C type its
// letter reads.
std::string format(const std::string &fmt, py::args values) {
  // The printer takes C strings, which end at the first NUL, so the rest of such a format would
  // vanish without a word.
  if (fmt.find('\0') != std::string::npos) throw py::value_error("zu.format: the format holds a NUL character");
  MemoryStream out;
  // literal marks the start of the text not yet printed; i scans ahead of it. They part ways
  // because the whole format is cut up before anything is printed.
  std::size_t next_value = 0, i = 0, literal = 0;
  auto flush_literal = [&](std::size_t to) {
    // The run is itself passed as a format, without arguments. That works because the scan leaves
    // only doubled openers in it, and those consume no value.
    if (to > literal) zu_fprintf(out.f, fmt.substr(literal, to - literal).c_str());
  };
  // Half-open ranges [from, to) of the conversions. For "a%%b%d" the doubled sign at 1 is skipped
  // and the only range is [4, 6); printing then writes "a%%b" as a%b and "%d" with its value, so 7
  // gives a%b7.
  std::vector<std::pair<std::size_t, std::size_t>> conversions;
  while (i < fmt.size()) {
    const char ch = fmt[i];
    if (ch != '%' && ch != '$' && ch != '#') {
      ++i;
      continue;
    }
    // Only the same character twice is a literal. In "%$" the '%' opens a conversion, and the '$'
    // is part of what the letter search passes over.
    if (i + 1 < fmt.size() && fmt[i + 1] == ch) {
      i += 2;
      continue;
    }
    const std::size_t end = fmt.find_first_of(letters_of(ch), i + 1);
    if (end == std::string::npos)
      throw py::value_error("zu.format: the conversion at position " + std::to_string(i) + " has no letter of \"" +
                            letters_of(ch) + "\"");
    conversions.emplace_back(i, end + 1);
    i = end + 1;
  }
  // Checked before the first conversion is printed, so values[next_value++] below cannot run past
  // the arguments.
  if (conversions.size() != values.size())
    throw py::type_error("zu.format: the format has " + std::to_string(conversions.size()) + " conversions, " +
                         std::to_string(values.size()) + " values given");
  for (auto [from, to] : conversions) {
    flush_literal(from);
    put(out.f, fmt.substr(from, to - from), values[next_value++]);
    literal = to;
    // The printer stops a call at a conversion it refuses: so does this one.
    if (!pending_warnings().empty()) break;
  }
  // After a refusal the text stops where the printer stopped; the tail is written only when
  // nothing was reported.
  if (pending_warnings().empty()) flush_literal(fmt.size());
  // The text is taken before the warnings are issued, since flush_warnings may throw when warnings
  // are turned into errors; the stream's destructor then only has the buffer left to free.
  std::string text = out.close();
  flush_warnings();
  return text;
}

}  // namespace

void bind_text(py::module_ &m) {
  m.def(
      "parse_vec",
      [](const std::string &text) {
        return read_vector<double>(text, [](const char *s, double **v) { return zu_read_vec(s, v); }, "double");
      },
      py::arg("text"),
      R"doc(Reads a vector of doubles in the library's notation ("[1 2 3]", "1, 2, 3").

Returns float64. Text that is not a vector raises ValueError with the
library's message.)doc");
  m.def(
      "parse_ivec",
      [](const std::string &text) {
        return read_vector<int>(text, [](const char *s, int **v) { return zu_read_ivec(s, v); }, "integers");
      },
      py::arg("text"), "Reads a vector of integers in the library's notation: int32.");
  m.def(
      "parse_mat",
      [](const std::string &text) {
        FilledMat<double> owner(mat_new_alloc(0, 0, 10, 10));
        if (!owner.m) throw std::bad_alloc();
        {
          const WithoutGil unlocked(py::ssize_t(text.size()));
          zu_read_mat(text.c_str(), &owner.m);
        }
        flush_warnings();
        const mat p = owner.m;
        const idx_t h = Vec_length(p);
        // A matrix without rows has no p[0] to ask, so its width is taken as 0.
        const idx_t w = h ? Vec_length(p[0]) : 0;
        // The library's rows carry their own lengths, but a numpy array needs one width. "[1 2;
        // 3]" stops at row 1, which has 1 element where row 0 has 2.
        for (idx_t r = 1; r < h; ++r)
          if (Vec_length(p[r]) != w)
            throw py::value_error("zu.parse_mat: row " + std::to_string(r) + " has " + std::to_string(Vec_length(p[r])) +
                                  " elements, row 0 has " + std::to_string(w));
        return from_mat(p);
      },
      py::arg("text"),
      R"doc(Reads a matrix of doubles in the library's notation ("[1 2; 3 4]"): float64, 2-D.

Rows of different lengths, and text the library cannot read, raise ValueError.)doc");
  m.def("format", &format, py::arg("fmt"),
        R"doc(Formats values with the library's printer: format("$f", array) -> str.

'%' prints a scalar (s d x c f g z), '$' a 1-D array (i d x: integers,
b: bytes, f g v: floats, z: complex), '#' a 2-D array (i d x b f g m z), with
C flags, width and precision ("$.2f", "#5d"). One value per conversion;
"%%", "$$" and "##" print the character.)doc");
  m.def(
      "set_print_defaults",
      [](py::object vec_fmt, py::object mat_fmt) {
        // None leaves that default as it is, so either format can be changed alone. Both calls
        // keep the interpreter lock, which is what put() relies on when the printer reads these
        // formats.
        if (!vec_fmt.is_none()) zu_set_vec_default_fmt(vec_fmt.cast<std::string>().c_str());
        if (!mat_fmt.is_none()) zu_set_mat_default_fmt(mat_fmt.cast<std::string>().c_str());
        flush_warnings();
      },
      py::arg("vec") = py::none(), py::arg("mat") = py::none(),
      "Sets the process-wide formats of \"$v\" (e.g. \"%g\") and \"#m\" (e.g. \"$5.1f\"); refused ones warn.");
}

}  // namespace zupy
