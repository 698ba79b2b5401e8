/*
 * zu/modulation.h — Gray-mapped BPSK, QPSK, 16-QAM and 64-QAM: the
 * modulator from bits to complex symbols, and the bit LLR demappers for a
 * receiver that knows the complex gain of each symbol.
 *
 * Constellations. A modulation sends q bits per symbol (1, 2, 4 or 6) as
 * one of M = 2^q points of unit average energy (Es = E|x|^2 = 1). Every one
 * is a square QAM, the product of two Gray-coded PAM axes of m = q/2 bits
 * each (BPSK: the in-phase axis alone, m = 1):
 *
 *   - Bits. The q bits b0 .. b(q-1) of a symbol are taken in the order of
 *     the bit vector (symbol s holds bits s*q .. s*q + q - 1). The even
 *     ones b0, b2, b4 form the in-phase (I, real part) label, the odd ones
 *     b1, b3, b5 the quadrature (Q, imaginary part) label, the first of each
 *     its most significant bit. So b0 and b1 pick the quadrant, and the
 *     bits of a symbol alternate between the axes as they are sent.
 *   - Axis. An m-bit label g is the binary-reflected Gray code of the level
 *     index k (g = k XOR (k >> 1)), and level k has the amplitude
 *     L - 1 - 2k, L = 2^m: label 0 is the largest positive amplitude, the
 *     first bit of a label is the sign (0 for positive), and labels of
 *     neighbouring amplitudes differ in one bit. 4-PAM (16-QAM):
 *       00 -> +3, 01 -> +1, 11 -> -1, 10 -> -3
 *     8-PAM (64-QAM):
 *       000 -> +7, 001 -> +5, 011 -> +3, 010 -> +1,
 *       110 -> -1, 111 -> -3, 101 -> -5, 100 -> -7
 *   - Scale. The amplitudes are multiplied by 1/sqrt(Es') with Es' the mean
 *     energy of the unscaled points: 1 (BPSK), 2 (QPSK), 10 (16-QAM), 42
 *     (64-QAM). BPSK sends 0 as +1 and 1 as -1, as zu/channel.h does; QPSK
 *     sends (1 - 2 b0 + i (1 - 2 b1)) / sqrt(2).
 *
 * Neighbouring points (at the least distance, 2/sqrt(Es')) differ in one bit.
 *
 * Channel. The receiver gets y = h x + n for each symbol x, with a complex
 * gain h it knows (1 over plain AWGN; zu/fading.h draws Rayleigh gains) and
 * circular complex Gaussian noise n of variance N0 = E|n|^2: its real and
 * imaginary parts are independent with variance sigma^2 = N0 / 2 each. With
 * Es = 1, Es/N0 = 1 / N0, and Eb/N0 = Es/N0 / (q R) for a code of rate R
 * (zu_modulation_n0). For BPSK, N0 = 2 sigma^2 with the sigma of
 * zu_awgn_sigma: the same channel on the real axis.
 *
 * LLRs. The LLR of a bit is ln(P(b = 0 | y) / P(b = 1 | y)) with equally
 * likely bits, positive for a 0 (zu/siso.h): one LLR per bit, in the order
 * of the bits the modulator took. With the distance metric
 * D(x) = -|y - h x|^2 / N0 of each point x,
 *
 *   exact    LLR(b_j) = ln sum_{x: b_j = 0} e^D(x) - ln sum_{x: b_j = 1} e^D(x)
 *   max-log  LLR(b_j) = max_{x: b_j = 0} D(x)  - max_{x: b_j = 1} D(x)
 *
 * The sums are taken relative to their largest term (log-sum-exp), so that
 * neither underflows however large the distances; the exact LLR then lies
 * within ln(M/2) of the max-log one. Because the constellation is a product
 * of its axes, each bit's LLR only depends on its own axis of conj(h) y,
 * which the demappers use: an I bit sees Re(conj(h) y) against the
 * amplitudes a of its axis with D(a) = (2 a Re(conj(h) y) - |h|^2 a^2) / N0,
 * a Q bit the imaginary part. The result is the one of the sums over the
 * whole constellation, to rounding. A gain h = 0 gives LLRs of 0; BPSK
 * reads the real part of conj(h) y alone. NaN in y or h gives NaN LLRs of
 * that symbol.
 * The signs of max-log LLRs are the bits of the point nearest to y / h
 * (negative for a 1); the exact ones decide each bit by its own
 * a-posteriori probability.
 */
#ifndef ZU_MODULATION_H
#define ZU_MODULATION_H

#include "zu/types.h"
#include "zu/vec.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A modulation; its value is its number of bits per symbol. */
typedef enum zu_modulation_e {
  ZU_MODULATION_BPSK = 1,
  ZU_MODULATION_QPSK = 2,
  ZU_MODULATION_QAM16 = 4,
  ZU_MODULATION_QAM64 = 6
} zu_modulation_t;

typedef enum zu_demapper_e {
  ZU_DEMAP_EXACT = 0,   /* log-sum-exp over the constellation */
  ZU_DEMAP_MAX_LOG = 1  /* the difference of the nearest points */
} zu_demapper_t;

/* Bits per symbol of a modulation, or -1 for a value that is none. */
int zu_modulation_bits(zu_modulation_t modulation);

/* "bpsk", "qpsk", "16qam", "64qam"; NULL for a value that is none. */
const char *zu_modulation_name(zu_modulation_t modulation);

/* The modulation of a name of zu_modulation_name, in any case ("16QAM"),
 * or -1 for another name or NULL. */
int zu_modulation_by_name(const char *name);

/* The noise variance N0 = E|n|^2 for Eb/N0 in decibels, Es = 1 and a code
 * of rate R in (0, 1]: 1 / (q R 10^(ebn0_db / 10)). NaN for a rate outside
 * (0, 1] or an unknown modulation. */
double zu_modulation_n0(zu_modulation_t modulation, double ebn0_db, double rate);

/* New cvec of the M points: element l is the symbol of the bits whose
 * q-bit label (b0 the most significant bit) is l. Warns
 *   "zu_modulation_constellation: <what is wrong>"
 * and returns NULL for an unknown modulation. */
cvec zu_modulation_constellation(zu_modulation_t modulation);

/* New cvec of length(bits) / q symbols (a non-zero bit is a 1). Warns
 *   "zu_modulate: <what is wrong>"
 * and returns NULL for an unknown modulation, no bits (NULL) or a length
 * that is not a multiple of q. */
cvec zu_modulate(zu_modulation_t modulation, bvec bits);

/* New vector of q LLRs per received symbol (see above), for noise variance
 * n0 = E|n|^2 > 0 (finite) and the known gains `fading`, one per symbol,
 * or NULL for h = 1. Warns
 *   "zu_demodulate_llr: <what is wrong>"
 * and returns NULL for an unknown modulation or demapper, no received
 * symbols, gains of another length, a noise variance that is not positive
 * and finite, or more LLRs than one vector holds. */
vec zu_demodulate_llr(zu_modulation_t modulation, cvec received, cvec fading, double n0, zu_demapper_t demapper);

#ifdef __cplusplus
}
#endif

#endif /* ZU_MODULATION_H */
