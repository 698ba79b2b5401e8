// Gray-mapped square QAM (BPSK, QPSK, 16-QAM, 64-QAM): the modulator and the
// bit LLR demappers. Both work axis by axis: a point is the pair of an I and
// a Q amplitude, and each bit belongs to one axis.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "zu/diagnostics.h"
#include "zu/modulation.h"
#include "zu/vec_storage.h"

namespace zu {
namespace {

constexpr int kMaxAxisLevels = 8;  // 64-QAM: 3 bits per axis

// One PAM axis of a modulation: `bits` bits per axis label, 2^bits levels,
// amplitude[g] the scaled amplitude of the level whose Gray label is g.
// `quadrature` is false for BPSK, whose points all lie on the real axis.
struct Axes {
  int bits = 0;
  int levels = 0;
  bool quadrature = false;
  double amplitude[kMaxAxisLevels] = {};
};

bool known(zu_modulation_t m) {
  return m == ZU_MODULATION_BPSK || m == ZU_MODULATION_QPSK || m == ZU_MODULATION_QAM16 || m == ZU_MODULATION_QAM64;
}

unsigned gray_to_index(unsigned g) {
  unsigned k = g;
  for (unsigned s = g >> 1; s; s >>= 1) k ^= s;
  return k;
}

Axes axes_of(zu_modulation_t m) {
  Axes a;
  a.quadrature = m != ZU_MODULATION_BPSK;
  a.bits = a.quadrature ? int(m) / 2 : 1;
  a.levels = 1 << a.bits;
  // Mean energy of the unscaled points: the mean of (L - 1 - 2k)^2 over a
  // PAM axis is (L^2 - 1) / 3, counted once per axis.
  const double energy = (a.quadrature ? 2.0 : 1.0) * (a.levels * a.levels - 1) / 3.0;
  const double scale = 1.0 / std::sqrt(energy);
  for (unsigned g = 0; g < unsigned(a.levels); g++)
    a.amplitude[g] = double(a.levels - 1 - 2 * int(gray_to_index(g))) * scale;
  return a;
}

// The I and Q labels of the q bits of one symbol: even bits to I, odd bits
// to Q, the first of each the most significant.
void split_labels(const byte *bits, int q, unsigned &i_label, unsigned &q_label) {
  i_label = q_label = 0;
  for (int j = 0; j < q; j += 2) i_label = (i_label << 1) | (bits[j] != 0);
  for (int j = 1; j < q; j += 2) q_label = (q_label << 1) | (bits[j] != 0);
}

cplx point(const Axes &a, const byte *bits, int q) {
  unsigned il, ql;
  split_labels(bits, q, il, ql);
  return cplx_new(a.amplitude[il], a.quadrature ? a.amplitude[ql] : 0.0);
}

// The LLRs of one axis' bits from its matched-filter output u = Re or Im of
// conj(h) y and the gain's energy e = |h|^2: the level metrics
// D(a) = (2 a u - e a^2) / n0 differ from -|y - h x|^2 / n0 by terms common
// to every level of the axis, which cancel in each LLR. llr[j * stride] is
// the LLR of the axis' bit j.
void axis_llrs(const Axes &a, double u, double e, double n0, zu_demapper_t demapper, double *llr, int stride) {
  double d[kMaxAxisLevels];
  for (int g = 0; g < a.levels; g++) {
    const double amp = a.amplitude[g];
    d[g] = (2.0 * amp * u - e * amp * amp) / n0;
  }
  for (int j = 0; j < a.bits; j++) {
    const unsigned mask = 1u << (a.bits - 1 - j);
    double top[2] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (int g = 0; g < a.levels; g++) {
      const int b = (unsigned(g) & mask) != 0;
      top[b] = std::max(top[b], d[g]);
    }
    double value = top[0] - top[1];
    if (demapper == ZU_DEMAP_EXACT) {
      // Each sum taken relative to its largest term: at least one term is 1
      // and none overflows.
      double sum[2] = {0.0, 0.0};
      for (int g = 0; g < a.levels; g++) {
        const int b = (unsigned(g) & mask) != 0;
        sum[b] += std::exp(d[g] - top[b]);
      }
      value += std::log(sum[0]) - std::log(sum[1]);
    }
    // max() drops NaN metrics; a NaN input must give NaN.
    if (std::isnan(u) || std::isnan(e)) value = std::nan("");
    llr[j * stride] = value;
  }
}

}  // namespace
}  // namespace zu

extern "C" {

int zu_modulation_bits(zu_modulation_t modulation) { return zu::known(modulation) ? int(modulation) : -1; }

const char *zu_modulation_name(zu_modulation_t modulation) {
  switch (modulation) {
    case ZU_MODULATION_BPSK: return "bpsk";
    case ZU_MODULATION_QPSK: return "qpsk";
    case ZU_MODULATION_QAM16: return "16qam";
    case ZU_MODULATION_QAM64: return "64qam";
  }
  return nullptr;
}

int zu_modulation_by_name(const char *name) {
  if (!name) return -1;
  for (zu_modulation_t m : {ZU_MODULATION_BPSK, ZU_MODULATION_QPSK, ZU_MODULATION_QAM16, ZU_MODULATION_QAM64})
    if (strcasecmp(name, zu_modulation_name(m)) == 0) return int(m);
  return -1;
}

double zu_modulation_n0(zu_modulation_t modulation, double ebn0_db, double rate) {
  if (!zu::known(modulation) || !(rate > 0.0 && rate <= 1.0)) return std::nan("");
  return 1.0 / (double(modulation) * rate * std::pow(10.0, ebn0_db / 10.0));
}

cvec zu_modulation_constellation(zu_modulation_t modulation) {
  if (!zu::known(modulation)) {
    zu_warning("zu_modulation_constellation: %d is not a modulation", int(modulation));
    return nullptr;
  }
  const int q = int(modulation);
  const zu::Axes a = zu::axes_of(modulation);
  cvec points = cvec_new(idx_t(1) << q);
  if (!points) return nullptr;
  for (idx_t l = 0; l < (idx_t(1) << q); l++) {
    byte bits[6];
    for (int j = 0; j < q; j++) bits[j] = byte((l >> (q - 1 - j)) & 1);
    points[l] = zu::point(a, bits, q);
  }
  return points;
}

cvec zu_modulate(zu_modulation_t modulation, bvec bits) {
  const char *me = "zu_modulate";
  if (!zu::known(modulation)) {
    zu_warning("%s: %d is not a modulation", me, int(modulation));
    return nullptr;
  }
  if (!bits) {
    zu_warning("%s: no bits", me);
    return nullptr;
  }
  const int q = int(modulation);
  const idx_t n = bvec_length(bits);
  if (n % q != 0) {
    zu_warning("%s: %d bits do not make whole symbols of %d bits", me, int(n), q);
    return nullptr;
  }
  const zu::Axes a = zu::axes_of(modulation);
  cvec symbols = cvec_new(n / q);
  if (!symbols) return nullptr;
  for (idx_t s = 0; s < n / q; s++) symbols[s] = zu::point(a, bits + std::int64_t(s) * q, q);
  return symbols;
}

vec zu_demodulate_llr(zu_modulation_t modulation, cvec received, cvec fading, double n0, zu_demapper_t demapper) {
  const char *me = "zu_demodulate_llr";
  if (!zu::known(modulation)) {
    zu_warning("%s: %d is not a modulation", me, int(modulation));
    return nullptr;
  }
  if (demapper != ZU_DEMAP_EXACT && demapper != ZU_DEMAP_MAX_LOG) {
    zu_warning("%s: %d is not a demapper", me, int(demapper));
    return nullptr;
  }
  if (!received) {
    zu_warning("%s: no received symbols", me);
    return nullptr;
  }
  const idx_t n = cvec_length(received);
  if (fading && cvec_length(fading) != n) {
    zu_warning("%s: %d gains for %d symbols", me, int(cvec_length(fading)), int(n));
    return nullptr;
  }
  if (!(n0 > 0.0) || !std::isfinite(n0)) {
    zu_warning("%s: the noise variance %g is not positive and finite", me, n0);
    return nullptr;
  }
  const int q = int(modulation);
  if (std::int64_t(n) * q > INT32_MAX) {
    zu_warning("%s: %d symbols of %d bits make more LLRs than one vector holds", me, int(n), q);
    return nullptr;
  }
  const zu::Axes a = zu::axes_of(modulation);
  vec llr = vec_new(n * q);
  if (!llr) return nullptr;
  for (idx_t s = 0; s < n; s++) {
    const cplx h = fading ? fading[s] : cplx_1;
    const cplx u = cplx_mul(cplx_conj(h), received[s]);  // the matched filter's output
    const double e = cplx_norm(h);
    double *out = llr + std::int64_t(s) * q;
    if (a.quadrature) {
      zu::axis_llrs(a, u.r, e, n0, demapper, out, 2);
      zu::axis_llrs(a, u.i, e, n0, demapper, out + 1, 2);
    } else {
      zu::axis_llrs(a, u.r, e, n0, demapper, out, 1);
    }
  }
  return llr;
}

}  // extern "C"
