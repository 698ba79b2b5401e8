// The two-dimensional lifting wavelet object, its one-shot forms and the
// subband cut and join.
//
// A level is one pass over its block: rows are lifted along the row (a row
// fits in the first-level cache) straight into two rings of rows, the even
// and the odd ones, where the columns of the whole width are lifted down
// the rows a few rows behind (src/transform/lifting_kernels.hpp); each row
// leaves the rings as soon as it is final, for its places in the result
// and in the work buffer (see zu/wavelet2D.h). So every value is read from
// memory once and written once per level.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/storage.hpp"
#include "core/work_block.hpp"
#include "transform/levels.hpp"
#include "transform/lifting.hpp"
#include "zu/diagnostics.h"
#include "zu/wavelet2D.h"

namespace {

using zu::lifting::ceil_shift;
using zu::lifting::effective_levels;
using zu::lifting::index;
constexpr auto R = zu::lifting::Norm::reciprocal;

struct Geometry {
  int J;        // levels actually computed
  index W, H;   // image size
  index PS;     // page size Wp * Hp
};

Geometry geometry(const zu_wavelet2D_t *w) {
  Geometry g;
  g.W = w->width;
  g.H = w->height;
  g.J = effective_levels(w->levels, {g.W, g.H});
  index Wp = ceil_shift(g.W, g.J) << g.J, Hp = ceil_shift(g.H, g.J) << g.J;
  g.PS = Wp * Hp;
  return g;
}

// Lines a level lifts along the row at a time: enough for every vector
// width to lift them together (Kernel::forward_lines); the finest level of
// the inverse rebuilds as many rows of the image in its scratch rows.
constexpr index kLineBatch = 16;

// The most elements one vector holds, as a 64-bit count.
constexpr index kVectorMax = zu::kLengthMax;

// The rings of the widest level, each ring_rows rows of the level's width,
// for the even and the odd rows.
index ring_doubles(const zu::lifting::Scheme &sc, const Geometry &g) {
  index most = 0;
  for (int l = 0; l < g.J; ++l) {
    const index wl = ceil_shift(g.W, l);
    most = std::max(most, 2 * zu::lifting::ring_rows(sc, wl) * wl);
  }
  return most;
}

// The working rows of a pass (run_rows): the rings and the scratch rows of
// the finest level, none without a level. They grow with the width alone,
// about 40 rows of it with the 9/7 scheme, so a wide picture needs more of
// them than one vector holds long before its buffer does. When the rings
// of the finest level alone pass one vector, the answer is kVectorMax + 1
// without counting further, so that no product here can overflow, however
// many pairs the scheme has.
index working_doubles(const zu::lifting::Scheme &sc, const Geometry &g) {
  if (g.J == 0) return 0;
  if (zu::lifting::ring_rows(sc, g.W) > kVectorMax / g.W) return kVectorMax + 1;
  return ring_doubles(sc, g) + kLineBatch * g.W;
}

void set_size(zu_wavelet2D_t *w, idx_t width, idx_t height) {
  if (w->width != 0 && w->height != 0) {
    vec_delete(w->buffer);
    w->buffer = nullptr;
  }
  w->width = width;
  w->height = height;
  if (width > 0 && height > 0) {
    // Two pages of the padded picture: their size is a product of two
    // counts and may pass what one vector holds, and so may the working
    // rows of a wide one. A size refused here (with a warning) leaves no
    // buffer, which makes the transforms answer NULL.
    const Geometry g = geometry(w);
    if (g.PS > kVectorMax / 2)
      zu_warning("zu_wavelet2D_t: a %d x %d picture needs a buffer larger than one vector", int(width), int(height));
    else if (working_doubles(zu::lifting::scheme(w->lifting), g) > kVectorMax)
      zu_warning("zu_wavelet2D_t: a %d x %d picture needs working rows larger than one vector", int(width),
                 int(height));
    else
      w->buffer = vec_new(idx_t(2 * g.PS));
  }
}

// Results larger than this go to memory with streaming stores: they cannot
// stay in the caches anyway, and a streaming store does not first read the
// line it fills, which would cost as much memory traffic as the write.
constexpr std::size_t kStreamBytes = std::size_t(8) << 20;

bool streams(idx_t W, idx_t H) { return std::size_t(W) * std::size_t(H) * sizeof(double) > kStreamBytes; }

// n doubles from src to dst, which do not overlap; with `stream`, bypassing
// the caches (SSE2, every x86-64; plain stores elsewhere) where dst is
// 16-byte aligned. The values are moved, never computed, so the bits are
// the same either way. The caller ends a run of streamed rows with
// end_streaming().
inline void copy_row(double *dst, const double *src, std::size_t n, bool stream) {
#if defined(__SSE2__)
  if (stream && reinterpret_cast<std::uintptr_t>(dst) % 16 == 0) {
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) _mm_stream_pd(dst + i, _mm_loadu_pd(src + i));
    if (i < n) dst[i] = src[i];
    return;
  }
#else
  (void)stream;
#endif
  std::memcpy(dst, src, n * sizeof(double));
}

// Orders the streamed rows before whatever the caller stores next.
inline void end_streaming() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

// Asks for the n doubles at p to be brought into the second-level cache.
inline void ahead(const double *p, index n) {
#if defined(__SSE2__)
  for (index i = 0; i < n; i += 8) _mm_prefetch(reinterpret_cast<const char *>(p + i), _MM_HINT_T1);
#else
  for (index i = 0; i < n; i += 8) __builtin_prefetch(p + i, 0, 2);
#endif
}

// A block of the matrix and its band in the buffer: band row k (row stride
// `cols`) is matrix row r0 + k from column c0, for k < rows. The default block
// is empty.
struct BandBlock {
  double *band = nullptr;
  index r0 = 0, c0 = 0, rows = 0, cols = 0;

  // Copies band rows [k0, k1) to the matrix (Out) or from it.
  // Rows to a large result are streamed (see copy_row).
  template <bool Out>
  void copy(mat m, index k0, index k1, bool stream = false) const {
    if (cols <= 0) return;
    for (index k = k0; k < std::min(k1, rows); ++k) {
      double *b = band + k * cols, *e = m[r0 + k] + c0;
      if (Out)
        copy_row(e, b, std::size_t(cols), stream);
      else
        std::memcpy(b, e, std::size_t(cols) * sizeof(double));
    }
  }
};

// The detail quadrants of level l: their buffer places and matrix blocks.
struct Quadrants {
  BandBlock hl, lh, hh;
};
Quadrants quadrants(const Geometry &g, double *B, int l) {
  const index w = ceil_shift(g.W, l), h = ceil_shift(g.H, l), s = g.PS >> l;
  const index wc = (w + 1) / 2, wf = w / 2, hc = (h + 1) / 2, hf = h / 2;
  return {{B + s / 2 + 2 * (s / 4), 0, wc, hc, wf},
          {B + s / 2 + s / 4, hc, 0, hf, wc},
          {B + s / 2 + 3 * (s / 4), hc, wc, hf, wf}};
}

// Where the inverse transform's image rows go, each as soon as it is final:
// into the rows of a matrix, or handed to the caller's function while still
// in the cache. Nowhere (the default) before the finest level.
struct ImageRows {
  mat rows = nullptr;
  zu_wavelet2D_row_fn fn = nullptr;
  void *ctx = nullptr;
  bool ready() const { return rows || fn; }
  // Rows to a large matrix are streamed (see copy_row).
  void put(index y, const double *values, index w, bool stream) const {
    if (fn)
      fn(ctx, y, values);
    else if (rows)
      copy_row(rows[y], values, std::size_t(w), stream);
  }
};

// What one level works with. A level is a single pass: the column lifting
// of the whole block width runs in two rings of rows (the block's even rows
// and its odd rows, each lifted along the row into [low | high] halves), so
// every row is read once, lifted both ways while in the cache and written
// once (see Kernel in lifting.hpp).
struct Level {
  const zu::lifting::Kernel &k;
  const zu::lifting::Scheme &sc;
  double *B;               // the work buffer
  int l;                   // the level
  index w, h, wc, wf, hc, hf, s;
  double *lo, *hi;         // the rings: even and odd rows of w doubles
  index ring;
  Quadrants q;             // the detail quadrants' places in the buffer
  bool stream;             // results streamed past the caches
  bool keep;               // the buffer keeps its documented contents

  Level(const zu::lifting::Kernel &k_, const zu::lifting::Scheme &sc_, const Geometry &g, double *B_, int l_,
        double *rings, index ring_, bool stream_, bool keep_)
      : k(k_), sc(sc_), B(B_), l(l_), w(ceil_shift(g.W, l_)), h(ceil_shift(g.H, l_)), wc((w + 1) / 2), wf(w / 2),
        hc((h + 1) / 2), hf(h / 2), s(g.PS >> l_), lo(rings), hi(rings + ring_ * w), ring(ring_),
        q(quadrants(g, B_, l_)), stream(stream_), keep(keep_) {}
  double *even(index k) const { return lo + (k % ring) * w; }
  double *odd(index k) const { return hi + (k % ring) * w; }
  double *low_low() const { return B + s / 2; }  // this level's low_low, stride wc
  double *block() const { return B + s; }        // this level's input block, stride w
};

// One level of the forward transform. Its input is the image (the finest
// level) or the coarser block at its place in the buffer. Each finished row
// goes out at once: the low_low part to its place in the buffer (the next
// level's input), the details to `result` and, with `keep`, to their places
// in the buffer. No later level writes either.
struct ForwardLevel : Level {
  mat image, result;
  using Level::Level;
  const double *line(index y) const { return image ? image[y] : block() + y * w; }
  static void fill(void *ctx, index k0, index k1) {
    const auto *f = static_cast<const ForwardLevel *>(ctx);
    // The rows of the next round are asked for now, so that memory delivers
    // them while these are lifted.
    for (index y = 2 * k1; y < std::min(4 * k1 - 2 * k0, f->h); ++y) ahead(f->line(y), f->w);
    const double *x[kLineBatch];
    double *lo[kLineBatch], *hi[kLineBatch];
    for (index y0 = 2 * k0, y1 = std::min(2 * k1, f->h); y0 < y1; y0 += kLineBatch) {
      const index n = std::min(kLineBatch, y1 - y0);
      for (index i = 0; i < n; ++i) {
        const index y = y0 + i;
        x[i] = f->line(y);
        lo[i] = y % 2 ? f->odd(y / 2) : f->even(y / 2);
        hi[i] = lo[i] + f->wc;
      }
      f->k.forward_lines<R>(f->sc, x, lo, hi, n, f->w);
    }
  }
  static void done(void *ctx, index k0, index k1) {
    const auto *f = static_cast<const ForwardLevel *>(ctx);
    const std::size_t wc = std::size_t(f->wc), wf = std::size_t(f->wf), bytes = sizeof(double);
    for (index k = k0; k < k1; ++k) {
      const double *a = f->even(k), *d = f->odd(k);
      std::memcpy(f->low_low() + k * f->wc, a, wc * bytes);
      if (wf > 0) copy_row(f->result[k] + wc, a + wc, wf, f->stream);
      if (f->keep && wf > 0) std::memcpy(f->q.hl.band + k * f->wf, a + wc, wf * bytes);
      if (k >= f->hf) continue;
      copy_row(f->result[f->hc + k], d, wc + wf, f->stream);
      if (f->keep) std::memcpy(f->q.lh.band + k * f->wc, d, wc * bytes);
      // The finer the level, the further its input block lies from the
      // high_high place; above the finest, the place holds input rows not
      // read yet, so it is filled once the level is done.
      if (f->keep && f->l == 0 && wf > 0) std::memcpy(f->q.hh.band + k * f->wf, d + wc, wf * bytes);
    }
  }
  void run() {
    k.forward<R>(sc, nullptr, h, w, lo, hi, {done, this}, {fill, this}, ring);
    if (keep && l > 0) q.hh.copy<false>(result, 0, hf);
  }
};

// One level of the inverse transform. Its low_low comes from its place in
// the buffer (written by the coarser level), its details from `coeffs`;
// each output row, as soon as it is final, goes to the next finer level's
// low_low place or, at the finest level, to `result` and, with `keep`, to
// the second page, rebuilt in the scratch rows so that neither place is
// read before it is written.
struct InverseLevel : Level {
  mat coeffs;
  ImageRows result;
  double *scratch;
  using Level::Level;
  // The column lifting reads its rows where they lie: row k of the low band
  // is this level's low_low row k, then the high_low part of coefficient
  // row k; row k of the high band is coefficient row hc + k.
  static const double *low(void *ctx, index k, bool high_low) {
    const auto *v = static_cast<const InverseLevel *>(ctx);
    return high_low ? v->coeffs[k] : v->low_low() + k * v->wc;
  }
  static const double *high(void *ctx, index k) {
    const auto *v = static_cast<const InverseLevel *>(ctx);
    return v->coeffs[v->hc + k];
  }
  // Before a round reads its rows, the next round's are asked for.
  static void fill(void *ctx, index k0, index k1) {
    const auto *v = static_cast<const InverseLevel *>(ctx);
    for (index k = k1; k < std::min(2 * k1 - k0, v->hc); ++k) {
      ahead(v->low_low() + k * v->wc, v->wc);
      ahead(v->coeffs[k] + v->wc, v->wf);
      if (k < v->hf) ahead(v->coeffs[v->hc + k], v->w);
    }
  }
  static void done(void *ctx, index k0, index k1) {
    const auto *v = static_cast<const InverseLevel *>(ctx);
    double *lo[kLineBatch], *hi[kLineBatch], *x[kLineBatch];
    for (index y0 = 2 * k0, y1 = std::min(2 * k1, v->h); y0 < y1; y0 += kLineBatch) {
      const index n = std::min(kLineBatch, y1 - y0);
      for (index i = 0; i < n; ++i) {
        const index y = y0 + i;
        lo[i] = y % 2 ? v->odd(y / 2) : v->even(y / 2);
        hi[i] = lo[i] + v->wc;
        x[i] = v->l > 0 ? v->block() + y * v->w : v->scratch + i * v->w;
      }
      v->k.inverse_lines<R>(v->sc, lo, hi, x, n, v->w);
      if (v->l > 0) continue;
      for (index i = 0; i < n; ++i) {
        v->result.put(y0 + i, x[i], v->w, v->stream);
        if (v->keep) copy_row(v->block() + (y0 + i) * v->w, x[i], std::size_t(v->w), v->stream);
      }
    }
  }
  void run() {
    const zu::lifting::Sources src{this, low, high, wc};
    k.inverse<R>(sc, lo, hi, lo, hi, h, w, nullptr, {fill, this}, {done, this}, ring, &src);
  }
};

// The last low_low in the buffer and in the transformed matrix (top left);
// with no level at all, the whole image in page 1.
BandBlock last_low_low(const Geometry &g, double *B) {
  return {g.J > 0 ? B + (g.PS >> g.J) : B + g.PS, 0, 0, ceil_shift(g.H, g.J), ceil_shift(g.W, g.J)};
}

mat zero_matrix(idx_t H, idx_t W) {
  mat r = mat_new(H, W);
  if (!r) return r;
  for (idx_t y = 0; y < H; ++y)
    if (W > 0) std::memset(r[y], 0, std::size_t(W) * sizeof(double));
  return r;
}

void __wavelet2D_destructor(zu_object_t *object) {
  zu_wavelet2D_t *w = reinterpret_cast<zu_wavelet2D_t *>(object);
  if (w->width != 0 && w->height != 0) vec_delete(w->buffer);
  w->super_destructor(object);
}

// The transform of the H x W image (or coefficients) in the rows of `m`
// into the rows `make_result()` gives (for the inverse, an ImageRows), which
// it asks for as late as possible. The object is prepared for W x H; with
// `keep` its buffer is left holding what zu/wavelet2D.h says it holds, and
// without (an object prepared for this call only) it holds only what the
// levels pass each other. False, with nothing written, when the work buffer
// was refused when the size was set, or the result or the rings could not
// be made (all reported).
template <bool Forward, class MakeResult>
bool run_rows(zu_wavelet2D_t *w, mat m, bool keep, MakeResult make_result) {
  const Geometry g = geometry(w);
  const idx_t H = w->height, W = w->width;
  double *B = w->buffer;
  if (!B) return false;
  const zu::lifting::Scheme sc = zu::lifting::scheme(w->lifting);
  const zu::lifting::Kernel &k = zu::lifting::kernel();
  // The rings of the widest level, then the scratch rows of the finest: a
  // count set_size has found to fit one vector.
  const index rings_end = ring_doubles(sc, g);
  vec rings = g.J > 0 ? vec_new(idx_t(working_doubles(sc, g))) : nullptr;
  if (g.J > 0 && !rings) return false;
  const auto ring_of = [&](int l) { return zu::lifting::ring_rows(sc, ceil_shift(W, l)); };
  // The inverse's result is made as late as possible, so that its freshly
  // cleared pages are still in the cache when they are written. A result
  // that cannot be made (reported by the allocator) ends the work: the
  // answer is NULL.
  const BandBlock page1{B + g.PS, 0, 0, H, W}, coarsest = last_low_low(g, B);
  const bool stream = streams(W, H);
  bool made;
  if constexpr (Forward) {
    w->level = 0;
    if (g.J == 0) page1.copy<false>(m, 0, H);
    mat result = make_result();
    for (int l = 0; result && l < g.J; ++l) {
      ForwardLevel f(k, sc, g, B, l, rings, ring_of(l), stream, keep);
      f.image = l == 0 ? m : nullptr;
      f.result = result;
      f.run();
      w->level = l + 1;
    }
    w->level = w->levels;
    if (result) coarsest.copy<true>(result, 0, coarsest.rows, stream);
    made = result != nullptr;
  } else {
    coarsest.copy<false>(m, 0, coarsest.rows);
    w->level = w->levels;
    ImageRows result;
    bool refused = false;
    for (int l = g.J - 1; l >= 0 && !refused; --l) {
      if (l == 0) refused = !(result = make_result()).ready();
      if (refused) break;
      InverseLevel v(k, sc, g, B, l, rings, ring_of(l), stream, keep);
      v.coeffs = m;
      v.result = l == 0 ? result : ImageRows{};
      v.scratch = rings + rings_end;
      v.run();
      w->level = l;
    }
    w->level = 0;
    if (g.J == 0 && (result = make_result()).ready())
      for (idx_t y = 0; y < H; ++y) result.put(y, page1.band + std::ptrdiff_t(y) * W, W, stream);
    made = result.ready();
  }
  end_streaming();
  vec_delete(rings);
  return made;
}

template <bool Forward>
Mat run(zu_transform2D_t *transform, Mat input) {
  zu_wavelet2D_t *w = reinterpret_cast<zu_wavelet2D_t *>(transform);
  mat m = reinterpret_cast<mat>(input);
  const idx_t H = mat_height(m), W = mat_width(m);
  if (W <= 0 || H <= 0) return reinterpret_cast<Mat>(mat_new(H, W));
  const bool one_shot = w->width == 0 || w->height == 0;
  if (one_shot) set_size(w, W, H);
  if (W != w->width || H != w->height) {
    zu_warning("%s: a %d x %d matrix for a wavelet prepared for %d x %d",
               Forward ? "__zu_wavelet2D_transform" : "__zu_wavelet2D_itransform", int(W), int(H), int(w->width),
               int(w->height));
    return reinterpret_cast<Mat>(zero_matrix(H, W));
  }
  mat result = nullptr;
  if constexpr (Forward)
    run_rows<true>(w, m, !one_shot, [&] { return result = mat_new(H, W); });
  else
    run_rows<false>(w, m, !one_shot, [&] { return ImageRows{result = mat_new(H, W)}; });
  if (one_shot) set_size(w, 0, 0);
  return reinterpret_cast<Mat>(result);
}

// The caller-owned forms: row tables over the contiguous images stand in for
// the matrices (the passes only index rows). A level writes its first
// results while it still reads, so input and output that share storage are
// read from a copy of the input: they may be the same.
template <bool Forward>
int run_into(zu_wavelet2D_t *w, const double *input, double *output, idx_t width, idx_t height) {
  const char *const name = Forward ? "zu_wavelet2D_transform_into" : "zu_wavelet2D_itransform_into";
  if (width < 0 || height < 0) {
    zu_warning("%s: a %d x %d image has no size", name, int(width), int(height));
    return -1;
  }
  if (width == 0 || height == 0) return 0;
  const bool one_shot = w->width == 0 || w->height == 0;
  if (!one_shot && (width != w->width || height != w->height)) {
    zu_warning("%s: a %d x %d image for a wavelet prepared for %d x %d", name, int(width), int(height),
               int(w->width), int(w->height));
    return -1;
  }
  const std::size_t n = std::size_t(width) * std::size_t(height);
  const bool shared = input < output + n && output < input + n;
  zu::Block<double> copy = shared ? zu::block<double>(n) : nullptr;
  if (shared && !copy) {
    zu_warning("out of memory: %s cannot copy its input", name);
    return -1;
  }
  if (shared) std::memcpy(copy.get(), input, n * sizeof(double));
  const double *source = shared ? copy.get() : input;
  if (one_shot) set_size(w, width, height);
  // No buffer: refused when the size was set, with a warning.
  double **rows = w->buffer ? static_cast<double **>(std::malloc(2 * std::size_t(height) * sizeof(double *))) : nullptr;
  if (w->buffer && !rows)
    zu_warning("out of memory: %s cannot make the row tables of a %d x %d image", name, int(width), int(height));
  if (!rows) {
    if (one_shot) set_size(w, 0, 0);
    return -1;
  }
  double **in_rows = rows, **out_rows = rows + height;
  for (idx_t y = 0; y < height; ++y) {
    in_rows[y] = const_cast<double *>(source) + std::size_t(y) * std::size_t(width);
    out_rows[y] = output + std::size_t(y) * std::size_t(width);
  }
  bool made;
  if constexpr (Forward)
    made = run_rows<true>(w, in_rows, !one_shot, [&] { return out_rows; });
  else
    made = run_rows<false>(w, in_rows, !one_shot, [&] { return ImageRows{out_rows}; });
  std::free(rows);
  if (one_shot) set_size(w, 0, 0);
  return made ? 0 : -1;
}

Mat __zu_wavelet2D_transform(zu_transform2D_t *transform, Mat image) { return run<true>(transform, image); }
Mat __zu_wavelet2D_itransform(zu_transform2D_t *transform, Mat flat) { return run<false>(transform, flat); }

void __wavelet2D_get_output_size(zu_transform2D_t *, idx_t *, idx_t *) {}

void __wavelet2D_set_size(zu_transform2D_t *transform, idx_t width, idx_t height) {
  set_size(reinterpret_cast<zu_wavelet2D_t *>(transform), width, height);
}

void __wavelet2D_get_size(zu_transform2D_t *transform, idx_t *width, idx_t *height) {
  const zu_wavelet2D_t *w = reinterpret_cast<zu_wavelet2D_t *>(transform);
  *width = w->width;
  *height = w->height;
}

int __zu_wavelet2D_copy(zu_wavelet2D_t *zu_this, zu_wavelet2D_t *source) {
  if (source->width == 0 || source->height == 0) return 0;
  zu_this->super.set_size(&zu_this->super, source->width, source->height);
  const idx_t n = std::min(vec_length(zu_this->buffer), vec_length(source->buffer));
  if (n > 0) std::memcpy(zu_this->buffer, source->buffer, std::size_t(n) * sizeof(double));
  return 0;
}

// Whether the detail bands of a level have the sizes zu_wavelet2D_split
// cuts around a coarser block of wc x hc: high_low hc x wf, low_high
// hf x wc and high_high hf x wf, with wf and hf the floor halves (wc or
// wc - 1, hc or hc - 1) and every band without a row or a column given as
// 0 x 0.
bool details_fit(mat hl, mat lh, mat hh, idx_t wc, idx_t hc) {
  const idx_t wf = mat_width(hl), hf = mat_height(lh);
  if ((wf != wc && wf != wc - 1) || wf < 0 || (hf != hc && hf != hc - 1) || hf < 0) return false;
  if (wf > 0 && mat_height(hl) != hc) return false;
  if (hf > 0 && mat_width(lh) != wc) return false;
  if (wf > 0 && hf > 0) return mat_height(hh) == hf && mat_width(hh) == wf;
  return mat_height(hh) == 0 || mat_width(hh) == 0;
}

}  // namespace

extern "C" {

zu_wavelet2D_t *zu_wavelet2D_t_instanciate(zu_wavelet2D_t *zu_this, int, const zu_wavelet_lifting_t *lifting,
                                           int levels) {
  zu_transform2D_t_instanciate(&zu_this->super);
  zu_this->magic = zu_wavelet2D_t_magic;
  zu_this->super.super.type = zu_wavelet2D_t_magic;
  zu_this->super_destructor = zu_this->super.super.destructor;
  zu_this->super.super.destructor = __wavelet2D_destructor;
  zu_this->super.transform = __zu_wavelet2D_transform;
  zu_this->super.itransform = __zu_wavelet2D_itransform;
  zu_this->super.get_output_size = __wavelet2D_get_output_size;
  zu_this->super.set_size = __wavelet2D_set_size;
  zu_this->super.get_size = __wavelet2D_get_size;
  zu_this->copy = __zu_wavelet2D_copy;
  zu_this->lifting = lifting;
  zu_this->levels = levels;
  zu_this->level = 0;
  zu_this->width = 0;
  zu_this->height = 0;
  zu_this->buffer = nullptr;
  return zu_this;
}

zu_wavelet2D_t *zu_wavelet2D_new(const zu_wavelet_lifting_t *lifting, int levels) {
  auto *w = static_cast<zu_wavelet2D_t *>(std::malloc(sizeof(zu_wavelet2D_t)));
  return w ? zu_wavelet2D_t_instanciate(w, 0, lifting, levels) : nullptr;
}

void zu_wavelet2D_delete(zu_wavelet2D_t *w) {
  if (w) w->super.super.destructor(&w->super.super);
}

int zu_wavelet2D_transform_into(zu_wavelet2D_t *w, const double *image, double *coefficients, idx_t width,
                                idx_t height) {
  return run_into<true>(w, image, coefficients, width, height);
}

int zu_wavelet2D_itransform_into(zu_wavelet2D_t *w, const double *coefficients, double *image, idx_t width,
                                 idx_t height) {
  return run_into<false>(w, coefficients, image, width, height);
}

int zu_wavelet2D_itransform_rows(zu_wavelet2D_t *w, mat coefficients, zu_wavelet2D_row_fn row, void *ctx) {
  const idx_t H = mat_height(coefficients), W = mat_width(coefficients);
  if (W <= 0 || H <= 0) return 0;
  const bool one_shot = w->width == 0 || w->height == 0;
  if (!one_shot && (W != w->width || H != w->height)) {
    zu_warning("zu_wavelet2D_itransform_rows: a %d x %d matrix for a wavelet prepared for %d x %d", int(W), int(H),
               int(w->width), int(w->height));
    return -1;
  }
  if (one_shot) set_size(w, W, H);
  const bool done = run_rows<false>(w, coefficients, !one_shot, [&] { return ImageRows{nullptr, row, ctx}; });
  if (one_shot) set_size(w, 0, 0);
  return done ? 0 : -1;
}

mat zu_dwt2D(mat m, const zu_wavelet_lifting_t *lifting, int levels) {
  return zu::lifting::transform_once<mat>(zu_wavelet2D_t_instanciate, lifting, levels, reinterpret_cast<Mat>(m), true);
}

mat zu_idwt2D(mat t, const zu_wavelet_lifting_t *lifting, int levels) {
  return zu::lifting::transform_once<mat>(zu_wavelet2D_t_instanciate, lifting, levels, reinterpret_cast<Mat>(t),
                                          false);
}

mat *zu_wavelet2D_split(mat wav, int nb_levels) {
  if (nb_levels < 0) nb_levels = 0;
  idx_t w = mat_width(wav), h = mat_height(wav);
  const std::size_t count = 3 * std::size_t(nb_levels) + 1;
  mat *bands = static_cast<mat *>(std::calloc(count, sizeof(mat)));
  if (!bands) {
    zu_warning("out of memory: zu_wavelet2D_split cannot make %d sub-bands", int(count));
    return nullptr;
  }
  for (int j = nb_levels; j >= 1; --j) {
    const idx_t wc = (w + 1) / 2, hc = (h + 1) / 2;
    bands[3 * j - 2] = mat_get_submatrix(wav, 0, wc, hc - 1, w - 1);
    bands[3 * j - 1] = mat_get_submatrix(wav, hc, 0, h - 1, wc - 1);
    bands[3 * j] = mat_get_submatrix(wav, hc, wc, h - 1, w - 1);
    w = wc;
    h = hc;
  }
  bands[0] = mat_get_submatrix(wav, 0, 0, h - 1, w - 1);
  // All the bands or none: a caller walks the array without looking.
  if (std::find(bands, bands + count, nullptr) != bands + count) {
    for (std::size_t i = 0; i < count; ++i) mat_delete(bands[i]);
    std::free(bands);
    return nullptr;
  }
  return bands;
}

mat zu_wavelet2D_merge(mat *subbands, int nb_levels) {
  if (nb_levels < 0) nb_levels = 0;
  if (!subbands || std::find(subbands, subbands + 3 * std::size_t(nb_levels) + 1, nullptr) !=
                       subbands + 3 * std::size_t(nb_levels) + 1) {
    zu_warning("zu_wavelet2D_merge: a sub-band is missing");
    return nullptr;
  }
  // The picture grows from the last low_low, level after level, by the
  // width of its high_low band and the height of its low_high band: split
  // gives an empty band as 0 x 0, so the sizes of bands that may be empty
  // (high_high, or a band of a line one sample wide) are only checked,
  // never read.
  idx_t w = mat_width(subbands[0]), h = mat_height(subbands[0]);
  for (int j = 1; j <= nb_levels; ++j) {
    const mat hl = subbands[3 * j - 2], lh = subbands[3 * j - 1], hh = subbands[3 * j];
    if (!details_fit(hl, lh, hh, w, h)) {
      zu_warning("zu_wavelet2D_merge: sub-bands %d to %d do not have the sizes a split gives", 3 * j - 2, 3 * j);
      return nullptr;
    }
    w += mat_width(hl);
    h += mat_height(lh);
  }
  mat r = mat_new(h, w);
  if (!r) return r;
  // The same walk again, from the finest level's block down to the coarsest.
  for (int j = nb_levels; j >= 1; --j) {
    w -= mat_width(subbands[3 * j - 2]);
    h -= mat_height(subbands[3 * j - 1]);
    mat_set_submatrix(r, subbands[3 * j - 2], 0, w);
    mat_set_submatrix(r, subbands[3 * j - 1], h, 0);
    mat_set_submatrix(r, subbands[3 * j], h, w);
  }
  mat_set_submatrix(r, subbands[0], 0, 0);
  return r;
}

}  // extern "C"
