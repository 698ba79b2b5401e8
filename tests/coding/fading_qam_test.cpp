// Uncoded QPSK, 16-QAM and 64-QAM over fast Rayleigh fading, the gains
// known to the demapper, against their closed forms: Gray QAM's bit error
// rate over Gaussian noise is a sum of terms c Q(k sqrt(a u g)) in the
// symbol's gain u = |h|^2, and over u ~ Exp(1) each term averages to
//   E[Q(sqrt(2 x u))] = (1/2)(1 - sqrt(x / (1 + x))),  x = k^2 a g / 2.
// The nearest point decides each bit, as the max-log LLRs' signs do; for
// QPSK the exact LLRs decide alike. A simulation through zu_modulate,
// zu_rayleigh_fading, zu_channel_output and zu_demodulate_llr holds the
// whole faded chain of the rectangular constellations to it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "zu/zu.h"

namespace {

double faded_q(double x) { return 0.5 * (1 - std::sqrt(x / (1 + x))); }

// The closed forms, in g = Eb/N0.
double qpsk(double g) { return faded_q(g); }
double qam16(double g) {
  const double x = 0.4 * g;  // Q(k sqrt(0.8 g u))
  return (3 * faded_q(x) + 2 * faded_q(9 * x) - faded_q(25 * x)) / 4;
}
double qam64(double g) {
  const double x = g / 7;  // Q(k sqrt(2 g u / 7))
  return (7 * faded_q(x) + 6 * faded_q(9 * x) - faded_q(25 * x) + faded_q(81 * x) - faded_q(169 * x)) / 12;
}

struct Tally {
  double symbols = 0, bit_errors = 0, squared = 0;  // squared: of each symbol's bit errors
};

// Symbols of random bits, one fade each, decided from the LLRs' signs.
Tally simulate(zu_modulation_t m, zu_demapper_t demapper, double n0, std::int64_t symbols, zu_uint32_t seed) {
  const int q = int(m);
  const idx_t chunk = 4096;
  zu_generator_t *g = zu_generator_new(seed);
  bvec bits = bvec_new(chunk * q);
  Tally t;
  for (std::int64_t done = 0; done < symbols; done += chunk) {
    for (idx_t i = 0; i < chunk * q; i++) bits[i] = byte(zu_generator_int32(g) >> 31);
    cvec x = zu_modulate(m, bits);
    cvec h = zu_rayleigh_fading(g, chunk, 1);
    cvec y = zu_channel_output(g, x, h, n0);
    vec llr = zu_demodulate_llr(m, y, h, n0, demapper);
    for (idx_t s = 0; s < chunk; s++) {
      int e = 0;
      for (int j = 0; j < q; j++) e += (llr[s * q + j] < 0) != (bits[s * q + j] != 0);
      t.bit_errors += e;
      t.squared += double(e) * e;
    }
    t.symbols += double(chunk);
    for (cvec v : {x, h, y}) cvec_delete(v);
    vec_delete(llr);
  }
  bvec_delete(bits);
  zu_generator_delete(g);
  return t;
}

// Each point expects some 60000 bit errors; the bits of one symbol share
// its fade and noise, so the deviation of the count comes from the spread
// of the per-symbol counts (fades are independent from symbol to symbol).
// Four such deviations stay under 2.5 % of the count.
TEST(Fading, UncodedQamOverFastRayleighFadingIsTheClosedForm) {
  const struct {
    zu_modulation_t m;
    zu_demapper_t demapper;
    double (*ber)(double);
    double ebn0_db;
  } points[] = {
      {ZU_MODULATION_QPSK, ZU_DEMAP_EXACT, qpsk, 0.0},     {ZU_MODULATION_QPSK, ZU_DEMAP_EXACT, qpsk, 20.0},
      {ZU_MODULATION_QPSK, ZU_DEMAP_MAX_LOG, qpsk, 10.0},  {ZU_MODULATION_QAM16, ZU_DEMAP_MAX_LOG, qam16, 5.0},
      {ZU_MODULATION_QAM16, ZU_DEMAP_MAX_LOG, qam16, 20.0}, {ZU_MODULATION_QAM64, ZU_DEMAP_MAX_LOG, qam64, 10.0},
      {ZU_MODULATION_QAM64, ZU_DEMAP_MAX_LOG, qam64, 25.0},
  };
  zu_uint32_t seed = 31;
  for (const auto &p : points) {
    const int q = int(p.m);
    const double ber = p.ber(std::pow(10.0, p.ebn0_db / 10));
    const std::int64_t symbols = std::int64_t(std::ceil(60000 / (q * ber)));
    const Tally t = simulate(p.m, p.demapper, zu_modulation_n0(p.m, p.ebn0_db, 1.0), symbols, seed++);
    const double mean = t.bit_errors / t.symbols, sd = std::sqrt(t.symbols * (t.squared / t.symbols - mean * mean));
    const double want = ber * q * t.symbols;
    SCOPED_TRACE(std::string(zu_modulation_name(p.m)) + (p.demapper == ZU_DEMAP_EXACT ? " exact" : " max-log") +
                 " at " + std::to_string(p.ebn0_db) + " dB");
    EXPECT_NEAR(t.bit_errors, want, 4 * sd);
    EXPECT_LT(4 * sd, 0.025 * want);
    std::printf("fast Rayleigh, %-6s Eb/N0 %4.1f dB: BER %.6f (closed form %.6f), %.0f symbols\n",
                zu_modulation_name(p.m), p.ebn0_db, t.bit_errors / (q * t.symbols), ber, t.symbols);
  }
}

}  // namespace
