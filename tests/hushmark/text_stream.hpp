// A stream that reads a test's text, for the readers that take a FILE *
// (playlists, logs, session records).
#pragma once

#include <cstdio>
#include <string>

namespace hushmark_test {

// Reads `text`, which must outlive the stream; the caller closes it. Empty
// text reads /dev/null: fmemopen refuses a size of 0.
inline std::FILE *text_stream(const std::string &text) {
  if (text.empty()) return std::fopen("/dev/null", "r");
  return ::fmemopen(const_cast<char *>(text.data()), text.size(), "r");
}

}  // namespace hushmark_test
