// The library function a caller entered, named in the diagnostics reported
// while it runs: "## ZU Error : <frame> ##  vec_new_string: Unable to read a
// vector of double in string [1, 2, 3". The frame's position is that of the
// diagnostics unit, the same for every report, so the name is what tells
// the reader which call failed.
//
// A public function marks its entry with `const zu::Entry entered(__func__);`
// (inside an extern "C" function __func__ is its C name). The outermost entry
// of a thread names the call: vec_new_string, which reads through
// zu_read_vec, reports as vec_new_string. The name is per thread, so reports
// of threads running side by side never borrow each other's.
#pragma once

namespace zu {

inline thread_local const char *entered_function = nullptr;

class Entry {
 public:
  explicit Entry(const char *function) noexcept : outermost_(entered_function == nullptr) {
    if (outermost_) entered_function = function;
  }
  ~Entry() {
    if (outermost_) entered_function = nullptr;
  }
  Entry(const Entry &) = delete;
  Entry &operator=(const Entry &) = delete;

 private:
  bool outermost_;
};

}  // namespace zu
