// PNM headers: reading and writing the text header of the six anymap kinds,
// and the two public inspection functions.
#include <algorithm>
#include <cstdio>

#include "io/diagnostics.hpp"
#include "pnm.hpp"
#include "input.hpp"
#include "zu/diagnostics.h"
#include "zu/print.h"

namespace zu {
namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads a decimal number the way "%d" does: leading whitespace skipped, an
// optional sign, then digits. Without a digit nothing is stored and the byte
// that stopped the reading is pushed back. Values beyond the int range
// saturate instead of overflowing.
void read_decimal(std::FILE *file, int *value) {
  int c;
  do c = std::getc(file);
  while (is_space(c));
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = std::getc(file);
  }
  if (!is_digit(c)) {
    if (c != EOF) std::ungetc(c, file);
    return;
  }
  long long magnitude = 0;
  const long long limit = negative ? 2147483648LL : 2147483647LL;
  for (; is_digit(c); c = std::getc(file))
    if (magnitude < limit) magnitude = std::min(limit, magnitude * 10 + (c - '0'));
  if (c != EOF) std::ungetc(c, file);
  *value = static_cast<int>(negative ? -magnitude : magnitude);
}

bool has_max_val(char type) { return type == '2' || type == '3' || type == '5' || type == '6'; }

}  // namespace

int pnm_read_header(std::FILE *file, char *p_pnm_type, int *p_width, int *p_height,
                    int *p_max_val, char *comments, int length) {
  *p_pnm_type = 0;
  *p_width = *p_height = *p_max_val = 0;
  // The text is terminated from the start, so that a header refused before
  // its comments still leaves a readable (empty) text for the caller.
  if (length > 0) comments[0] = '\0';

  if (std::getc(file) != 'P') {
    zu_warning("Invalid format file: not a pnm file\n");
    return 0;
  }
  int c = std::getc(file);
  if (c != EOF) *p_pnm_type = static_cast<char>(c);
  if (c < '1' || c > '6') {
    zu_warning("Unknown pnm type");
    return 0;
  }

  do c = std::getc(file);
  while (c == '\n' || c == ' ' || c == '\t');

  // Comment lines right after the magic number, each without its '#' but with
  // its line feed, as much as the buffer holds.
  int stored = 0;
  while (c == '#') {
    do {
      c = std::getc(file);
      if (c == EOF) break;
      if (length > 0 && stored < length - 1) comments[stored++] = static_cast<char>(c);
    } while (c != '\n');
    c = std::getc(file);
  }
  if (is_digit(c)) std::ungetc(c, file);
  if (length > 0) comments[stored] = '\0';

  read_decimal(file, p_width);
  read_decimal(file, p_height);
  if (has_max_val(*p_pnm_type))
    read_decimal(file, p_max_val);
  else
    *p_max_val = 1;

  if (*p_max_val < 1 || *p_max_val > 65535) {
    zu_warning("Invalid maximum number in pnm header\n");
    return 0;
  }
  std::getc(file);  // the one whitespace byte before the pixels
  if ((*p_pnm_type == '5' || *p_pnm_type == '6') && *p_max_val > 255) {
    zu_warning("Invalid maximum number in pnm header\n");
    return 0;
  }
  return 1;
}

int pnm_write_header(std::FILE *file, char type, int width, int height, int max_val,
                     const char *comments) {
  // The C library's printer on purpose: '#' opens a matrix conversion in the
  // library's own formats.
  std::fprintf(file, "P%c\n#%s\n%d %d\n", type, comments, width, height);
  if (has_max_val(type)) std::fprintf(file, "%d\n", max_val);
  return 1;
}

}  // namespace zu

extern "C" {

char pnm_type(const char *filename) {
  const zu::Entry entered(__func__);
  std::FILE *file = zu::open_for_reading(filename);
  if (!file) {
    zu_printf("Unable to open file %s\n", filename);
    return 0;
  }
  char type;
  int width, height, max_val;
  zu::pnm_read_header(file, &type, &width, &height, &max_val, nullptr, 0);
  std::fclose(file);
  return type;
}

int pnm_info(const char *filename, char *p_pnm_type, int *p_width, int *p_height, int *p_max_val,
             char *comments, int length) {
  const zu::Entry entered(__func__);
  std::FILE *file = zu::open_for_reading(filename);
  if (!file) {
    zu_printf("Unable to open file %s\n", filename);
    return 0;
  }
  zu::pnm_read_header(file, p_pnm_type, p_width, p_height, p_max_val, comments, length);
  std::fclose(file);
  return 1;
}

}  // extern "C"
