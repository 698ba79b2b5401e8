/*
 * Holds one picture's planes and transforms and paints it again, marked, for each pair of
 * coefficients. make() packs the pixels and transforms the luminance; draw_noise() adds the
 * transformed noise, the marker and the inverse transform; redraw() marks one rectangle and sends
 * the inverse's rows straight to pixels. The matrix marked_ carries state between calls:
 * draw_noise() fills it and redraw() relies on that. Calling draw_noise() first is needed only to
 * choose the seed or the moment, since redraw() draws noise when there is none.
 */
#include "hushmark/screen_model.hpp"

#include <cstdint>
#include <cstring>

#include "hushmark/dumps.hpp"
#include "hushmark/session_files.hpp"
#include "zu/diagnostics.h"
#include "zu/random.h"
#include "zu/simd.h"

namespace hushmark {

namespace {
constexpr int kAnalysisLevels = 4;
}

std::unique_ptr<ScreenModel> ScreenModel::make(const std::uint8_t *bgr, int pitch, int width, int height,
                                               const SubbandChoice &choice) {
  // Computed in 64 bits so that the size test sees the true product: 30000 x 30000 pixels need
  // 2700000000 bytes, more than an int32 holds.
  const std::int64_t row = 3 * std::int64_t(width), bytes = row * height;
  if (bytes > INT32_MAX) {
    zu_warning("hushmark: a %d x %d picture is more than one vector of bytes holds", width, height);
    return nullptr;
  }
  BvecOwner picture(bvec_new(idx_t(bytes)));
  MatOwner Y(mat_new(height, width)), Cr(mat_new(height, width)), Cb(mat_new(height, width));
  if (!picture || !Y || !Cr || !Cb) return nullptr;
  // Packs the rows without the source's padding. redraw() reads this copy, so it does not need the
  // caller's pixels again.
  for (int i = 0; i < height; ++i)
    if (row > 0) std::memcpy(picture.get() + i * row, bgr + std::ptrdiff_t(i) * pitch, std::size_t(row));
  bgr24_to_planes(bgr, pitch, Y.get(), Cr.get(), Cb.get());
  std::unique_ptr<ScreenModel> model(
      new ScreenModel(width, height, choice, std::move(picture), std::move(Y), std::move(Cr), std::move(Cb)));
  model->mt_.reset(zu_dwt2D(model->Y_.get(), zu_wavelet_lifting_97, choice.nb_levels));
  if (!model->mt_) return nullptr;
  return model;
}

ScreenModel::ScreenModel(int width, int height, const SubbandChoice &choice, BvecOwner picture, MatOwner Y,
                         MatOwner Cr, MatOwner Cb)
    : width_(width),
      height_(height),
      choice_(choice),
      picture_(std::move(picture)),
      Y_(std::move(Y)),
      Cr_(std::move(Cr)),
      Cb_(std::move(Cb)) {}

bool ScreenModel::analyse(const std::string &image) const {
  for (int l = 1; l <= kAnalysisLevels; ++l) {
    // Each depth is transformed afresh from the luminance and released before the next one starts.
    const MatOwner t(zu_dwt2D(Y_.get(), zu_wavelet_lifting_97, l));
    if (!t) return false;
    getRange(t.get(), l, 4, image);
  }
  getRange(mt_.get(), choice_.level, choice_.orientation, image);
  write_tim_file(transform_dump_path(image), mt_.get(), height_, width_);
  return true;
}

bool ScreenModel::draw_noise(std::uint32_t seed) {
  // Seeding comes right before the draws, so the field depends on the seed and size alone, not on
  // earlier use of the generator.
  mt19937_srand(seed);
  MatOwner m_wn;
  {
    // The inner scope releases the raw noise once it is transformed, before the marker and the
    // other buffers are allocated.
    const MatOwner m_z(mat_new(height_, width_));
    if (!m_z) return false;
    create_noise(m_z.get(), width_, height_);
    m_wn.reset(zu_dwt2D(m_z.get(), zu_wavelet_lifting_97, choice_.nb_levels));
  }
  if (!m_wn) return false;
  // The marker keeps the bare matrix pointer. Moving m_wn into the member below does not change
  // that address, so the marker stays valid.
  std::unique_ptr<SubbandMarker> marker =
      SubbandMarker::make(m_wn.get(), mt_.get(), choice_.level, choice_.orientation, choice_.curve);
  // The marked matrix and the prepared inverse are made once per screen.
  if (!marked_) marked_.reset(mat_new(height_, width_));
  if (!inverse_) {
    Wavelet2DOwner w(zu_wavelet2D_new(zu_wavelet_lifting_97, choice_.nb_levels));
    if (w) w->super.set_size(&w->super, width_, height_);
    // Without a buffer for a picture that has pixels the size was refused
    // (and said so).
    if (w && (w->buffer || width_ == 0 || height_ == 0)) inverse_ = std::move(w);
  }
  // The noise in use is replaced only once everything for the new one is
  // there.
  if (!marker || !marked_ || !inverse_) return false;
  marker->fill(marked_.get());
  // The old marker goes before the noise matrix it points to is released by the next line.
  marker_ = std::move(marker);
  m_wn_ = std::move(m_wn);
  noise_seed_ = seed;
  return true;
}

void ScreenModel::draw_unmarked(std::uint8_t *bgr, int pitch) const {
  planes_to_bgr24(Y_.get(), Cr_.get(), Cb_.get(), Display::first, bgr, pitch);
}

namespace {

// Where the inverse transform's luminance rows become pixels.
struct PixelRows {
  const std::uint8_t *picture;
  idx_t width;
  std::uint8_t *bgr;
  int pitch;
  int simd;
  static void convert(void *ctx, idx_t y, const double *luminance) {
    const auto *p = static_cast<const PixelRows *>(ctx);
    // The stored picture is packed at 3 * width bytes a row, whereas the destination steps by its
    // own pitch.
    marked_row_to_bgr24(luminance, p->picture + 3 * std::ptrdiff_t(p->width) * y, p->width,
                        p->bgr + std::ptrdiff_t(y) * p->pitch, p->simd);
  }
};

}  // namespace

bool ScreenModel::redraw(double a, double b, std::uint8_t *bgr, int pitch) {
  if (!marker_ && !draw_noise()) return false;
  // Outside the rectangle `marked_` keeps the copy of mt that fill() made:
  // the inverse transform reads it and leaves it unchanged.
  marker_->mark(marked_.get(), a, b);
  // A local is enough, as the rows are converted while the call below runs.
  PixelRows rows{picture_.get(), width_, bgr, pitch, zu_simd_level()};
  return zu_wavelet2D_itransform_rows(inverse_.get(), marked_.get(), PixelRows::convert, &rows) == 0;
}

}  // namespace hushmark
