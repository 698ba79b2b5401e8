// Everything one screen of the experiment computes, without the display:
// the colour planes of its picture, the 9/7 wavelet transforms of its
// luminance and of a fresh noise field, and the marked picture drawn again
// for every pair of observer coefficients.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hushmark/colour.hpp"
#include "hushmark/marking.hpp"
#include "hushmark/owners.hpp"
#include "hushmark/presentation.hpp"
#include "zu/mat_storage.h"
#include "zu/wavelet2D.h"

namespace hushmark {

struct SubbandChoice {
  int nb_levels = 0;    // levels of the marking transform
  int level = 0;        // level of the marked subband
  int orientation = 0;  // 1 to 4; anything else marks nothing
  int curve = 0;        // gain curve of the playlist
};

// Every matrix and object a screen holds is owned by it and made once: a
// key press allocates nothing. Every allocation is checked; when memory runs
// out (the library says so on stderr) the operation that needed it answers
// null or false and the model stays as it was.
class ScreenModel {
 public:
  // The planes of a width x height picture of 24-bit pixels (bytes blue,
  // green, red; rows `pitch` bytes apart) and the marking transform of its
  // luminance. Null when memory runs out.
  static std::unique_ptr<ScreenModel> make(const std::uint8_t *bgr, int pitch, int width, int height,
                                           const SubbandChoice &choice);
  ScreenModel(const ScreenModel &) = delete;
  ScreenModel &operator=(const ScreenModel &) = delete;

  // The analysis of an image screen: for l = 1 to 4, getRange of the
  // l-level transform's top-left block (which writes its _sb dump), then
  // getRange of the marked subband in the marking transform, then the
  // marking transform as text into transform_dump_path(image). `image` is the
  // name the files are written under. False, after what could be done, when
  // memory for a transform runs out.
  bool analyse(const std::string &image) const;

  // Seeds the generator with `seed` (mt19937_srand), draws the noise field
  // and transforms it, and makes what redraw() works in; from then on
  // redraw() marks the picture. The same seed gives the same noise, so a
  // session's record, which keeps the seed, lets the marking be made again.
  // Without a seed one is drawn from the system (fresh_seed()): every screen
  // its own noise, where the clock's milliseconds gave one of 1000. False
  // when memory runs out.
  bool draw_noise(std::uint32_t seed);
  bool draw_noise() { return draw_noise(fresh_seed()); }
  // The seed of the noise in use.
  std::uint32_t noise_seed() const { return noise_seed_; }

  // The picture as first shown: the planes straight back to pixels.
  void draw_unmarked(std::uint8_t *bgr, int pitch) const;

  // The picture marked with the observer coefficients a (slope) and b
  // (floor): the subband gets the transformed noise scaled by
  // (f(x) * a + b), the luminance comes back through the 9/7 inverse
  // transform, and the pixels are clamped to 0..255. The inverse runs on one
  // object per screen prepared for the picture's size and hands each row of
  // luminance over as soon as it is final, so the row becomes pixels while
  // it is still in the cache and no luminance matrix is made; the colour
  // differences are computed again from the picture's bytes, a sixth of the
  // planes' size. The pixels are those of a fresh object's inverse
  // (zu_idwt2D) drawn pixel by pixel from the planes.
  // Draws the noise first when draw_noise() has not run; false, with the
  // pixels untouched, when memory for that runs out.
  bool redraw(double a, double b, std::uint8_t *bgr, int pitch);

  int width() const { return width_; }
  int height() const { return height_; }
  mat luminance() const { return Y_.get(); }
  mat transform() const { return mt_.get(); }
  mat transformed_noise() const { return m_wn_.get(); }
  const SubbandChoice &choice() const { return choice_; }

 private:
  ScreenModel(int width, int height, const SubbandChoice &choice, BvecOwner picture, MatOwner Y, MatOwner Cr,
              MatOwner Cb);

  int width_, height_;
  SubbandChoice choice_;
  BvecOwner picture_;  // the pixels, rows of 3 width bytes one after the other
  MatOwner Y_, Cr_, Cb_;
  MatOwner mt_;                   // transform of the luminance, nb_levels levels
  MatOwner m_wn_;                 // transform of the noise field
  MatOwner marked_;               // mt with the marked subband
  std::unique_ptr<SubbandMarker> marker_;
  Wavelet2DOwner inverse_;        // prepared for width x height
  std::uint32_t noise_seed_ = 0;
};


}  // namespace hushmark
