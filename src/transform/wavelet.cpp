// The one-dimensional lifting wavelet object, its one-shot forms and the
// subband cut and join.
//
// Where the data goes: level l lifts n(l) samples into n(l+1) low and the
// rest high values. The high values are written straight to their final
// place in the result; the low ones go to a work vector (current and next in
// turn) and feed the next level, except at the last level, which writes them
// to the front of the result as well. So each sample is read once and
// written once per level and the result needs no gathering pass. The
// inverse runs the other way: each level reads its low band from the level
// before (or the front of the input), its high band from the input, unscales
// both into `next` and writes the interleaved signal to the work vector
// `current` or, every other level and finally, to the result itself.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/storage.hpp"
#include "transform/levels.hpp"
#include "transform/lifting.hpp"
#include "zu/diagnostics.h"
#include "zu/wavelet.h"

namespace {

const double __zu_wavelet_lifting_53_steps[2] = {-0.5, 0.25};
const double __zu_wavelet_lifting_97_steps[4] = {-1.586134342, -0.052980118, 0.882911075, 0.443506852};
const zu_wavelet_lifting_t __zu_wavelet_lifting_53 = {2, 1.41421, __zu_wavelet_lifting_53_steps};
const zu_wavelet_lifting_t __zu_wavelet_lifting_97 = {4, 1.149604398, __zu_wavelet_lifting_97_steps};

using zu::lifting::ceil_shift;
using zu::lifting::effective_levels;
using zu::lifting::index;

void set_size(zu_wavelet_t *w, idx_t length) {
  if (w->length != 0) {
    vec_delete(w->current);
    vec_delete(w->next);
    w->current = w->next = nullptr;
  }
  if (length > 0) {
    // Either may be refused (reported by the allocator); the transforms then
    // answer NULL instead of working in a block they did not get.
    w->current = vec_new(length);
    w->next = w->current ? vec_new(length) : nullptr;
  }
  w->length = length > 0 ? length : 0;
}

bool has_work_vectors(const zu_wavelet_t *w) { return w->length == 0 || (w->current && w->next); }

// Forward transform of the first L samples of x into flat (L elements).
void forward(zu_wavelet_t *w, const double *x, index L, double *flat) {
  const int J = effective_levels(w->levels, {L});
  if (J == 0) {
    if (L > 0) std::memcpy(flat, x, std::size_t(L) * sizeof(double));
    return;
  }
  const zu::lifting::Scheme sc = zu::lifting::scheme(w->lifting);
  const zu::lifting::Kernel &k = zu::lifting::kernel();
  double *work[2] = {w->current, w->next};
  const double *src = x;
  for (int l = 0; l < J; ++l) {
    const index N = ceil_shift(L, l), A = ceil_shift(L, l + 1);
    double *a = l == J - 1 ? flat : work[l % 2];
    k.forward<zu::lifting::Norm::divide>(sc, src, N, 1, a, flat + A);
    src = a;
  }
}

// Inverse transform of flat (L elements) into out (L elements).
void inverse(zu_wavelet_t *w, const double *flat, index L, double *out) {
  const int J = effective_levels(w->levels, {L});
  if (J == 0) {
    if (L > 0) std::memcpy(out, flat, std::size_t(L) * sizeof(double));
    return;
  }
  const zu::lifting::Scheme sc = zu::lifting::scheme(w->lifting);
  const zu::lifting::Kernel &k = zu::lifting::kernel();
  const double *a_src = flat;
  for (int l = J - 1; l >= 0; --l) {
    const index N = ceil_shift(L, l), A = ceil_shift(L, l + 1);
    double *x = l % 2 == 0 ? out : w->current;
    k.inverse<zu::lifting::Norm::divide>(sc, a_src, flat + A, w->next, w->next + A, N, 1, x);
    a_src = x;
  }
}

void wavelet_destructor(zu_object_t *object) {
  zu_wavelet_t *w = reinterpret_cast<zu_wavelet_t *>(object);
  if (w->length != 0) {
    vec_delete(w->current);
    vec_delete(w->next);
  }
  w->super_destructor(object);
}

// An input the prepared work vectors cannot take: a zero vector of the
// input's length instead of reading or writing past either.
Vec refused(const char *operation, idx_t given, idx_t prepared) {
  zu_warning("%s: %d elements for a wavelet prepared for %d", operation, int(given), int(prepared));
  return vec_new_zeros(given);
}

Vec __wavelet_transform(zu_transform_t *transform, Vec __input) {
  zu_wavelet_t *w = reinterpret_cast<zu_wavelet_t *>(transform);
  const bool one_shot = w->length == 0;
  if (one_shot) set_size(w, zu::length(__input));
  const idx_t L = w->length;
  if (zu::length(__input) < L) return refused("__wavelet_transform", zu::length(__input), L);
  vec flat = has_work_vectors(w) ? vec_new(L) : nullptr;
  if (!flat) {
    if (one_shot) set_size(w, 0);
    return nullptr;
  }
  w->level = 0;
  forward(w, static_cast<const double *>(__input), L, flat);
  w->level = w->levels;
  if (one_shot) set_size(w, 0);
  return flat;
}

Vec __wavelet_itransform(zu_transform_t *transform, Vec __flat) {
  zu_wavelet_t *w = reinterpret_cast<zu_wavelet_t *>(transform);
  const bool one_shot = w->length == 0;
  if (one_shot) set_size(w, zu::length(__flat));
  const idx_t L = w->length;
  if (zu::length(__flat) != L) return refused("__wavelet_itransform", zu::length(__flat), L);
  vec out = has_work_vectors(w) ? vec_new(L) : nullptr;
  if (!out) {
    if (one_shot) set_size(w, 0);
    return nullptr;
  }
  w->level = w->levels;
  inverse(w, static_cast<const double *>(__flat), L, out);
  w->level = 0;
  if (one_shot) set_size(w, 0);
  return out;
}

// The caller-owned forms: `length` elements in, `length` out, for a wavelet
// prepared for that length or for none (then prepared for this call only).
int run_into(zu_wavelet_t *w, const double *input, idx_t length, double *output, bool fwd) {
  const char *name = fwd ? "zu_wavelet_transform_into" : "zu_wavelet_itransform_into";
  if (length < 0 || (w->length != 0 && length != w->length)) {
    zu_warning("%s: %d elements for a wavelet prepared for %d", name, int(length), int(w->length));
    return -1;
  }
  if (length == 0) return 0;
  const bool one_shot = w->length == 0;
  if (one_shot) set_size(w, length);
  if (!w->current || !w->next) {
    if (one_shot) set_size(w, 0);
    return -1;
  }
  if (fwd) {
    forward(w, input, length, output);
    w->level = w->levels;
  } else {
    inverse(w, input, length, output);
    w->level = 0;
  }
  if (one_shot) set_size(w, 0);
  return 0;
}

void __wavelet_get_output_size(zu_transform_t *, idx_t *) {}

void __wavelet_set_size(zu_transform_t *transform, idx_t length) {
  set_size(reinterpret_cast<zu_wavelet_t *>(transform), length);
}

void __wavelet_get_size(zu_transform_t *transform, idx_t *length) {
  *length = reinterpret_cast<zu_wavelet_t *>(transform)->length;
}

}  // namespace

extern "C" {

const zu_wavelet_lifting_t *const zu_wavelet_lifting_53 = &__zu_wavelet_lifting_53;
const zu_wavelet_lifting_t *const zu_wavelet_lifting_97 = &__zu_wavelet_lifting_97;

zu_wavelet_t *zu_wavelet_t_instanciate(zu_wavelet_t *zu_this, int, const zu_wavelet_lifting_t *lifting,
                                       int levels) {
  zu_transform_t_instanciate(&zu_this->super);
  zu_this->magic = zu_wavelet_t_magic;
  zu_this->super.super.type = zu_wavelet_t_magic;
  zu_this->super_destructor = zu_this->super.super.destructor;
  zu_this->super.super.destructor = wavelet_destructor;
  zu_this->super.transform = __wavelet_transform;
  zu_this->super.itransform = __wavelet_itransform;
  zu_this->super.get_output_size = __wavelet_get_output_size;
  zu_this->super.set_size = __wavelet_set_size;
  zu_this->super.get_size = __wavelet_get_size;
  zu_this->lifting = lifting;
  zu_this->length = 0;
  zu_this->level = 0;
  zu_this->levels = levels;
  zu_this->current = nullptr;
  zu_this->next = nullptr;
  return zu_this;
}

zu_wavelet_t *zu_wavelet_new(const zu_wavelet_lifting_t *lifting, int levels) {
  auto *w = static_cast<zu_wavelet_t *>(std::malloc(sizeof(zu_wavelet_t)));
  return w ? zu_wavelet_t_instanciate(w, 0, lifting, levels) : nullptr;
}

void zu_wavelet_delete(zu_wavelet_t *w) {
  if (w) w->super.super.destructor(&w->super.super);
}

int zu_wavelet_transform_into(zu_wavelet_t *w, const double *input, idx_t length, double *output) {
  return run_into(w, input, length, output, true);
}

int zu_wavelet_itransform_into(zu_wavelet_t *w, const double *input, idx_t length, double *output) {
  return run_into(w, input, length, output, false);
}

vec zu_dwt(vec v, const zu_wavelet_lifting_t *lifting, int levels) {
  return zu::lifting::transform_once<vec>(zu_wavelet_t_instanciate, lifting, levels, static_cast<Vec>(v), true);
}

vec zu_idwt(vec t, const zu_wavelet_lifting_t *lifting, int levels) {
  return zu::lifting::transform_once<vec>(zu_wavelet_t_instanciate, lifting, levels, static_cast<Vec>(t), false);
}

vec *zu_wavelet_split(vec wav, int nb_levels) {
  if (nb_levels < 0) nb_levels = 0;
  const idx_t N = vec_length(wav);
  vec *bands = static_cast<vec *>(std::calloc(std::size_t(nb_levels) + 1, sizeof(vec)));
  if (!bands) {
    zu_warning("out of memory: zu_wavelet_split cannot make %d sub-bands", nb_levels + 1);
    return nullptr;
  }
  idx_t m = N;
  if (nb_levels > 0) {
    m = (N + 1) / 2;
    bands[nb_levels] = vec_get_subvector(wav, m, N - 1);
    for (int i = nb_levels - 1; i >= 1; --i) {
      idx_t m2 = (m + 1) / 2;
      bands[i] = vec_get_subvector(wav, m2, m - 1);
      m = m2;
    }
  }
  bands[0] = vec_get_subvector(wav, 0, m - 1);
  // All the bands or none: a caller walks the array without looking.
  if (std::find(bands, bands + nb_levels + 1, nullptr) != bands + nb_levels + 1) {
    for (int i = 0; i <= nb_levels; ++i) vec_delete(bands[i]);
    std::free(bands);
    return nullptr;
  }
  return bands;
}

vec zu_wavelet_merge(vec *subbands, int nb_levels) {
  if (nb_levels < 0) nb_levels = 0;
  std::int64_t total = 0;
  for (int i = 0; i <= nb_levels; ++i) total += vec_length(subbands[i]);
  if (total > INT32_MAX) {
    zu_warning("zu_wavelet_merge: the %d sub-bands hold more elements than one vector", nb_levels + 1);
    return nullptr;
  }
  const idx_t N = idx_t(total);
  vec r = vec_new(N);
  if (!r) return r;
  if (nb_levels > 0) {
    idx_t m = (N + 1) / 2;
    vec_set_subvector(r, subbands[nb_levels], m);
    for (int i = nb_levels - 1; i >= 1; --i) {
      m = (m + 1) / 2;
      vec_set_subvector(r, subbands[i], m);
    }
  }
  vec_set_subvector(r, subbands[0], 0);
  return r;
}

}  // extern "C"
