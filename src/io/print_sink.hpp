// The printer's output buffer: text gathers here and reaches the stream in
// large fwrite calls instead of one stream call per character or value.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "print_number.hpp"

namespace zu::print {

class TextSink {
 public:
  explicit TextSink(std::FILE *out) : out_(out) {}
  ~TextSink() { flush(); }
  TextSink(const TextSink &) = delete;
  TextSink &operator=(const TextSink &) = delete;

  void put(char c) {
    *room(1) = c;
    ++used_;
  }

  void write(const char *text, std::size_t n) {
    if (n > kSize / 2) {
      flush();
      std::fwrite(text, 1, n, out_);
      return;
    }
    std::memcpy(room(n), text, n);
    used_ += n;
  }

  void write(const char *text) { write(text, std::strlen(text)); }

  // One number through a prepared RealFormat or IntegerFormat.
  template <class Format, class T> void number(const Format &format, T x) {
    used_ = std::size_t(format.put(room(kMaxNumberText), x) - buffer_);
  }

  // Hands what is gathered to the stream. Called before anything else
  // writes to the stream or to stderr (which may be the same stream), so
  // that the order of the text is kept.
  void flush() {
    if (used_ != 0) std::fwrite(buffer_, 1, used_, out_);
    used_ = 0;
  }

  // The stream itself, for text the sink does not format (%s, %c, %p).
  std::FILE *stream() {
    flush();
    return out_;
  }

 private:
  static constexpr std::size_t kSize = 16384;
  static_assert(kSize > 2 * kMaxNumberText);

  char *room(std::size_t n) {
    if (kSize - used_ < n) flush();
    return buffer_ + used_;
  }

  std::FILE *out_;
  std::size_t used_ = 0;
  char buffer_[kSize];
};

}  // namespace zu::print
