// Pictures in and out of SDL 1.2 surfaces. Nothing here needs a display:
// surfaces in memory behave the same.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "hushmark/colour.hpp"

// Writes one pixel of colour SDL_MapRGB(Red, Green, Blue) (each channel's
// low 8 bits) at column x, row y of a surface of 1, 2, 3 or 4 bytes per pixel
// (3: the colour's bytes lowest first); other sizes write nothing. The
// caller locks the surface and keeps x and y inside it.
void DrawPixel(SDL_Surface *screen, int x, int y, int Red, int Green, int Blue);

namespace hushmark {

// Owner of a surface this program made or loaded (never the display's own,
// which SDL_Quit releases); gone before SDL_Quit on every path.
struct SurfaceRelease {
  void operator()(SDL_Surface *surface) const { SDL_FreeSurface(surface); }
};
using SurfaceOwner = std::unique_ptr<SDL_Surface, SurfaceRelease>;

// A picture file as hushmark reads it, loaded as IMG_Load would (the
// extension names the format where the bytes do not) from a file opened by
// us: a name that is no regular file is refused before SDL_image could
// block on it (open_regular_file), and a picture too large for the planes
// of a screen before they are made (picture_fits). Null with the reason in
// `problem`; `unread` is set when the file could not be opened or read at
// all.
SurfaceOwner load_picture_file(const std::string &path, std::string &problem, bool &unread);

// A copy of any loaded picture (palette, grey, 16 or 32 bits, alpha) as 24
// bits, bytes blue, green, red: the layout bgr24_to_planes reads. Colours
// are copied as they are; alpha and colour keys are dropped. NULL when SDL
// cannot convert it (SDL_GetError says why).
SDL_Surface *to_bgr24(SDL_Surface *picture);

// True for a 24-bit surface whose pixels are blue, green, red bytes.
bool is_bgr24(const SDL_Surface *surface);

// Writes a picture given as rows of blue, green, red bytes (`pitch` bytes
// apart, the surface's width and height) into a surface of any format
// through DrawPixel, between one lock and one unlock (when SDL requires
// locking): how a surface that is not is_bgr24 is drawn.
void put_bgr_bytes(SDL_Surface *surface, const std::uint8_t *bytes, int pitch);

// Reference forms: slow, plain paths that the tests and benchmarks hold the
// shipping ones to. No program draws through them.
namespace reference {

// Draws the planes into the surface, pixel by pixel through DrawPixel
// between one lock and one unlock (when SDL requires locking).
void draw_planes_per_pixel(SDL_Surface *surface, mat Y, mat Cr, mat Cb, Display display);

}  // namespace reference

}  // namespace hushmark
