// Binary vector and matrix records (zu/binio.h) to and from arrays.
#include <complex>
#include <cstdio>

#include "common.hpp"
#include "paths.hpp"

namespace zupy {
namespace {

// A regular file this side opens and closes, also when an exception passes.
struct File {
  // Not null once the constructor is done, since `open_regular` either returns a stream or throws;
  // the destructor can therefore close it without a test.
  std::FILE *f;
  File(const std::string &path, Access how) : f(open_regular(path, how)) {}
  // A copy would make two destructors close the same stream.
  File(const File &) = delete;
  ~File() { std::fclose(f); }
  bool at_end() {
    // feof turns true only after a read has hit the end, so one byte is read and pushed back. The
    // next record then still starts at its first byte.
    const int c = std::fgetc(f);
    if (c == EOF) return true;
    std::ungetc(c, f);
    return false;
  }
};

// A is the array's element type, T the library's one of the same layout.
template <class T, class A = T>
void write_one(std::FILE *f, py::array a, void (*vw)(FILE *, T *), void (*mw)(FILE *, T **)) {
  // The elements are copied as raw bytes from A to T, so a difference in size would shift every
  // element after the first.
  static_assert(sizeof(A) == sizeof(T));
  // Gives contiguous elements in row order, so that a strided slice or a column-major matrix can
  // be copied with plain memcpy below.
  auto t = converted<A, py::array::c_style | py::array::forcecast>(a);
  if (t.ndim() == 1) {
    OwnedVec v;
    check_length(t.size(), "zu.write_records");
    // The writer gets only a pointer and no length, so numpy's own memory will not do: the
    // elements must sit in a vector that the library allocated with its length.
    T *p = static_cast<T *>(__Vec_new(sizeof(T), idx_t(t.size())));
    if (!p) throw std::bad_alloc();
    v.v = p;
    if (t.size()) std::memcpy(p, t.data(), std::size_t(t.size()) * sizeof(T));
    // Declared after t and v so that it is destroyed first: the interpreter lock is held again
    // when t drops its reference to the array.
    const WithoutGil unlocked(t.size());
    vw(f, p);
  } else {
    check_length(t.shape(0), "zu.write_records");
    check_length(t.shape(1), "zu.write_records");
    OwnedMat m(__Mat_new(sizeof(T), idx_t(t.shape(0)), idx_t(t.shape(1))));
    if (!m.m) throw std::bad_alloc();
    T **rows = static_cast<T **>(m.m);
    // Rows are copied one by one through the row pointers, which assumes nothing about how the
    // library places them. With no columns the copy is skipped, as index (r, 0) would be out of
    // bounds.
    for (py::ssize_t r = 0; r < t.shape(0); ++r)
      if (t.shape(1)) std::memcpy(rows[r], t.data(r, 0), std::size_t(t.shape(1)) * sizeof(T));
    const WithoutGil unlocked(t.size());
    mw(f, rows);
  }
}

// The owner holds the library's vector while the array is made from it, so it is released even
// when `from_vec` throws.
template <class T> py::array vec_array(T *v) {
  OwnedVec owner(v);
  return from_vec(v);
}
template <class T> py::array mat_array(T **m) {
  OwnedMat owner(m);
  return from_mat(m);
}

// A record read from a file this call owns, without the interpreter lock:
// the read may wait for the disk, whatever the record's size.
template <class Read> auto read_unlocked(Read read) {
  // `read` must not touch Python objects. The lock is taken back when this scope ends, before the
  // caller builds an array or None.
  py::gil_scoped_release unlocked;
  return read();
}

// The record `read` reads as an array, or None.
template <class R> py::object record_of(R (*read)(std::FILE *), std::FILE *f, py::array (*array)(R)) {
  // R is shared by the reader and the converter, so pairing a reader of doubles with an int
  // converter does not compile. A null result from the reader becomes None.
  R r = read_unlocked([&] { return read(f); });
  return r ? py::object(array(r)) : py::none();
}

// One record of the kind, or None when the stream holds no readable record.
py::object read_one(std::FILE *f, const std::string &kind) {
  if (kind == "vec") return record_of(vec_new_fread, f, vec_array<double>);
  // The library reads this record into doubles, so float32 vectors written to a file come back as
  // float64 arrays.
  if (kind == "fvec") return record_of(fvec_new_fread, f, vec_array<double>);
  if (kind == "ivec") return record_of(ivec_new_fread, f, vec_array<int>);
  if (kind == "bvec") return record_of(bvec_new_fread, f, vec_array<byte>);
  if (kind == "cvec") return record_of(cvec_new_fread, f, vec_array<cplx>);
  if (kind == "mat") return record_of(mat_new_fread, f, mat_array<double>);
  if (kind == "imat") return record_of(imat_new_fread, f, mat_array<int>);
  if (kind == "bmat") return record_of(bmat_new_fread, f, mat_array<byte>);
  if (kind == "cmat") return record_of(cmat_new_fread, f, mat_array<cplx>);
  throw py::value_error("zu.read_records: kind must be one of vec, fvec, ivec, bvec, cvec, mat, imat, bmat, cmat, not " +
                        kind);
}

}  // namespace

void bind_records(py::module_ &m) {
  m.def(
      "write_records",
      [](py::object path, py::iterable arrays, bool append) {
        // Every array is checked before the file is touched.
        std::vector<py::array> list;
        // The iterable is used up here, before the file is opened: a Python generator that raises
        // halfway does not cost an existing file its contents.
        for (py::handle item : arrays) {
          py::array a = converted(item, py::handle(), 0);
          if (!a) throw py::type_error("zu.write_records: every record must be an array");
          if (a.ndim() != 1 && a.ndim() != 2) throw py::value_error("zu.write_records: records are 1-D or 2-D");
          const char kind = a.dtype().kind();
          const auto size = a.dtype().itemsize();
          // Kind and item size decide together: int64 is 'i' with size 8 and is refused, and
          // float32 passes as a vector but not as a matrix.
          const bool ok = (kind == 'f' && (size == 8 || (size == 4 && a.ndim() == 1))) || (kind == 'c' && size == 16) ||
                          (kind == 'i' && size == 4) || (kind == 'u' && size == 1);
          if (!ok)
            throw py::type_error("zu.write_records: no record kind for " + std::string(py::str(a.dtype())) + " " +
                                 std::to_string(a.ndim()) +
                                 "-D arrays (float64, int32, uint8, complex128; float32 vectors)");
          list.push_back(a);
        }
        File f(path_of(path), append ? Access::append : Access::write);
        for (py::array &a : list) {
          const char kind = a.dtype().kind();
          // `fvec_fwrite` takes doubles, so float32 needs its own path; widening to double is
          // exact. The later branches can go by kind alone, because the check above left one item
          // size for each.
          if (kind == 'f' && a.dtype().itemsize() == 4) {
            auto t = input<double>(a, 1, "zu.write_records: arrays");
            OwnedVec v;
            double *p = to_vec(t, v, "zu.write_records: arrays");
            const WithoutGil unlocked(t.size());
            fvec_fwrite(f.f, p);
          } else if (kind == 'f') {
            write_one<double>(f.f, a, vec_fwrite, mat_fwrite);
          } else if (kind == 'i') {
            write_one<int>(f.f, a, ivec_fwrite, imat_fwrite);
          } else if (kind == 'u') {
            write_one<byte>(f.f, a, bvec_fwrite, bmat_fwrite);
          } else {
            write_one<cplx, std::complex<double>>(f.f, a, cvec_fwrite, cmat_fwrite);
          }
        }
        flush_warnings();
      },
      py::arg("path"), py::arg("arrays"), py::arg("append") = false,
      R"doc(Writes arrays as the library's binary records, one after the other:
1-D float64 / float32 / int32 / uint8 / complex128 arrays as vec / fvec /
ivec / bvec / cvec records, 2-D float64 / int32 / uint8 / complex128 arrays
as mat / imat / bmat / cmat records (machine byte order).)doc");
  m.def(
      "read_records",
      [](py::object path, py::object kinds, py::ssize_t count) {
        const std::string name = path_of(path);
        File f(name, Access::read);
        py::list out;
        // Record numbers in the message count from 0, so a damaged second record is reported as
        // record 1.
        auto one = [&](const std::string &kind, py::ssize_t i) {
          py::object r = read_one(f.f, kind);
          if (r.is_none())
            throw py::value_error("zu.read_records: record " + std::to_string(i) + " of " + name + " is not a readable " +
                                  kind + " record");
          out.append(r);
        };
        // Tested first because a str is iterable too: as a list, "vec" would be read as the kinds
        // "v", "e" and "c".
        if (py::isinstance<py::str>(kinds)) {
          const std::string kind = kinds.cast<std::string>();
          // A negative count reads until the end, tested before each record, so an empty file
          // gives an empty list while a cut-off last record raises. With count = 3 and two records
          // in the file, the third read raises.
          for (py::ssize_t i = 0; count < 0 || i < count; ++i) {
            if (count < 0 && f.at_end()) break;
            one(kind, i);
          }
        } else {
          py::ssize_t i = 0;
          // `count` plays no part here: the list alone sets how many records are read, and bytes
          // after the last one stay unread.
          for (py::handle k : kinds) one(py::cast<std::string>(k), i++);
        }
        flush_warnings();
        return out;
      },
      py::arg("path"), py::arg("kinds"), py::arg("count") = -1,
      R"doc(Reads binary records. `kinds` is one kind ("vec", "fvec", "ivec", "bvec",
"cvec", "mat", "imat", "bmat" or "cmat") for `count` records of it, or every
record up to the end of the file; or a list of kinds, one record of each in
order. Returns a list of arrays. A damaged or short record raises ValueError.)doc");
}

}  // namespace zupy
