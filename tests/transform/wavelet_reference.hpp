// Straightforward wavelet transforms for the tests, written step by step in
// the plain order of the definition: one level lifts the interleaved signal in
// place (every predict, then every update, pair after pair), then splits and
// scales it. Nothing is pipelined, banded or vectorised here, so the library's
// optimised kernels can be compared against it bit for bit.
#ifndef ZU_TESTS_WAVELET_REFERENCE_HPP
#define ZU_TESTS_WAVELET_REFERENCE_HPP

#include <cstddef>
#include <vector>

namespace ref {

using Line = std::vector<double>;
using Image = std::vector<Line>;  // image[y][x]

struct Scheme {
  std::vector<double> step;
  double scale;
};

inline Scheme s53() { return {{-0.5, 0.25}, 1.41421}; }
inline Scheme s97() {
  return {{-1.586134342, -0.052980118, 0.882911075, 0.443506852}, 1.149604398};
}

inline std::size_t ceil_shift(std::size_t n, int k) { return (n + (std::size_t(1) << k) - 1) >> k; }

// Lifts v (N samples) in place with every pair; a single sample is left alone.
inline void lift(Line &v, const Scheme &sc) {
  const std::size_t N = v.size();
  if (N < 2) return;
  const std::size_t last = N - 1;
  for (std::size_t p = 0; p < sc.step.size() / 2; ++p) {
    double s = sc.step[2 * p];
    for (std::size_t j = 1; j < last; j += 2) v[j] += s * (v[j - 1] + v[j + 1]);
    if (N % 2 == 0) v[last] += 2 * s * v[last - 1];
    s = sc.step[2 * p + 1];
    v[0] += 2 * s * v[1];
    for (std::size_t j = 2; j < last; j += 2) v[j] += s * (v[j - 1] + v[j + 1]);
    if (N % 2 == 1 && N >= 3) v[last] += 2 * s * v[last - 1];
  }
}

// Undoes lift() on v, pairs from the last to the first.
inline void unlift(Line &v, const Scheme &sc) {
  const std::size_t N = v.size();
  if (N < 2) return;
  const std::size_t last = N - 1;
  for (std::size_t q = sc.step.size() / 2; q-- > 0;) {
    double s = sc.step[2 * q + 1];
    v[0] -= 2 * s * v[1];
    for (std::size_t j = 2; j < last; j += 2) v[j] -= s * (v[j - 1] + v[j + 1]);
    if (N % 2 == 1 && N > 2) v[last] -= 2 * s * v[last - 1];
    s = sc.step[2 * q];
    for (std::size_t j = 1; j < last; j += 2) v[j] -= s * (v[j - 1] + v[j + 1]);
    if (N % 2 == 0) v[last] -= 2 * s * v[last - 1];
  }
}

// One-dimensional transform: levels of lift + split (low * scale, high /
// scale), the low half decomposed again; approximation first, finest details
// last. A level of a single sample leaves it unchanged.
inline Line dwt(Line x, const Scheme &sc, int levels) {
  const std::size_t L = x.size();
  for (int l = 0; l < levels; ++l) {
    std::size_t N = ceil_shift(L, l), h = (N + 1) / 2;
    if (N < 2) continue;
    Line v(x.begin(), x.begin() + std::ptrdiff_t(N));
    lift(v, sc);
    for (std::size_t j = 0; j < N; ++j) {
      if (j % 2 == 0)
        x[j / 2] = v[j] * sc.scale;
      else
        x[h + j / 2] = v[j] / sc.scale;
    }
  }
  return x;
}

inline Line idwt(Line t, const Scheme &sc, int levels) {
  const std::size_t L = t.size();
  for (int l = levels - 1; l >= 0; --l) {
    std::size_t N = ceil_shift(L, l), h = (N + 1) / 2;
    if (N < 2) continue;
    Line v(N);
    for (std::size_t j = 0; j < N; ++j) v[j] = j % 2 == 0 ? t[j / 2] / sc.scale : t[h + j / 2] * sc.scale;
    unlift(v, sc);
    for (std::size_t j = 0; j < N; ++j) t[j] = v[j];
  }
  return t;
}

// Two-dimensional transform: at each level every row of the current block is
// lifted and split into low (* scale) and high (* 1/scale) halves, then every
// column of both halves likewise; the quadrants are laid out as low-low top
// left, high-low top right, low-high bottom left, high-high bottom right.
inline void level2D(Image &m, std::size_t w, std::size_t h, const Scheme &sc, bool inverse) {
  const double r = 1 / sc.scale;
  auto fwd_line = [&](Line v) {
    const std::size_t n = v.size(), c = (n + 1) / 2;
    if (n < 2) return v;
    lift(v, sc);
    Line o(n);
    for (std::size_t j = 0; j < n; ++j) {
      if (j % 2 == 0)
        o[j / 2] = v[j] * sc.scale;
      else
        o[c + j / 2] = v[j] * r;
    }
    return o;
  };
  auto inv_line = [&](const Line &o) {
    const std::size_t n = o.size(), c = (n + 1) / 2;
    if (n < 2) return o;
    Line v(n);
    for (std::size_t j = 0; j < n; ++j) v[j] = j % 2 == 0 ? o[j / 2] * r : o[c + j / 2] * sc.scale;
    unlift(v, sc);
    return v;
  };
  auto rows = [&](auto &&f) {
    for (std::size_t y = 0; y < h; ++y) {
      Line v(m[y].begin(), m[y].begin() + std::ptrdiff_t(w));
      v = f(v);
      for (std::size_t x = 0; x < w; ++x) m[y][x] = v[x];
    }
  };
  auto cols = [&](auto &&f) {
    for (std::size_t x = 0; x < w; ++x) {
      Line v(h);
      for (std::size_t y = 0; y < h; ++y) v[y] = m[y][x];
      v = f(v);
      for (std::size_t y = 0; y < h; ++y) m[y][x] = v[y];
    }
  };
  if (!inverse) {
    rows(fwd_line);
    cols(fwd_line);
  } else {
    cols(inv_line);
    rows(inv_line);
  }
}

inline Image dwt2D(Image m, const Scheme &sc, int levels) {
  const std::size_t H = m.size(), W = H ? m[0].size() : 0;
  for (int l = 0; l < levels; ++l) level2D(m, ceil_shift(W, l), ceil_shift(H, l), sc, false);
  return m;
}

inline Image idwt2D(Image m, const Scheme &sc, int levels) {
  const std::size_t H = m.size(), W = H ? m[0].size() : 0;
  for (int l = levels - 1; l >= 0; --l) level2D(m, ceil_shift(W, l), ceil_shift(H, l), sc, true);
  return m;
}

}  // namespace ref

#endif
