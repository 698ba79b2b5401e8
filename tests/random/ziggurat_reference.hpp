// The ziggurat written out from its construction rule for any pair (r, v),
// on words from std::mt19937: a reference that shares no table or code with
// the library. With the library's pair it gives the library's variates for
// the same words; with another pair it is a sampler of a known fault.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace reference {

inline double density(double x) { return std::exp(-x * x / 2); }

struct Ziggurat {
  double r, v;
  std::uint32_t kn[256];
  double wn[256], fn[256], x[256];

  Ziggurat(double r_, double v_) : r(r_), v(v_) {
    const double m = 4294967296.0;
    double q = v / density(r);
    x[255] = r;
    for (int i = 254; i >= 1; i--) x[i] = std::sqrt(-2 * std::log(v / x[i + 1] + density(x[i + 1])));
    kn[0] = std::uint32_t(std::floor(r / q * m));
    kn[1] = 0;
    for (int i = 2; i < 256; i++) kn[i] = std::uint32_t(std::floor(x[i - 1] / x[i] * m));
    wn[0] = q / m;
    fn[0] = 1;
    for (int i = 1; i < 256; i++) {
      wn[i] = x[i] / m;
      fn[i] = density(x[i]);
    }
  }

  // One variate: the whole word is the magnitude, its low byte the block,
  // bit 11 the sign; then the tail and wedge tests on (0, 1) uniforms.
  double draw(std::mt19937 &words) const {
    auto open01 = [&] { return (double(words()) + 0.5) / 4294967296.0; };
    for (;;) {
      std::uint32_t u = words();
      unsigned i = u & 255u;
      double x = double(u) * wn[i], s = (u & 0x800u) ? 1.0 : -1.0;
      if (u < kn[i]) return s * x;
      if (i == 0) {
        double t, y;
        do {
          t = -std::log(open01()) * (1 / r);
          y = -std::log(open01());
        } while (t * t > 2 * y);
        return s * (t + r);
      }
      if (density(x) - fn[i] > (fn[i - 1] - fn[i]) * open01()) return s * x;
    }
  }
};

}  // namespace reference
