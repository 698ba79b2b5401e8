// Matrix text readers and constructors on arbitrary text. The first byte
// picks the reader; the rest is the text (up to its first NUL).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "mat/mat_storage.hpp"
#include "error_guard.hpp"
#include "zu/parse.h"

namespace {

using fuzz::check;

// Every slot holds a row; every row's length is within its capacity.
template <class E> void check_matrix(E **m) {
  void **u = zu::untyped(m);
  check(zu::height(u) >= 0 && zu::height(u) <= zu::height_max(u) && zu::height_max(u) >= 1);
  for (idx_t i = 0; i < zu::height_max(u); i++) {
    check(u[i] != nullptr);
    check(zu::length(u[i]) >= 0 && zu::length(u[i]) <= zu::length_max(u[i]));
  }
}

// The reader returns a position inside the text, just behind a ']'.
void check_end(const char *s, const char *r) {
  std::size_t n = std::char_traits<char>::length(s);
  check(r > s && r <= s + n && r[-1] == ']');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  error_guard::install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  error_guard::run_on_text(data, size, [](unsigned choice, const char *s) {
    switch (choice % 10) {
      case 0: { mat m = mat_new_string(s); check_matrix(m); mat_delete(m); break; }
      case 1: { mat m = fmat_new_string(s); check_matrix(m); mat_delete(m); break; }
      case 2: { imat m = imat_new_string(s); check_matrix(m); imat_delete(m); break; }
      case 3: { bmat m = bmat_new_string(s); check_matrix(m); bmat_delete(m); break; }
      case 4: { cmat m = cmat_new_string(s); check_matrix(m); cmat_delete(m); break; }
      // The readers on matrices with rows and spare slots of their own.
      case 5: { mat m = mat_new_alloc(2, 3, 5, 4); check_end(s, zu_read_mat(s, &m)); check_matrix(m); mat_delete(m); break; }
      case 6: { mat m = mat_new_void(); check_end(s, zu_read_fmat(s, &m)); check_matrix(m); mat_delete(m); break; }
      case 7: { imat m = imat_new(3, 3); check_end(s, zu_read_imat(s, &m)); check_matrix(m); imat_delete(m); break; }
      case 8: { bmat m = bmat_new(0, 7); check_end(s, zu_read_bmat(s, &m)); check_matrix(m); bmat_delete(m); break; }
      case 9: { cmat m = cmat_new_alloc(1, 1, 2, 2); check_end(s, zu_read_cmat(s, &m)); check_matrix(m); cmat_delete(m); break; }
    }
  });
  return 0;
}
