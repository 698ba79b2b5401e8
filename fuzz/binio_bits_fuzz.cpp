// Packed bit files with arbitrary contents. The first byte sets the number of
// bits asked for (0 or less: the whole file); the rest is the file, which
// lives in memory and is reached through its /proc/self/fd path. Bits read
// must match the bytes, and writing them back must give the bytes again.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "error_guard.hpp"
#include "zu/binio.h"

namespace {

using fuzz::check;

int in_fd = -1, out_fd = -1;
std::string path_of(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  error_guard::install();
  in_fd = memfd_create("bits_in", 0);
  out_fd = memfd_create("bits_out", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0 || in_fd < 0 || out_fd < 0) return 0;
  const int nb_max = static_cast<std::int8_t>(data[0]) * 3;
  const std::uint8_t *bytes = data + 1;
  const std::size_t n = size - 1;
  check(ftruncate(in_fd, 0) == 0);
  check(pwrite(in_fd, bytes, n, 0) == ssize_t(n));
  const std::string in = path_of(in_fd), out = path_of(out_fd);

  bvec v = nullptr;
  bool returned = error_guard::run([&] { v = bvec_file_read_bits(in.c_str(), nb_max); });
  // It ends the process exactly when the file is shorter than the bits asked for.
  check(returned == (nb_max <= 0 || std::size_t(nb_max + 7) / 8 <= n));
  if (!returned) return 0;
  const idx_t bits = nb_max > 0 ? nb_max : idx_t(8 * n);
  check(bvec_length(v) == bits);
  for (idx_t i = 0; i < bits; i++) check(v[i] == ((bytes[i / 8] >> (7 - i % 8)) & 1));

  returned = error_guard::run([&] { bvec_file_write_bits(out.c_str(), v); });
  check(returned);
  std::vector<std::uint8_t> back((std::size_t(bits) + 7) / 8 + 1);
  ssize_t got = pread(out_fd, back.data(), back.size(), 0);
  check(got == ssize_t((std::size_t(bits) + 7) / 8));
  for (idx_t k = 0; k < got; k++) {
    unsigned mask = (k + 1) * 8 <= bits ? 0xFFu : (0xFFu << (8 - bits % 8)) & 0xFFu;
    check(back[k] == (bytes[k] & mask));
  }
  bvec_delete(v);
  return 0;
}
