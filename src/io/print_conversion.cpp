// Reading a conversion's text, and rebuilding it as a clean C conversion for
// the text fprintf still prints.
#include "print_conversion.hpp"

#include <cstring>

namespace zu::print {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads decimal digits at p (p < stop), saturating at kMaxField.
int read_number(const char *&p, const char *stop) {
  int v = 0;
  while (p < stop && is_digit(*p)) {
    // The cap is applied after every digit, so v is at most 4095 here and the step reaches at most
    // 40959, which fits an int. Surplus digits are still consumed.
    v = v * 10 + (*p - '0');
    if (v > kMaxField) v = kMaxField;
    ++p;
  }
  return v;
}

// Digits come out lowest first, so they are collected and copied back in reverse. The do-while
// makes 0 print as "0".
void put_number(char *&q, int v) {
  char digits[8];
  int n = 0;
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (n > 0) *q++ = digits[--n];
}

}  // namespace

const char *letter_set(char opening) {
  switch (opening) {
    case '%': return "sdxcfgpzP";
    case '$': return "idxbfgvzP";
    default: return "idxbfgmzP";
  }
}

const char *find_letter(const char *open) {
  const char *set = letter_set(*open);
  // The end test must come first, because strchr also matches the terminating NUL of the set.
  for (const char *q = open + 1; *q != '\0'; ++q)
    if (std::strchr(set, *q) != nullptr) return q;
  return nullptr;
}

Spec parse(const char *open, const char *letter) {
  Spec s{*open, *letter, false, false, false, false, false, -1, -1};
  const char *p = open + 1;
  // A '0' counts as a flag only before the width: "%-08.3lf" gives minus, zero, width 8 and
  // precision 3, and the l is dropped.
  for (; p < letter; ++p) {
    if (*p == '-') s.minus = true;
    else if (*p == '+') s.plus = true;
    else if (*p == ' ') s.space = true;
    else if (*p == '#') s.alt = true;
    else if (*p == '0') s.zero = true;
    else break;
  }
  if (p < letter && is_digit(*p)) s.width = read_number(p, letter);
  // A point without digits gives precision 0, not -1.
  if (p < letter && *p == '.') {
    ++p;
    s.precision = read_number(p, letter);
  }
  return s;
}

void c_spec(const Spec &s, char c, char (&buf)[kCSpecSize]) {
  char *q = buf;
  *q++ = '%';
  if (s.minus) *q++ = '-';
  if (s.width >= 0) put_number(q, s.width);
  if (s.precision >= 0 && c == 's') {
    *q++ = '.';
    put_number(q, s.precision);
  }
  *q++ = c;
  *q = '\0';
}

}  // namespace zu::print
