// The complex baseband channel: Rayleigh gains held over blocks of symbols
// and circular Gaussian noise, every draw from the caller's generator.
#include <cmath>
#include <cstddef>

#include "zu/diagnostics.h"
#include "zu/fading.h"
#include "zu/vec_storage.h"

extern "C" {

cvec zu_rayleigh_fading(zu_generator_t *g, idx_t n, idx_t block_length) {
  const char *me = "zu_rayleigh_fading";
  if (!g) {
    zu_warning("%s: no generator", me);
    return nullptr;
  }
  if (n < 0) {
    zu_warning("%s: %d gains is a negative count", me, int(n));
    return nullptr;
  }
  if (block_length < 1) {
    zu_warning("%s: blocks of %d symbols are not at least 1", me, int(block_length));
    return nullptr;
  }
  cvec h = cvec_new(n);
  if (!h || n == 0) return h;
  const idx_t blocks = (n - 1) / block_length + 1;
  // cplx is two doubles, real part first: the normals of block b land in
  // h[b] in their documented order. The blocks are then spread from the last
  // one down, so that no gain is overwritten before it has been copied.
  zu_generator_randn(g, &h[0].r, 2 * std::size_t(blocks));
  const double scale = 1.0 / std::sqrt(2.0);
  for (idx_t b = blocks - 1; b >= 0; b--) {
    const cplx gain = cplx_mul_real(h[b], scale);
    const idx_t end = b == blocks - 1 ? n : (b + 1) * block_length;
    for (idx_t i = b * block_length; i < end; i++) h[i] = gain;
  }
  return h;
}

cvec zu_channel_output(zu_generator_t *g, cvec symbols, cvec fading, double n0) {
  const char *me = "zu_channel_output";
  if (!g || !symbols) {
    zu_warning("%s: needs a generator and symbols", me);
    return nullptr;
  }
  const idx_t n = cvec_length(symbols);
  if (fading && cvec_length(fading) != n) {
    zu_warning("%s: %d gains for %d symbols", me, int(cvec_length(fading)), int(n));
    return nullptr;
  }
  if (!(n0 >= 0.0) || !std::isfinite(n0)) {
    zu_warning("%s: the noise variance %g is not zero or positive and finite", me, n0);
    return nullptr;
  }
  cvec y = cvec_new(n);
  if (!y || n == 0) return y;
  zu_generator_randn(g, &y[0].r, 2 * std::size_t(n));
  const double sigma = std::sqrt(n0 / 2.0);
  for (idx_t i = 0; i < n; i++) {
    const cplx faded = fading ? cplx_mul(fading[i], symbols[i]) : symbols[i];
    y[i] = cplx_add(faded, cplx_mul_real(y[i], sigma));
  }
  return y;
}

}  // extern "C"
