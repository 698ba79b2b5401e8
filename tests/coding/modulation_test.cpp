// Gray-mapped QAM held to the constellations written out here: the points
// and their Gray neighbours, bit LLRs against the densities summed over
// every point, and the symbol and bit error rates of uncoded transmission
// over AWGN against their closed forms, with seeded simulations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/diagnostic_lines.hpp"
#include "zu/zu.h"

namespace {

using zu_test::warning_line;
using Point = std::complex<long double>;

// Each constellation as written in its documentation: the unscaled
// amplitude of every axis label (index = label), and the mean energy the
// points are divided by.
struct Written {
  zu_modulation_t modulation;
  const char *name;
  int axis_bits;
  bool quadrature;
  std::vector<int> amplitude;
  double energy;
};
const Written kWritten[] = {
    {ZU_MODULATION_BPSK, "bpsk", 1, false, {+1, -1}, 1.0},
    {ZU_MODULATION_QPSK, "qpsk", 1, true, {+1, -1}, 2.0},
    // 00 +3, 01 +1, 11 -1, 10 -3
    {ZU_MODULATION_QAM16, "16qam", 2, true, {+3, +1, -3, -1}, 10.0},
    // 000 +7, 001 +5, 011 +3, 010 +1, 110 -1, 111 -3, 101 -5, 100 -7
    {ZU_MODULATION_QAM64, "64qam", 3, true, {+7, +5, +1, +3, -7, -5, -1, -3}, 42.0},
};

int bits_of(const Written &w) { return w.quadrature ? 2 * w.axis_bits : 1; }
int bit(unsigned label, int q, int j) { return (label >> (q - 1 - j)) & 1; }

// The point of the q-bit label l (b0 its most significant bit): b0, b2, ...
// spell the I label, b1, b3, ... the Q label.
Point written_point(const Written &w, unsigned l) {
  const int q = bits_of(w);
  unsigned il = 0, ql = 0;
  for (int j = 0; j < q; j += 2) il = (il << 1) | bit(l, q, j);
  for (int j = 1; j < q; j += 2) ql = (ql << 1) | bit(l, q, j);
  const long double s = 1.0L / std::sqrt((long double)w.energy);
  return {w.amplitude[il] * s, w.quadrature ? w.amplitude[ql] * s : 0.0L};
}

TEST(Modulation, PointsAreTheWrittenConstellations) {
  for (const Written &w : kWritten) {
    SCOPED_TRACE(w.name);
    const int q = bits_of(w), M = 1 << q;
    EXPECT_EQ(zu_modulation_bits(w.modulation), q);
    EXPECT_STREQ(zu_modulation_name(w.modulation), w.name);
    EXPECT_EQ(zu_modulation_by_name(w.name), int(w.modulation));
    cvec points = zu_modulation_constellation(w.modulation);
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(cvec_length(points), M);
    // Every label in turn through the modulator: the same points.
    bvec bits = bvec_new(M * q);
    for (int l = 0; l < M; l++)
      for (int j = 0; j < q; j++) bits[l * q + j] = byte(bit(l, q, j) ? 1 + l % 3 : 0);  // any non-zero is a 1
    cvec symbols = zu_modulate(w.modulation, bits);
    ASSERT_NE(symbols, nullptr);
    ASSERT_EQ(cvec_length(symbols), M);
    double energy = 0.0;
    for (int l = 0; l < M; l++) {
      const Point p = written_point(w, l);
      EXPECT_DOUBLE_EQ(points[l].r, double(p.real())) << l;
      EXPECT_DOUBLE_EQ(points[l].i, double(p.imag())) << l;
      EXPECT_TRUE(cplx_eq(symbols[l], points[l])) << l;
      energy += cplx_norm(points[l]);
    }
    EXPECT_NEAR(energy / M, 1.0, 1e-15);
    // Gray: the points at the least distance differ in exactly one bit.
    // A square of side L has 2 L (L - 1) such pairs (BPSK one).
    double least = INFINITY;
    for (int a = 0; a < M; a++)
      for (int b = a + 1; b < M; b++) least = std::min(least, cplx_mod(cplx_sub(points[a], points[b])));
    EXPECT_NEAR(least, 2.0 / std::sqrt(w.energy), 1e-15);
    int pairs = 0;
    for (int a = 0; a < M; a++)
      for (int b = a + 1; b < M; b++)
        if (cplx_mod(cplx_sub(points[a], points[b])) < least * (1 + 1e-9)) {
          pairs++;
          EXPECT_EQ(__builtin_popcount(unsigned(a ^ b)), 1) << a << " and " << b;
        }
    const int side = 1 << w.axis_bits;
    EXPECT_EQ(pairs, w.quadrature ? 2 * side * (side - 1) : 1);
    cvec_delete(points);
    cvec_delete(symbols);
    bvec_delete(bits);
  }
  EXPECT_EQ(zu_modulation_by_name("16QAM"), int(ZU_MODULATION_QAM16));
  for (const char *name : {"qam16", "16qa", "16qamm", "", "8psk"}) EXPECT_EQ(zu_modulation_by_name(name), -1) << name;
  EXPECT_EQ(zu_modulation_by_name(nullptr), -1);
  EXPECT_EQ(zu_modulation_bits(zu_modulation_t(3)), -1);
  EXPECT_EQ(zu_modulation_name(zu_modulation_t(0)), nullptr);
}

// LLRs of one received symbol from the densities p(y | x) =
// exp(-|y - h x|^2 / N0) / (pi N0) summed over the points written out above,
// in long double. The factor common to every point, exp(max D) / (pi N0),
// is taken out so that far received values still give finite sums.
struct Reference {
  std::vector<long double> exact, max_log;
  long double largest_metric;  // max |D|, the scale of rounding errors
};
Reference brute_force_llrs(const Written &w, Point y, Point h, long double n0) {
  const int q = bits_of(w), M = 1 << q;
  std::vector<long double> d(M);
  for (int l = 0; l < M; l++) d[l] = -std::norm(y - h * written_point(w, l)) / n0;
  const long double top = *std::max_element(d.begin(), d.end());
  Reference r;
  r.largest_metric = 0;
  for (long double x : d) r.largest_metric = std::max(r.largest_metric, std::fabs(x));
  for (int j = 0; j < q; j++) {
    long double sum[2] = {0, 0}, best[2] = {-INFINITY, -INFINITY};
    for (int l = 0; l < M; l++) {
      sum[bit(l, q, j)] += std::exp(d[l] - top);
      best[bit(l, q, j)] = std::max(best[bit(l, q, j)], d[l]);
    }
    r.exact.push_back(std::log(sum[0]) - std::log(sum[1]));
    r.max_log.push_back(best[0] - best[1]);
  }
  return r;
}

struct Received {
  cplx y, h;
  double n0;
};

// Noisy symbols of random points over random gains (h = 1 among them), at
// low and high noise, and far values where exp(D) underflows in doubles.
std::vector<Received> received_cases(const Written &w, bool faded) {
  std::mt19937 rng(11 + bits_of(w) + 100 * faded);
  std::normal_distribution<double> normal;
  cvec points = zu_modulation_constellation(w.modulation);
  std::vector<Received> cases;
  for (double n0 : {0.01, 0.2, 1.0, 4.0})
    for (int k = 0; k < 64; k++) {
      const cplx h = faded ? cplx_new(normal(rng) / std::sqrt(2.0), normal(rng) / std::sqrt(2.0)) : cplx_1;
      const cplx x = points[rng() % cvec_length(points)];
      const double s = std::sqrt(n0 / 2);
      cases.push_back({cplx_add(cplx_mul(h, x), cplx_new(s * normal(rng), s * normal(rng))), h, n0});
    }
  cvec_delete(points);
  const cplx h = faded ? cplx_new(0.3, -1.1) : cplx_1;
  for (const cplx y : {cplx_new(6.0, 6.0), cplx_new(-4.0, 9.0), cplx_new(0.01, -7.5)})
    cases.push_back({y, h, 0.01});
  if (faded) cases.push_back({cplx_new(0.2, -0.4), cplx_new(1e-4, 2e-4), 0.5});  // a deep fade: LLRs near 0
  return cases;
}

TEST(Modulation, LlrsAreTheSumsOverTheConstellation) {
  for (const Written &w : kWritten)
    for (bool faded : {false, true}) {
      SCOPED_TRACE(std::string(w.name) + (faded ? " with gains" : " over AWGN"));
      const int q = bits_of(w);
      const std::vector<Received> cases = received_cases(w, faded);
      // Cases grouped by noise variance, as one call takes one N0.
      for (std::size_t first = 0; first < cases.size();) {
        std::size_t last = first;
        while (last < cases.size() && cases[last].n0 == cases[first].n0) last++;
        const idx_t n = idx_t(last - first);
        cvec y = cvec_new(n), h = cvec_new(n);
        for (idx_t i = 0; i < n; i++) y[i] = cases[first + i].y, h[i] = cases[first + i].h;
        for (zu_demapper_t demapper : {ZU_DEMAP_EXACT, ZU_DEMAP_MAX_LOG}) {
          vec llr = zu_demodulate_llr(w.modulation, y, faded ? h : nullptr, cases[first].n0, demapper);
          ASSERT_NE(llr, nullptr);
          ASSERT_EQ(vec_length(llr), n * q);
          for (idx_t i = 0; i < n; i++) {
            const Reference r = brute_force_llrs(w, {y[i].r, y[i].i}, {h[i].r, h[i].i}, cases[first].n0);
            const auto &want = demapper == ZU_DEMAP_EXACT ? r.exact : r.max_log;
            for (int j = 0; j < q; j++) {
              ASSERT_TRUE(std::isfinite(double(want[j])));
              EXPECT_NEAR(llr[i * q + j], double(want[j]), 1e-13 * double(1 + r.largest_metric))
                  << "demapper " << demapper << ", y = " << y[i].r << " + " << y[i].i << "i, h = " << h[i].r
                  << " + " << h[i].i << "i, n0 = " << cases[first].n0 << ", bit " << j;
            }
          }
          vec_delete(llr);
        }
        cvec_delete(y);
        cvec_delete(h);
        first = last;
      }
    }
}

// Gaussian tail.
double Q(double x) { return 0.5 * std::erfc(x / std::sqrt(2.0)); }

// Error rates of minimum-distance detection over AWGN, Es = 1.
//   SER: a square M-QAM errs unless both axes decide right; each sqrt(M)-PAM
//   axis errs with P = 2 (1 - 1/sqrt(M)) Q(sqrt(3 Es/N0 / (M - 1))) (the
//   half distance over sigma, its inner levels erring on both sides).
//   BER of the Gray axes, a the half distance over sigma, from the
//   probability of each decision region for each level sent, weighted by
//   the bits the labels differ in:
//     2-PAM  Q(a)                                      (BPSK, QPSK)
//     4-PAM  (3 Q(a) + 2 Q(3a) - Q(5a)) / 4            a^2 = 4/5 Eb/N0
//     8-PAM  (7 Q(a) + 6 Q(3a) - Q(5a) + Q(9a) - Q(13a)) / 12, a^2 = 2/7 Eb/N0
//   (the sign bit of 4-PAM errs with (Q(a) + Q(3a)) / 2, its magnitude bit
//   with (2 Q(a) + Q(3a) - Q(5a)) / 2).
double symbol_error_rate(zu_modulation_t m, double esn0) {
  if (m == ZU_MODULATION_BPSK) return Q(std::sqrt(2 * esn0));
  const double M = double(1 << int(m));
  const double p = 2 * (1 - 1 / std::sqrt(M)) * Q(std::sqrt(3 * esn0 / (M - 1)));
  return 1 - (1 - p) * (1 - p);
}
double bit_error_rate(zu_modulation_t m, double ebn0) {
  switch (m) {
    case ZU_MODULATION_BPSK:
    case ZU_MODULATION_QPSK: return Q(std::sqrt(2 * ebn0));
    case ZU_MODULATION_QAM16: {
      const double a = std::sqrt(0.8 * ebn0);
      return (3 * Q(a) + 2 * Q(3 * a) - Q(5 * a)) / 4;
    }
    case ZU_MODULATION_QAM64: {
      const double a = std::sqrt(2.0 / 7.0 * ebn0);
      return (7 * Q(a) + 6 * Q(3 * a) - Q(5 * a) + Q(9 * a) - Q(13 * a)) / 12;
    }
  }
  return NAN;
}

struct Tally {
  double symbols = 0, symbol_errors = 0, bit_errors = 0, squared_bit_errors = 0;
};

// Random bits sent over AWGN of variance n0 and decided from the signs of
// the max-log LLRs, which are the bits of the nearest point.
Tally simulate(zu_modulation_t m, double n0, std::int64_t symbols, zu_uint32_t seed) {
  const int q = int(m);
  const idx_t chunk = 1 << 16;
  zu_generator_t *g = zu_generator_new(seed);
  bvec bits = bvec_new(chunk * q);
  Tally t;
  for (std::int64_t done = 0; done < symbols; done += chunk) {
    const idx_t n = idx_t(std::min<std::int64_t>(chunk, symbols - done));
    bvec_set_length(bits, n * q);
    for (idx_t i = 0; i < n * q; i += 32) {
      const zu_uint32_t word = zu_generator_int32(g);
      for (idx_t j = i; j < std::min(n * q, i + 32); j++) bits[j] = byte((word >> (j - i)) & 1);
    }
    cvec x = zu_modulate(m, bits);
    cvec y = zu_channel_output(g, x, nullptr, n0);
    vec llr = zu_demodulate_llr(m, y, nullptr, n0, ZU_DEMAP_MAX_LOG);
    for (idx_t s = 0; s < n; s++) {
      int e = 0;
      for (int j = 0; j < q; j++) e += (llr[s * q + j] < 0) != (bits[s * q + j] != 0);
      t.symbol_errors += e > 0;
      t.bit_errors += e;
      t.squared_bit_errors += e * e;
    }
    t.symbols += n;
    cvec_delete(x);
    cvec_delete(y);
    vec_delete(llr);
  }
  bvec_delete(bits);
  zu_generator_delete(g);
  return t;
}

// Each point runs until some 50000 bit errors are expected: a tolerance of
// 4 standard deviations of the counts is then under 2 % of them, so that a
// rate 3 % off fails. The bit errors of one symbol are not independent, so
// their deviation comes from the spread of the per-symbol counts.
TEST(Modulation, UncodedErrorRatesOverAwgnAreTheClosedForms) {
  const struct {
    zu_modulation_t m;
    double ebn0_db;
  } points[] = {
      {ZU_MODULATION_BPSK, 0.0},  {ZU_MODULATION_BPSK, 4.0},  {ZU_MODULATION_QPSK, 1.0},
      {ZU_MODULATION_QPSK, 5.0},  {ZU_MODULATION_QAM16, 4.0}, {ZU_MODULATION_QAM16, 8.0},
      {ZU_MODULATION_QAM64, 8.0}, {ZU_MODULATION_QAM64, 12.0},
  };
  zu_uint32_t seed = 2024;
  for (const auto &p : points) {
    const int q = int(p.m);
    const double ebn0 = std::pow(10.0, p.ebn0_db / 10), n0 = zu_modulation_n0(p.m, p.ebn0_db, 1.0);
    EXPECT_NEAR(1 / n0, q * ebn0, 1e-12 * q * ebn0);
    const double ber = bit_error_rate(p.m, ebn0), ser = symbol_error_rate(p.m, 1 / n0);
    const std::int64_t symbols = std::int64_t(std::ceil(50000 / (q * ber)));
    const Tally t = simulate(p.m, n0, symbols, seed++);
    const double mean = t.bit_errors / t.symbols;
    const double bit_sd = std::sqrt(t.symbols * (t.squared_bit_errors / t.symbols - mean * mean));
    const double symbol_sd = std::sqrt(t.symbols * ser * (1 - ser));
    const double want_bits = ber * q * t.symbols, want_symbols = ser * t.symbols;
    SCOPED_TRACE(std::string(zu_modulation_name(p.m)) + " at " + std::to_string(p.ebn0_db) + " dB");
    EXPECT_NEAR(t.bit_errors, want_bits, 4 * bit_sd);
    EXPECT_NEAR(t.symbol_errors, want_symbols, 4 * symbol_sd);
    EXPECT_LT(4 * bit_sd, 0.02 * want_bits);
    EXPECT_LT(4 * symbol_sd, 0.02 * want_symbols);
    std::printf("%-6s Eb/N0 %4.1f dB: BER %.5f (closed form %.5f), SER %.5f (%.5f), %.0f symbols\n",
                zu_modulation_name(p.m), p.ebn0_db, t.bit_errors / (q * t.symbols), ber,
                t.symbol_errors / t.symbols, ser, t.symbols);
  }
}

TEST(Modulation, NoiseVarianceOfBpskIsTwiceTheChannelsSigmaSquared) {
  for (double ebn0_db : {-2.0, 0.0, 3.5, 10.0})
    for (double rate : {1.0, 0.5, 1.0 / 3}) {
      const double sigma = zu_awgn_sigma(ebn0_db, rate);
      EXPECT_NEAR(zu_modulation_n0(ZU_MODULATION_BPSK, ebn0_db, rate), 2 * sigma * sigma, 1e-15 * sigma * sigma);
      // 16-QAM puts 4 bits in one symbol of the same energy: a quarter of it.
      EXPECT_NEAR(zu_modulation_n0(ZU_MODULATION_QAM16, ebn0_db, rate), sigma * sigma / 2, 1e-15 * sigma * sigma);
    }
  for (double rate : {0.0, 1.5, double(NAN)}) EXPECT_TRUE(std::isnan(zu_modulation_n0(ZU_MODULATION_QPSK, 0, rate)));
  EXPECT_TRUE(std::isnan(zu_modulation_n0(zu_modulation_t(5), 0, 0.5)));
}

TEST(Modulation, RefusedArguments) {
  bvec six = bvec_new_zeros(6), eight = bvec_new_zeros(8);
  cvec four = cvec_new_zeros(4), three = cvec_new_zeros(3);
  const struct {
    const char *message;
    void *(*call)(bvec six, bvec eight, cvec four, cvec three);
  } cases[] = {
      {"zu_modulation_constellation: 3 is not a modulation",
       [](bvec, bvec, cvec, cvec) -> void * { return zu_modulation_constellation(zu_modulation_t(3)); }},
      {"zu_modulate: 7 is not a modulation",
       [](bvec, bvec e, cvec, cvec) -> void * { return zu_modulate(zu_modulation_t(7), e); }},
      {"zu_modulate: no bits",
       [](bvec, bvec, cvec, cvec) -> void * { return zu_modulate(ZU_MODULATION_QAM16, nullptr); }},
      {"zu_modulate: 6 bits do not make whole symbols of 4 bits",
       [](bvec s, bvec, cvec, cvec) -> void * { return zu_modulate(ZU_MODULATION_QAM16, s); }},
      {"zu_demodulate_llr: 0 is not a modulation",
       [](bvec, bvec, cvec f, cvec) -> void * {
         return zu_demodulate_llr(zu_modulation_t(0), f, nullptr, 1.0, ZU_DEMAP_EXACT);
       }},
      {"zu_demodulate_llr: 2 is not a demapper",
       [](bvec, bvec, cvec f, cvec) -> void * {
         return zu_demodulate_llr(ZU_MODULATION_QPSK, f, nullptr, 1.0, zu_demapper_t(2));
       }},
      {"zu_demodulate_llr: no received symbols",
       [](bvec, bvec, cvec, cvec) -> void * {
         return zu_demodulate_llr(ZU_MODULATION_QPSK, nullptr, nullptr, 1.0, ZU_DEMAP_EXACT);
       }},
      {"zu_demodulate_llr: 3 gains for 4 symbols",
       [](bvec, bvec, cvec f, cvec t) -> void * {
         return zu_demodulate_llr(ZU_MODULATION_QPSK, f, t, 1.0, ZU_DEMAP_EXACT);
       }},
      {"zu_demodulate_llr: the noise variance 0 is not positive and finite",
       [](bvec, bvec, cvec f, cvec) -> void * {
         return zu_demodulate_llr(ZU_MODULATION_QPSK, f, nullptr, 0.0, ZU_DEMAP_EXACT);
       }},
      {"zu_demodulate_llr: the noise variance -1 is not positive and finite",
       [](bvec, bvec, cvec f, cvec) -> void * {
         return zu_demodulate_llr(ZU_MODULATION_QPSK, f, nullptr, -1.0, ZU_DEMAP_MAX_LOG);
       }},
      {"zu_demodulate_llr: the noise variance inf is not positive and finite",
       [](bvec, bvec, cvec f, cvec) -> void * {
         return zu_demodulate_llr(ZU_MODULATION_QPSK, f, nullptr, INFINITY, ZU_DEMAP_EXACT);
       }},
      {"zu_demodulate_llr: the noise variance nan is not positive and finite",
       [](bvec, bvec, cvec f, cvec) -> void * {
         return zu_demodulate_llr(ZU_MODULATION_QPSK, f, nullptr, NAN, ZU_DEMAP_EXACT);
       }},
  };
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.call(six, eight, four, three), nullptr) << c.message;
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::MatchesRegex(warning_line(c.message)));
  }
  bvec_delete(six);
  bvec_delete(eight);
  cvec_delete(four);
  cvec_delete(three);
}

// What is not refused: no symbols give no LLRs, and NaN spoils its own
// symbol's LLRs only.
TEST(Modulation, EmptyAndNanInputs) {
  bvec none = bvec_new(0);
  cvec empty = zu_modulate(ZU_MODULATION_QAM64, none);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(cvec_length(empty), 0);
  vec no_llrs = zu_demodulate_llr(ZU_MODULATION_QAM64, empty, empty, 1.0, ZU_DEMAP_EXACT);
  ASSERT_NE(no_llrs, nullptr);
  EXPECT_EQ(vec_length(no_llrs), 0);
  cvec y = cvec_new_zeros(2), h = cvec_new(2);
  y[0] = cplx_new(NAN, 0.5), y[1] = cplx_new(0.3, 0.1);
  h[0] = h[1] = cplx_1;
  for (cvec gains : {cvec(nullptr), h}) {
    vec llr = zu_demodulate_llr(ZU_MODULATION_QAM16, y, gains, 0.5, ZU_DEMAP_MAX_LOG);
    for (int j = 0; j < 4; j++) {
      EXPECT_TRUE(std::isnan(llr[j])) << j;
      EXPECT_TRUE(std::isfinite(llr[4 + j])) << j;
    }
    vec_delete(llr);
  }
  h[1] = cplx_new(0.0, NAN);
  vec llr = zu_demodulate_llr(ZU_MODULATION_BPSK, y, h, 0.5, ZU_DEMAP_EXACT);
  EXPECT_TRUE(std::isnan(llr[1]));
  vec_delete(llr);
  for (cvec v : {empty, y, h}) cvec_delete(v);
  vec_delete(no_llrs);
  bvec_delete(none);
}

}  // namespace
