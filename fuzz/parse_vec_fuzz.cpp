// Vector text readers and constructors on arbitrary text. The first byte
// picks the reader; the rest is the text (up to its first NUL).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "core/storage.hpp"
#include "error_guard.hpp"
#include "zu/parse.h"

namespace {

using fuzz::check;

template <class E> void check_vector(E *v) { check(zu::length(v) >= 0 && zu::length(v) <= zu::length_max(v)); }

// The returned position lies in the text or one past its NUL, or is null.
void check_end(const char *s, const char *r) {
  std::size_t n = std::char_traits<char>::length(s);
  check(r == nullptr || (r >= s && r <= s + n + 1));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  error_guard::install();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  error_guard::run_on_text(data, size, [](unsigned choice, const char *s) {
    switch (choice % 10) {
      case 0: { vec v = vec_new_string(s); check_vector(v); vec_delete(v); break; }
      case 1: { vec v = fvec_new_string(s); check_vector(v); vec_delete(v); break; }
      case 2: { ivec v = ivec_new_string(s); check_vector(v); ivec_delete(v); break; }
      case 3: { bvec v = bvec_new_string(s); check_vector(v); bvec_delete(v); break; }
      case 4: { cvec v = cvec_new_string(s); check_vector(v); cvec_delete(v); break; }
      // The readers on containers the caller made, including a null vector.
      case 5: { vec v = vec_new_set(1.0, 3); check_end(s, zu_read_vec(s, &v)); check_vector(v); vec_delete(v); break; }
      case 6: { vec v = vec_null; check_end(s, zu_read_fvec(s, &v)); check_vector(v); vec_delete(v); break; }
      case 7: { ivec v = ivec_new(0); check_end(s, zu_read_ivec(s, &v)); check_vector(v); ivec_delete(v); break; }
      case 8: { bvec v = bvec_new(40); check_end(s, zu_read_bvec(s, &v)); check_vector(v); bvec_delete(v); break; }
      case 9: { cvec v = cvec_new(1); check_end(s, zu_read_cvec(s, &v)); check_vector(v); cvec_delete(v); break; }
    }
  });
  return 0;
}
