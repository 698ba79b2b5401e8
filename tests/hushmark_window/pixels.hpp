// Pictures as rows of 24-bit pixels in the program's own byte order (blue,
// green, red), whether they come from a BMP file, from the experiment's
// colour conversion or from a screenshot, so that any two compare byte for
// byte.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hushmark_window {

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bgr;  // rows of 3 * width bytes, the top row first

  Pixels() = default;
  Pixels(int w, int h) : width(w), height(h), bgr(std::size_t(3) * w * h) {}
  bool empty() const { return bgr.empty(); }
  int pitch() const { return 3 * width; }
  std::uint8_t *at(int x, int y) { return &bgr[(std::size_t(y) * width + x) * 3]; }
  const std::uint8_t *at(int x, int y) const { return &bgr[(std::size_t(y) * width + x) * 3]; }
};

// A w x h picture that differs from its neighbours everywhere: bytes x, y and
// x + y (each modulo 256) at (x, y).
inline Pixels pattern(int w, int h) {
  Pixels p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t *q = p.at(x, y);
      q[0] = std::uint8_t(x), q[1] = std::uint8_t(y), q[2] = std::uint8_t(x + y);
    }
  return p;
}

// The w x h block of `p` whose top-left pixel is (x, y); it must lie inside p.
inline Pixels crop(const Pixels &p, int x, int y, int w, int h) {
  Pixels block(w, h);
  for (int row = 0; row < h; ++row)
    std::copy(p.at(x, y + row), p.at(x, y + row) + 3 * w, block.at(0, row));
  return block;
}

// Equal sizes and bytes; otherwise how many pixels differ and the first one.
inline ::testing::AssertionResult same_pixels(const Pixels &seen, const Pixels &expected) {
  if (seen.width != expected.width || seen.height != expected.height)
    return ::testing::AssertionFailure() << "size " << seen.width << "x" << seen.height << ", expected "
                                         << expected.width << "x" << expected.height;
  long differing = 0;
  int first_x = -1, first_y = -1;
  for (int y = 0; y < seen.height; ++y)
    for (int x = 0; x < seen.width; ++x)
      if (!std::equal(seen.at(x, y), seen.at(x, y) + 3, expected.at(x, y)) && differing++ == 0)
        first_x = x, first_y = y;
  if (differing == 0) return ::testing::AssertionSuccess();
  const std::uint8_t *s = seen.at(first_x, first_y), *e = expected.at(first_x, first_y);
  return ::testing::AssertionFailure() << differing << " pixels differ, the first at (" << first_x << ", "
                                       << first_y << "): blue, green, red " << int(s[0]) << ", " << int(s[1])
                                       << ", " << int(s[2]) << " instead of " << int(e[0]) << ", " << int(e[1])
                                       << ", " << int(e[2]);
}

}  // namespace hushmark_window
