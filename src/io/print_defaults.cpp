// The two process-wide default formats of "$v" and "#m".
#include <cstring>

#include "print_arrays.hpp"
#include "print_conversion.hpp"
#include "zu/diagnostics.h"
#include "zu/print.h"

namespace {

constexpr std::size_t kDefaultSize = 21;  // 20 characters and the terminator

char zu_printf_vec_default_fmt[kDefaultSize] = "%.3lf";
char zu_printf_mat_default_fmt[kDefaultSize] = "$9.3lf";

// A default is exactly one conversion opened by `opening`, of at most 20
// characters, whose letter is one of `letters`: "$v" and "#m" print every
// element or row through it with one value of a known type, so anything
// else would hand fprintf a value of the wrong type or none at all.
bool acceptable(const char *fmt, char opening, const char *letters) {
  if (std::strlen(fmt) >= kDefaultSize || fmt[0] != opening || fmt[1] == opening) return false;
  const char *letter = zu::print::find_letter(fmt);
  return letter != nullptr && letter[1] == '\0' && std::strchr(letters, *letter) != nullptr;
}

}  // namespace

namespace zu::print {
const char *vec_default_fmt() { return zu_printf_vec_default_fmt; }
const char *mat_default_fmt() { return zu_printf_mat_default_fmt; }
}  // namespace zu::print

extern "C" {

void zu_set_vec_default_fmt(const char *fmt) {
  if (!acceptable(fmt, '%', "fg")) {
    zu_warning(
        "Rejected default format in zu_set_vec_default_fmt. A conversion of a double "
        "(%%f or %%g) of at most 20 characters was expected\n");
    return;
  }
  std::strcpy(zu_printf_vec_default_fmt, fmt);
}

void zu_set_mat_default_fmt(const char *fmt) {
  if (!acceptable(fmt, '$', "fgv")) {
    zu_warning(
        "Rejected default format in zu_set_mat_default_fmt. A conversion of a vector of "
        "double ($$f, $$g or $$v) of at most 20 characters was expected\n");
    return;
  }
  std::strcpy(zu_printf_mat_default_fmt, fmt);
}

}  // extern "C"
