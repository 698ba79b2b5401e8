#include "hushmark/screen_model.hpp"

#include <cstdlib>

#include "hushmark/dumps.hpp"
#include "hushmark/session_files.hpp"
#include "zu/random.h"

namespace hushmark {

namespace {
constexpr int kAnalysisLevels = 4;
}

ScreenModel::ScreenModel(const std::uint8_t *bgr, int pitch, int width, int height, const SubbandChoice &choice)
    : width_(width),
      height_(height),
      choice_(choice),
      Y_(mat_new(height, width)),
      Cr_(mat_new(height, width)),
      Cb_(mat_new(height, width)) {
  bgr24_to_planes(bgr, pitch, Y_, Cr_, Cb_);
  mt_ = zu_dwt2D(Y_, zu_wavelet_lifting_97, choice_.nb_levels);
}

ScreenModel::~ScreenModel() {
  delete marker_;
  if (inverse_) inverse_->super.super.destructor(&inverse_->super.super);
  for (mat m : {Y_, Cr_, Cb_, mt_, m_wn_, marked_})
    if (m) mat_delete(m);
}

void ScreenModel::analyse(const std::string &image) const {
  for (int l = 1; l <= kAnalysisLevels; ++l) {
    mat t = zu_dwt2D(Y_, zu_wavelet_lifting_97, l);
    getRange(t, l, 4, image);
    mat_delete(t);
  }
  getRange(mt_, choice_.level, choice_.orientation, image);
  write_tim_file(transform_dump_path(image), mt_, height_, width_);
}

void ScreenModel::draw_noise() {
  zu_randomize();
  mat m_z = mat_new(height_, width_);
  create_noise(m_z, width_, height_);
  if (m_wn_) mat_delete(m_wn_);
  m_wn_ = zu_dwt2D(m_z, zu_wavelet_lifting_97, choice_.nb_levels);
  mat_delete(m_z);
  delete marker_;
  marker_ = new SubbandMarker(m_wn_, mt_, choice_.level, choice_.orientation, choice_.curve);
  if (!marked_) marked_ = mat_new(height_, width_);
  marker_->fill(marked_);
  if (!inverse_) {
    inverse_ = zu_wavelet2D_t_instanciate(static_cast<zu_wavelet2D_t *>(std::malloc(sizeof(zu_wavelet2D_t))), 0,
                                          zu_wavelet_lifting_97, choice_.nb_levels);
    inverse_->super.set_size(&inverse_->super, width_, height_);
  }
}

void ScreenModel::draw_unmarked(std::uint8_t *bgr, int pitch) const {
  planes_to_bgr24(Y_, Cr_, Cb_, Display::first, bgr, pitch);
}

void ScreenModel::redraw(double a, double b, std::uint8_t *bgr, int pitch) {
  if (!marker_) draw_noise();
  // Outside the rectangle `marked_` keeps the copy of mt that fill() made:
  // the inverse transform reads it and leaves it unchanged.
  marker_->mark(marked_, a, b);
  mat rebuilt = reinterpret_cast<mat>(inverse_->super.itransform(&inverse_->super, reinterpret_cast<Mat>(marked_)));
  planes_to_bgr24(rebuilt, Cr_, Cb_, Display::marked, bgr, pitch);
  mat_delete(rebuilt);
}

}  // namespace hushmark
