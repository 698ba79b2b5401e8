// One run of the hushmark-report program in a folder, its console kept.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "io/scratch_files.hpp"

namespace report_run {

struct Outcome {
  int status = -1;  // -1 when it did not exit normally
  std::string out, err;
};

inline std::string text_of(const std::string &path) {
  const scratch::Bytes b = scratch::read_bytes(path);
  return std::string(b.begin(), b.end());
}

inline std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t lf; (lf = text.find('\n', at)) != std::string::npos; at = lf + 1)
    lines.push_back(text.substr(at, lf - at));
  return lines;
}

// Runs the program with `folder` as its working directory; its console goes
// to files beside the folder, read back and removed.
inline Outcome report(const std::filesystem::path &folder, const std::vector<std::string> &args) {
  const std::string out = folder.string() + ".report-out", err = folder.string() + ".report-err";
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    std::vector<char *> argv = {const_cast<char *>("hushmark-report")};
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(HUSHMARK_REPORT_PROGRAM, argv.data());
    ::_exit(127);
  }
  Outcome r;
  int raw = 0;
  if (pid > 0 && ::waitpid(pid, &raw, 0) == pid && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  r.out = text_of(out);
  r.err = text_of(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return r;
}

}  // namespace report_run
