// Test helper: runs an outside tool through the shell and returns what it
// prints on standard output. File names given to it are quoted.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tool {

inline std::string quote(const std::string &s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Result {
  int status = -1;
  std::string out;
};

// The command's standard output; its standard error goes to ours.
inline Result run(const std::string &command) {
  Result r;
  std::FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, got);
  r.status = pclose(pipe);
  return r;
}

// Fails the test when the tool is not installed (scripts/install-deps
// installs every tool these tests use).
inline bool available(const std::string &name) {
  bool found = run("command -v " + name + " >/dev/null 2>&1").status == 0;
  if (!found) ADD_FAILURE() << name << " is not installed (run scripts/install-deps)";
  return found;
}

}  // namespace tool
