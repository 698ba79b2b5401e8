// BMP files read and written with SDL (no display needed), and what the
// program shows for a picture, computed here with the experiment's own colour
// conversion.
#pragma once

#include <SDL/SDL.h>

#include <array>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "hushmark/colour.hpp"
#include "hushmark/sdl_draw.hpp"
#include "hushmark_window/pixels.hpp"
#include "zu/zu.h"

namespace hushmark_window {

struct MatrixDelete {
  void operator()(vec *m) const { mat_delete(m); }
};
using Matrix = std::unique_ptr<vec, MatrixDelete>;  // owns a mat

// The pixels of a BMP file, whatever its depth, as 24-bit blue-green-red (the
// conversion the program itself applies to what it loads); empty when SDL
// cannot read the file.
inline Pixels load_bmp(const std::string &path) {
  SDL_Surface *file = SDL_LoadBMP(path.c_str());
  if (!file) return {};
  SDL_Surface *bgr = hushmark::to_bgr24(file);
  SDL_FreeSurface(file);
  if (!bgr) return {};
  Pixels p(bgr->w, bgr->h);
  SDL_LockSurface(bgr);
  for (int y = 0; y < p.height; ++y)
    std::memcpy(p.at(0, y), static_cast<const std::uint8_t *>(bgr->pixels) + y * bgr->pitch, p.pitch());
  SDL_UnlockSurface(bgr);
  SDL_FreeSurface(bgr);
  return p;
}

// Writes the pixels as a 24-bit BMP; false when SDL cannot.
inline bool save_bmp(const Pixels &p, const std::string &path) {
  SDL_Surface *s = SDL_CreateRGBSurfaceFrom(const_cast<std::uint8_t *>(p.bgr.data()), p.width, p.height, 24,
                                            p.pitch(), 0xff0000, 0x00ff00, 0x0000ff, 0);
  if (!s) return false;
  const bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

// The fields of a BMP file header that say what kind of picture it holds.
struct BmpHeader {
  bool magic = false;  // starts with "BM"
  int width = 0, height = 0, bits_per_pixel = 0;
};
inline BmpHeader read_bmp_header(const std::string &path) {
  unsigned char b[30] = {};
  std::ifstream in(path, std::ios::binary);
  BmpHeader h;
  if (!in.read(reinterpret_cast<char *>(b), sizeof b)) return h;
  auto le32 = [&](int at) { return std::int32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | unsigned(b[at + 3]) << 24); };
  h.magic = b[0] == 'B' && b[1] == 'M';
  h.width = le32(18);
  h.height = le32(22);
  h.bits_per_pixel = b[28] | b[29] << 8;
  return h;
}

// Luminance and colour differences of a picture (hushmark::bgr24_to_planes).
struct Planes {
  Matrix Y, Cr, Cb;
};
inline Planes planes_of(const Pixels &p) {
  Planes planes{Matrix(mat_new(p.height, p.width)), Matrix(mat_new(p.height, p.width)),
                Matrix(mat_new(p.height, p.width))};
  hushmark::bgr24_to_planes(p.bgr.data(), p.pitch(), planes.Y.get(), planes.Cr.get(), planes.Cb.get());
  return planes;
}

// The planes back to pixels the way the program draws them.
inline Pixels pixels_of(const Planes &planes, hushmark::Display display) {
  Pixels p(int(mat_width(planes.Y.get())), int(mat_height(planes.Y.get())));
  hushmark::planes_to_bgr24(planes.Y.get(), planes.Cr.get(), planes.Cb.get(), display, p.bgr.data(), p.pitch());
  return p;
}

// What a picture looks like when its screen opens, before any key.
inline Pixels first_display(const Pixels &picture) {
  return pixels_of(planes_of(picture), hushmark::Display::first);
}

// The blue, green and red values before truncation, in double, with the
// formulas of colour.hpp.
inline std::array<double, 3> unrounded_bgr(double y, double cr, double cb) {
  const double e = 1.164 * (y - 16);
  return {e + 2.018 * (cb - 128), e - 0.813 * (cr - 128) - 0.391 * (cb - 128), e + 1.596 * (cr - 128)};
}

}  // namespace hushmark_window
