// The separable two-dimensional transform: a 1D transform over the rows, then
// over the columns, through a transposed temporary so both passes hand the
// 1D transform contiguous vectors.
#include "zu/separable2D.h"

#include <cstdlib>

namespace {

zu_transform_t *inner(zu_transform2D_t *transform) {
  return reinterpret_cast<zu_separable2D_t *>(transform)->transform;
}

// One row pass into the transposed temporary, one pass over its rows (the
// columns of the row-transformed input) into the output.
template <bool Forward>
Mat run(zu_transform2D_t *transform, Mat input) {
  zu_transform_t *t = inner(transform);
  auto apply = [t](Vec v) { return Forward ? __zu_transform(t, v) : __zu_itransform(t, v); };
  const idx_t h = Vec_length(input), w = Vec_length(input[0]);
  const size_t elem = Vec_element_size(input[0]);
  // Any matrix or row transform that cannot be made (reported where it was
  // refused) makes the answer NULL.
  Mat tmp = __Mat_new(elem, w, h);
  if (!tmp) return nullptr;
  __zu_transform_set_size(t, w);
  for (idx_t i = 0; i < h; ++i) {
    Vec r = apply(input[i]);
    if (!r) {
      __Mat_delete(tmp);
      return nullptr;
    }
    Mat_set_col(tmp, i, r);
    Vec_delete(r);
  }
  Mat out = __Mat_new(elem, h, w);
  __zu_transform_set_size(t, h);
  for (idx_t j = 0; out && j < w; ++j) {
    Vec r = apply(tmp[j]);
    if (!r) {
      __Mat_delete(out);
      out = nullptr;
      break;
    }
    Mat_set_col(out, j, r);
    Vec_delete(r);
  }
  __Mat_delete(tmp);
  return out;
}

Mat __zu_separable2D_transform(zu_transform2D_t *transform, Mat input) { return run<true>(transform, input); }
Mat __zu_separable2D_itransform(zu_transform2D_t *transform, Mat input) { return run<false>(transform, input); }

void __separable2D_get_output_size(zu_transform2D_t *transform, idx_t *width, idx_t *height) {
  __zu_transform_get_output_size(inner(transform), width);
  __zu_transform_get_output_size(inner(transform), height);
}

void __separable2D_set_size(zu_transform2D_t *transform, idx_t width, idx_t height) {
  __zu_transform_set_size(inner(transform), width);
  __zu_transform_set_size(inner(transform), height);
}

void __separable2D_get_size(zu_transform2D_t *transform, idx_t *width, idx_t *height) {
  __zu_transform_get_size(inner(transform), width);
  __zu_transform_get_size(inner(transform), height);
}

}  // namespace

extern "C" zu_separable2D_t *zu_separable2D_t_instanciate(zu_separable2D_t *zu_this, int,
                                                          zu_transform_t *transform) {
  zu_transform2D_t_instanciate(&zu_this->super);
  zu_this->magic = zu_separable2D_t_magic;
  zu_this->super.super.type = zu_separable2D_t_magic;
  zu_this->super.transform = __zu_separable2D_transform;
  zu_this->super.itransform = __zu_separable2D_itransform;
  zu_this->super.get_output_size = __separable2D_get_output_size;
  zu_this->super.set_size = __separable2D_set_size;
  zu_this->super.get_size = __separable2D_get_size;
  zu_this->transform = transform;
  zu_this->super_destructor = zu_this->super.super.destructor;
  return zu_this;
}

extern "C" zu_separable2D_t *zu_separable2D_new(zu_transform_t *transform) {
  auto *s = static_cast<zu_separable2D_t *>(std::malloc(sizeof(zu_separable2D_t)));
  return s ? zu_separable2D_t_instanciate(s, 0, transform) : nullptr;
}

extern "C" void zu_separable2D_delete(zu_separable2D_t *s) {
  if (s) s->super.super.destructor(&s->super.super);
}
