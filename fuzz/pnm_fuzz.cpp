// Feeds arbitrary bytes to the PNM header reader and the grey-level image
// readers, as a memory stream. The first byte picks the size of the comment
// buffer, so that cutting comments at any length is exercised.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz_support.hpp"
#include "io/pnm.hpp"
#include "zu/mat_storage.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::silence_warnings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  int length = data[0] % 40;
  data++;
  size--;
  {
    fuzz::MemoryStream in(data, size);
    if (!in.file) return 0;
    std::vector<char> comments(std::size_t(length) + 1, '\x7f');
    char type;
    int width, height, max_val;
    zu::pnm_read_header(in.file, &type, &width, &height, &max_val, length ? comments.data() : nullptr,
                        length);
    if (comments[std::size_t(length)] != '\x7f') __builtin_trap();  // written past the buffer
    if (length && std::strlen(comments.data()) >= std::size_t(length)) __builtin_trap();
  }
  {
    fuzz::MemoryStream in(data, size);
    mat m = zu::pgm_read_mat(in.file);
    idx_t h = mat_height(m), w = mat_width(m);
    double sum = 0;
    for (idx_t y = 0; y < h; y++)
      for (idx_t x = 0; x < w; x++) {
        if (m[y][x] < -1 || m[y][x] > 255) __builtin_trap();
        sum += m[y][x];
      }
    mat_delete(m);
    (void)sum;
  }
  {
    fuzz::MemoryStream in(data, size);
    imat m = zu::pgm_read_imat(in.file);
    imat_delete(m);
  }
  return 0;
}
