// Test helpers: files in a scratch folder, raw bytes in and out, and the
// text a call prints on the standard streams.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace scratch {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder per test, removed afterwards.
class Folder {
 public:
  Folder() {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char &c : name)
      if (c == '/') c = '_';
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("zu-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~Folder() { std::filesystem::remove_all(dir_); }
  std::string path(const std::string &file) const { return (dir_ / file).string(); }
  const std::filesystem::path &dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

inline void write_bytes(const std::string &path, const Bytes &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}
inline void write_text(const std::string &path, const std::string &text) {
  write_bytes(path, Bytes(text.begin(), text.end()));
}
inline Bytes read_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline Bytes join(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Bytes bytes_of(const std::string &s) { return Bytes(s.begin(), s.end()); }

// What `call` writes on standard output and standard error.
struct Printed {
  std::string out, err;
};
inline Printed capture(const std::function<void()> &call) {
  std::fflush(nullptr);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  call();
  std::fflush(nullptr);
  Printed p;
  p.err = ::testing::internal::GetCapturedStderr();
  p.out = ::testing::internal::GetCapturedStdout();
  return p;
}

// The text of one library warning line (zu_warning adds the line feed).
inline std::string warning_line(const std::string &message) { return "##  " + message + "\n"; }
// The same, reported during a call of the library function `function`.
inline std::string warning_line(const std::string &function, const std::string &message) {
  return warning_line(function + ": " + message);
}
inline int count_of(const std::string &text, const std::string &what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

}  // namespace scratch
