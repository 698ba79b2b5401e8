// Puncturing: the bits a pattern keeps of a coded frame, the frame
// restored with neutral values and erasure marks where bits were dropped,
// the patterns of the code [133 171], and BPSK label metrics without the
// erased positions.
#include "zu/puncture.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "coding/label_metrics.hpp"
#include "coding/puncture_pattern.hpp"
#include "core/storage.hpp"
#include "zu/diagnostics.h"

namespace zu::coding {

bool read_pattern(const char *me, imat pattern, Pattern &p) {
  if (!pattern) {
    zu_warning("%s: no pattern", me);
    return false;
  }
  // The width is read only when there is a row to take it from; otherwise P = 0 fails the next
  // test.
  const idx_t n = imat_height(pattern), P = n > 0 ? imat_width(pattern) : 0;
  if (n < 1 || n > 30 || P < 1) {
    zu_warning("%s: a pattern of %d x %d, where 1 .. 30 rows and at least one column are needed", me, int(n),
               int(P));
    return false;
  }
  p.rows = pattern;
  p.n = int(n);
  p.P = P;
  p.column_ones.assign(std::size_t(P), 0);
  for (idx_t j = 0; j < n; j++)
    for (idx_t c = 0; c < P; c++) {
      const int x = pattern[j][c];
      if (x != 0 && x != 1) {
        zu_warning("%s: pattern[%d][%d] = %d is neither 0 nor 1", me, int(j), int(c), x);
        return false;
      }
      p.column_ones[std::size_t(c)] += x;
      p.ones += x;
    }
  // Later code relies on at least one kept bit: zu_puncture_rate divides by this count.
  if (p.ones == 0) {
    zu_warning("%s: the pattern keeps no bit", me);
    return false;
  }
  return true;
}

namespace {

// Shared by bits and real values. The frame must hold whole steps but not whole pattern periods,
// since the pattern simply stops partway through its last repetition.
template <class T> T *puncture(const char *me, imat pattern, T *coded) {
  Pattern p;
  if (!read_pattern(me, pattern, p)) return nullptr;
  if (!coded) {
    zu_warning("%s: no frame", me);
    return nullptr;
  }
  const idx_t length = zu::length(coded);
  if (length % p.n != 0) {
    zu_warning("%s: %d values are not whole steps of %d bits", me, int(length), p.n);
    return nullptr;
  }
  const idx_t steps = length / p.n;
  // The size comes from kept() and the filling from keeps(), so the two must agree. For the 3/4
  // pattern, 4 steps are one period of 4 ones plus column 0 with 2, hence 6 of 8 values.
  T *out = alloc<T>(idx_t(p.kept(steps)));
  if (!out) return nullptr;
  idx_t o = 0;
  // keeps() reads the rows in reverse: with the 3/4 pattern at t = 1, j = 0 looks at row 1 and is
  // dropped, while j = 1 looks at row 0 and is kept.
  for (idx_t t = 0; t < steps; t++)
    for (int j = 0; j < p.n; j++)
      if (p.keeps(t, j)) out[o++] = coded[t * p.n + j];
  return out;
}

// The n x steps places of a frame, or -1 after a warning.
idx_t frame_length(const char *me, const Pattern &p, idx_t steps) {
  // Checked in 64 bits, so that the products steps * p.n here and in the callers stay within a
  // vector's range.
  if (steps < 0 || std::int64_t(steps) * p.n > INT32_MAX) {
    zu_warning("%s: %d steps of %d bits are not a frame one vector holds", me, int(steps), p.n);
    return -1;
  }
  return steps * p.n;
}

// Marks are 1 where the pattern drops a value, in the same step order as the frame. The callers
// run frame_length first, so steps * p.n is known to fit.
bvec erasures(const Pattern &p, idx_t steps) {
  bvec marks = alloc<byte>(steps * p.n);
  if (!marks) return nullptr;
  for (idx_t t = 0; t < steps; t++)
    for (int j = 0; j < p.n; j++) marks[t * p.n + j] = p.keeps(t, j) ? 0 : 1;
  return marks;
}

// Inverse of puncture up to the dropped values. The marks are optional: a null erased skips them.
// Otherwise *erased is cleared before any check, so that every failure leaves it null.
template <class T> T *depuncture(const char *me, imat pattern, T *kept, idx_t steps, bvec *erased) {
  if (erased) *erased = nullptr;
  Pattern p;
  if (!read_pattern(me, pattern, p)) return nullptr;
  if (!kept) {
    zu_warning("%s: no kept values", me);
    return nullptr;
  }
  const idx_t length = frame_length(me, p, steps);
  if (length < 0) return nullptr;
  // This equality keeps kept[i++] below within its vector. It must follow frame_length, which has
  // already ruled out negative steps.
  if (std::int64_t(zu::length(kept)) != p.kept(steps)) {
    zu_warning("%s: %d kept values for %d steps, of which the pattern keeps %d", me, int(zu::length(kept)),
               int(steps), int(p.kept(steps)));
    return nullptr;
  }
  T *out = alloc<T>(length);
  if (!out) return nullptr;
  idx_t i = 0;
  // Zero is neutral as an LLR, but as a bit it looks like a received 0; for bits only the erasure
  // marks tell the two apart.
  for (idx_t t = 0; t < steps; t++)
    for (int j = 0; j < p.n; j++) out[t * p.n + j] = p.keeps(t, j) ? kept[i++] : T(0);
  // The frame and its marks are returned together or not at all: if the marks cannot be made, the
  // finished frame is released.
  if (erased && !(*erased = erasures(p, steps))) {
    vec_free(out);
    return nullptr;
  }
  return out;
}

// The patterns of IEEE 802.11a, row 0 the output of 133, row 1 that of 171.
struct Preset {
  int numerator, denominator;
  std::vector<int> row133, row171;
};
// Each rate is the number of columns over the number of ones, with one input bit per step: the 5/6
// entry has 5 columns and 3 + 3 ones.
const Preset kPresets[] = {
    {1, 2, {1}, {1}},
    {2, 3, {1, 1}, {1, 0}},
    {3, 4, {1, 1, 0}, {1, 0, 1}},
    {5, 6, {1, 1, 0, 1, 0}, {1, 0, 1, 0, 1}},
};

}  // namespace
}  // namespace zu::coding

extern "C" {

// The fraction is compared as written, not reduced, so 2/4 does not find the 1/2 entry. Each
// success returns a newly made matrix.
imat zu_puncture_pattern_133_171(int numerator, int denominator) {
  for (const auto &preset : zu::coding::kPresets)
    if (preset.numerator == numerator && preset.denominator == denominator) {
      const idx_t P = idx_t(preset.row133.size());
      imat m = imat_new(2, P);
      if (!m) return nullptr;
      for (idx_t c = 0; c < P; c++) {
        m[0][c] = preset.row133[std::size_t(c)];
        m[1][c] = preset.row171[std::size_t(c)];
      }
      return m;
    }
  zu_warning("zu_puncture_pattern_133_171: no pattern for rate %d/%d (1/2, 2/3, 3/4 and 5/6 are known)", numerator,
             denominator);
  return nullptr;
}

// A period takes k * P input bits and sends p.ones: k = 1 with the 3/4 pattern gives 3 / 4.
// Failures return NaN.
double zu_puncture_rate(imat pattern, int k) {
  const char *me = "zu_puncture_rate";
  zu::coding::Pattern p;
  if (!zu::coding::read_pattern(me, pattern, p)) return std::nan("");
  if (k < 1) {
    zu_warning("%s: %d input bits per step", me, k);
    return std::nan("");
  }
  return double(k) * double(p.P) / double(p.ones);
}

// frame_length serves only as a range check here; it needs p.n, so read_pattern has to succeed
// first.
idx_t zu_puncture_kept(imat pattern, idx_t steps) {
  const char *me = "zu_puncture_kept";
  zu::coding::Pattern p;
  if (!zu::coding::read_pattern(me, pattern, p) || zu::coding::frame_length(me, p, steps) < 0) return -1;
  return idx_t(p.kept(steps));
}

bvec zu_puncture_bits(imat pattern, bvec coded) { return zu::coding::puncture("zu_puncture_bits", pattern, coded); }
vec zu_puncture_values(imat pattern, vec coded) { return zu::coding::puncture("zu_puncture_values", pattern, coded); }

bvec zu_depuncture_bits(imat pattern, bvec kept, idx_t steps, bvec *erased) {
  return zu::coding::depuncture("zu_depuncture_bits", pattern, kept, steps, erased);
}
vec zu_depuncture_values(imat pattern, vec kept, idx_t steps, bvec *erased) {
  return zu::coding::depuncture("zu_depuncture_values", pattern, kept, steps, erased);
}

bvec zu_puncture_erasures(imat pattern, idx_t steps) {
  const char *me = "zu_puncture_erasures";
  zu::coding::Pattern p;
  if (!zu::coding::read_pattern(me, pattern, p) || zu::coding::frame_length(me, p, steps) < 0) return nullptr;
  return zu::coding::erasures(p, steps);
}

// Metrics are log-likelihoods without the Gaussian's constant term, which is the same for every
// label of a step and so does not alter their comparison. An erased position adds nothing to any
// label.
void zu_bpsk_awgn_label_metrics_erased(vec received, bvec erased, int n, double sigma, mat metrics) {
  const char *me = "zu_bpsk_awgn_label_metrics_erased";
  if (!received || !metrics) {
    zu_warning("%s: the received values and the metrics must be vectors and matrices", me);
    return;
  }
  if (!(sigma > 0.0)) {
    zu_warning("%s: the noise level %g is not positive", me, sigma);
    return;
  }
  if (!zu::coding::label_metrics_fit(me, vec_length(received), erased, n, metrics)) return;
  // With sigma = 1 and r = 0.5, bit 0 costs 0.25 and bit 1 costs 2.25, contributing -0.125 and
  // -1.125; their difference, 1, equals the LLR 2 r / sigma^2.
  zu::coding::fill_label_metrics(n, erased, 1.0 / (2.0 * sigma * sigma),
                                 [received](std::int64_t i, int b) { return zu::coding::bpsk_cost(received[i], b); },
                                 metrics);
}

}  // extern "C"
