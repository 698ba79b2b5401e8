// Regular expressions for the library's diagnostic lines, for death tests
// and captured stderr: one "## ZU Error" or "## ZU Warning" line, with any
// source position, carrying exactly `msg` (after the name of the library
// function the caller entered, when one is given).
#pragma once

#include <cstring>
#include <string>

namespace zu_test {

// `s` with every regular-expression metacharacter taken literally.
inline std::string escape_regex(const std::string &s) {
  std::string r;
  for (char c : s) {
    if (std::strchr("\\^$.|?*+()[]{}", c)) r += '\\';
    r += c;
  }
  return r;
}
inline std::string error_line(const std::string &msg) {
  return "## ZU Error : [^\n]*:[0-9]+ ##  " + escape_regex(msg) + "\n";
}
inline std::string warning_line(const std::string &msg) {
  return "## ZU Warning : [^\n]*:[0-9]+ ##  " + escape_regex(msg) + "\n";
}
// The same, reported during a call of the library function `function`,
// which the line names before the message.
inline std::string error_line(const std::string &function, const std::string &msg) {
  return error_line(function + ": " + msg);
}
inline std::string warning_line(const std::string &function, const std::string &msg) {
  return warning_line(function + ": " + msg);
}

// How many diagnostic lines in `err` carry exactly `msg`.
inline int count_warnings(const std::string &err, const std::string &msg) {
  const std::string needle = "##  " + msg + "\n";
  int n = 0;
  for (std::size_t at = err.find(needle); at != std::string::npos; at = err.find(needle, at + 1)) n++;
  return n;
}

}  // namespace zu_test
