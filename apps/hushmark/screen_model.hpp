// Everything one screen of the experiment computes, without the display:
// the colour planes of its picture, the 9/7 wavelet transforms of its
// luminance and of a fresh noise field, and the marked picture drawn again
// for every pair of observer coefficients.
#pragma once

#include <cstdint>
#include <string>

#include "hushmark/colour.hpp"
#include "hushmark/marking.hpp"
#include "zu/mat_storage.h"
#include "zu/wavelet2D.h"

namespace hushmark {

struct SubbandChoice {
  int nb_levels = 0;    // levels of the marking transform
  int level = 0;        // level of the marked subband
  int orientation = 0;  // 1 to 4; anything else marks nothing
  int curve = 0;        // gain curve of the playlist
};

class ScreenModel {
 public:
  // The planes of a width x height picture of 24-bit pixels (bytes blue,
  // green, red; rows `pitch` bytes apart).
  ScreenModel(const std::uint8_t *bgr, int pitch, int width, int height, const SubbandChoice &choice);
  ~ScreenModel();
  ScreenModel(const ScreenModel &) = delete;
  ScreenModel &operator=(const ScreenModel &) = delete;

  // The analysis of an image screen: for l = 1 to 4, getRange of the
  // l-level transform's top-left block (which writes its _sb dump), then
  // getRange of the marked subband in the marking transform, then the
  // marking transform as text into transform_dump_path(image). `image` is the
  // name the files are written under.
  void analyse(const std::string &image) const;

  // Seeds the generator from the clock (zu_randomize), draws the noise field
  // and transforms it; from then on redraw() marks the picture.
  void draw_noise();

  // The picture as first shown: the planes straight back to pixels.
  void draw_unmarked(std::uint8_t *bgr, int pitch) const;

  // The picture marked with the observer coefficients a (slope) and b
  // (floor): the subband gets the transformed noise scaled by
  // (f(x) * a + b), the luminance comes back through the 9/7 inverse
  // transform, and the pixels are clamped to 0..255. The inverse runs on one
  // object per screen prepared for the picture's size, so its work buffer is
  // not obtained afresh on every key press; it gives the bits of a fresh
  // object's inverse (zu_idwt2D).
  void redraw(double a, double b, std::uint8_t *bgr, int pitch);

  int width() const { return width_; }
  int height() const { return height_; }
  mat luminance() const { return Y_; }
  mat transform() const { return mt_; }
  mat transformed_noise() const { return m_wn_; }
  const SubbandChoice &choice() const { return choice_; }

 private:
  int width_, height_;
  SubbandChoice choice_;
  mat Y_, Cr_, Cb_;
  mat mt_;                         // transform of the luminance, nb_levels levels
  mat m_wn_ = nullptr;             // transform of the noise field
  mat marked_ = nullptr;           // mt with the marked subband
  SubbandMarker *marker_ = nullptr;
  zu_wavelet2D_t *inverse_ = nullptr;  // prepared for width x height
};

}  // namespace hushmark
