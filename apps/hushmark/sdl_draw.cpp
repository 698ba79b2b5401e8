/*
 * Moves pictures between files, byte rows and SDL surfaces. load_picture_file opens, decodes and
 * size-checks a file, to_bgr24 brings the result to one byte layout, and byte rows or colour
 * planes go into a surface through DrawPixel. DrawPixel takes no lock itself, so both drawing
 * loops hold one around all their pixels and draw nothing when locking fails.
 */
#include "hushmark/sdl_draw.hpp"

#include <SDL/SDL_image.h>

#include <cstdio>
#include <cstring>

#include "hushmark/input_files.hpp"

void DrawPixel(SDL_Surface *screen, int x, int y, int Red, int Green, int Blue) {
  const Uint32 color = SDL_MapRGB(screen->format, Uint8(Red & 0xff), Uint8(Green & 0xff), Uint8(Blue & 0xff));
  auto *pixels = static_cast<Uint8 *>(screen->pixels);
  switch (screen->format->BytesPerPixel) {
    case 1:
      pixels[y * screen->pitch + x] = Uint8(color);
      break;
    case 2:
      // The pitch is in bytes but the pointer steps in 16-bit units, hence the halving: with a
      // pitch of 640, row 2 starts at element 640.
      reinterpret_cast<Uint16 *>(pixels)[y * screen->pitch / 2 + x] = Uint16(color);
      break;
    case 3: {
      Uint8 *p = pixels + y * screen->pitch + 3 * x;
      p[0] = Uint8(color);
      p[1] = Uint8(color >> 8);
      p[2] = Uint8(color >> 16);
      break;
    }
    case 4:
      reinterpret_cast<Uint32 *>(pixels)[y * screen->pitch / 4 + x] = color;
      break;
    default:
      break;
  }
}

namespace hushmark {

namespace {

// The 24-bit format whose pixels are the bytes blue, green, red.
SDL_PixelFormat bgr24_format() {
  SDL_PixelFormat f{};
  f.BitsPerPixel = 24;
  f.BytesPerPixel = 3;
  f.Rshift = 16, f.Gshift = 8, f.Bshift = 0;
  f.Rmask = 0xff0000, f.Gmask = 0x00ff00, f.Bmask = 0x0000ff;
  f.Aloss = 8;
  f.alpha = 255;
  return f;
}

}  // namespace

bool is_bgr24(const SDL_Surface *surface) {
  const SDL_PixelFormat *f = surface->format;
  // Masks describe a pixel as a number; its low byte, blue, comes first in memory only on a
  // little-endian machine, so the byte order is part of the test.
  return SDL_BYTEORDER == SDL_LIL_ENDIAN && f->BytesPerPixel == 3 && f->Rmask == 0xff0000 && f->Gmask == 0x00ff00 &&
         f->Bmask == 0x0000ff;
}

SurfaceOwner load_picture_file(const std::string &path, std::string &problem, bool &unread) {
  std::FILE *in = open_regular_file(path.c_str(), problem);
  // The 1 hands the FILE over to the SDL_RWops, which closes it from then on; if none is made, the
  // FILE is still ours and is closed below.
  SDL_RWops *source = in ? SDL_RWFromFP(in, 1) : nullptr;
  unread = !source;
  if (!source) {
    if (in) {
      problem = SDL_GetError();
      std::fclose(in);
    }
    return nullptr;
  }
  const char *dot = std::strrchr(path.c_str(), '.');
  // This 1 makes SDL_image free `source`, and with it the FILE, whether or not decoding succeeds,
  // so no path below closes anything.
  SurfaceOwner image(IMG_LoadTyped_RW(source, 1, dot ? const_cast<char *>(dot + 1) : nullptr));
  if (!image) {
    problem = SDL_GetError();
    return nullptr;
  }
  if (!picture_fits(path, image->w, image->h, problem)) return nullptr;
  return image;
}

SDL_Surface *to_bgr24(SDL_Surface *picture) {
  SDL_PixelFormat format = bgr24_format();
  return SDL_ConvertSurface(picture, &format, SDL_SWSURFACE);
}

void put_bgr_bytes(SDL_Surface *surface, const std::uint8_t *bytes, int pitch) {
  const bool lock = SDL_MUSTLOCK(surface);
  if (lock && SDL_LockSurface(surface) < 0) return;
  for (int i = 0; i < surface->h; ++i)
    for (int j = 0; j < surface->w; ++j) {
      const std::uint8_t *p = bytes + std::size_t(i) * pitch + 3 * j;
      DrawPixel(surface, j, i, p[2], p[1], p[0]);
    }
  if (lock) SDL_UnlockSurface(surface);
}

namespace reference {

void draw_planes_per_pixel(SDL_Surface *surface, mat Y, mat Cr, mat Cb, Display display) {
  const bool lock = SDL_MUSTLOCK(surface);
  if (lock && SDL_LockSurface(surface) < 0) return;
  const idx_t h = mat_height(Y), w = mat_width(Y);
  for (idx_t i = 0; i < h; ++i)
    for (idx_t j = 0; j < w; ++j) {
      const Rgb c = planes_pixel(Y[i][j], Cr[i][j], Cb[i][j], display);
      DrawPixel(surface, j, i, c.red, c.green, c.blue);
    }
  if (lock) SDL_UnlockSurface(surface);
}

}  // namespace reference

}  // namespace hushmark
