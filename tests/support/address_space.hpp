// Helpers of the tests that cap the address space (in a death test's child)
// to see how an allocation the system refuses is answered.
#pragma once

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace zu_test {

// Caps this process's address space at `bytes`; exits with status 3 when
// the cap cannot be set.
inline void cap_address_space(rlim_t bytes) {
  const struct rlimit limit = {bytes, bytes};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
}

// The address space this process already has, in bytes.
inline rlim_t address_space_in_use() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return rlim_t(std::stoull(line.substr(7))) * 1024;
  return 0;
}

}  // namespace zu_test
