/*
 * Reads picture files into planes of luminance and colour difference, or into plain red, green,
 * blue bytes, and turns planes back into such bytes. Both readers go through load_bgr24, so the
 * two forms of a picture come from the same decoding and can be compared. Planes owns its matrices
 * and can only be moved, so a load that runs out of memory frees what it had made and leaves the
 * caller's planes as they were.
 */
#include "hushmark-report/picture.hpp"

#include <SDL/SDL.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "hushmark/colour.hpp"
#include "hushmark/marked_pictures.hpp"
#include "hushmark/session_files.hpp"
#include "hushmark/sdl_draw.hpp"

namespace hushmark_report {

Planes::Planes(Planes &&other) noexcept
    : Y(std::exchange(other.Y, nullptr)), Cr(std::exchange(other.Cr, nullptr)), Cb(std::exchange(other.Cb, nullptr)) {}

// Swapping leaves the old matrices with `other`, whose destructor frees them.
Planes &Planes::operator=(Planes &&other) noexcept {
  std::swap(Y, other.Y);
  std::swap(Cr, other.Cr);
  std::swap(Cb, other.Cb);
  return *this;
}

Planes::~Planes() {
  for (mat m : {Y, Cr, Cb})
    if (m) mat_delete(m);
}

int Planes::width() const { return Y ? int(mat_width(Y)) : 0; }
int Planes::height() const { return Y ? int(mat_height(Y)) : 0; }

namespace {

// The picture at `path` as hushmark reads it, converted to 24-bit blue,
// green, red; null with the reason when it cannot be read.
SDL_Surface *load_bgr24(const std::string &path, std::string &problem) {
  bool unread = false;
  const hushmark::SurfaceOwner image = hushmark::load_picture_file(path, problem, unread);
  if (!image) return nullptr;
  // The converted surface is returned as a bare pointer: the caller must free it.
  SDL_Surface *bgr = hushmark::to_bgr24(image.get());
  if (!bgr) problem = SDL_GetError();
  return bgr;
}

}  // namespace

bool load_planes(const std::string &path, Planes &planes, std::string &problem) {
  SDL_Surface *bgr = load_bgr24(path, problem);
  if (!bgr) return false;
  Planes p;
  p.Y = mat_new(bgr->h, bgr->w);
  p.Cr = mat_new(bgr->h, bgr->w);
  p.Cb = mat_new(bgr->h, bgr->w);
  if (!p.Y || !p.Cr || !p.Cb) {
    SDL_FreeSurface(bgr);
    problem = "out of memory";
    return false;
  }
  SDL_LockSurface(bgr);
  hushmark::bgr24_to_planes(static_cast<const std::uint8_t *>(bgr->pixels), bgr->pitch, p.Y, p.Cr, p.Cb);
  SDL_UnlockSurface(bgr);
  SDL_FreeSurface(bgr);
  planes = std::move(p);
  return true;
}

std::string saved_picture_path(const Session &session, const Entry &entry) {
  const std::string name = hushmark::session_pictures_folder(session.path) + "/" +
                           hushmark::marked_picture_name(entry.level, entry.orientation,
                                                         hushmark::base_name(entry.picture));
  // An empty folder must not be joined, as the leading "/" would make the path start at the root.
  return session.folder.empty() ? name : session.folder + "/" + name;
}

bool load_rgb_bytes(const std::string &path, int width, int height, std::string &rgb) {
  std::string problem;
  SDL_Surface *bgr = load_bgr24(path, problem);
  if (!bgr) return false;
  // Compared before `rgb` is touched, so a picture of another size leaves it unchanged.
  const bool fits = bgr->w == width && bgr->h == height;
  if (fits) {
    rgb.assign(std::size_t(3) * width * height, '\0');
    SDL_LockSurface(bgr);
    for (int y = 0; y < height; ++y) {
      // Rows are `pitch` bytes apart, which can exceed 3 * width because of padding.
      const auto *row = static_cast<const std::uint8_t *>(bgr->pixels) + std::ptrdiff_t(y) * bgr->pitch;
      char *out = &rgb[std::size_t(3) * width * y];
      for (int x = 0; x < width; ++x) {
        out[3 * x] = char(row[3 * x + 2]);
        out[3 * x + 1] = char(row[3 * x + 1]);
        out[3 * x + 2] = char(row[3 * x]);
      }
    }
    SDL_UnlockSurface(bgr);
  }
  SDL_FreeSurface(bgr);
  return fits;
}

// `luminance` must have the size of `planes`: the conversion loops over its rows and columns,
// while the buffer is sized from planes.Y.
std::string rgb_bytes(const Planes &planes, mat luminance) {
  const int w = planes.width(), h = planes.height();
  std::vector<std::uint8_t> bgr(std::size_t(3) * w * h);
  hushmark::planes_to_bgr24(luminance ? luminance : planes.Y, planes.Cr, planes.Cb,
                            luminance ? hushmark::Display::marked : hushmark::Display::first, bgr.data(), 3 * w);
  std::string rgb(bgr.size(), '\0');
  // Reverses each triple: bytes 10, 20, 30 (blue, green, red) become 30, 20, 10.
  for (std::size_t k = 0; k < bgr.size(); k += 3) {
    rgb[k] = char(bgr[k + 2]);
    rgb[k + 1] = char(bgr[k + 1]);
    rgb[k + 2] = char(bgr[k]);
  }
  return rgb;
}

}  // namespace hushmark_report
