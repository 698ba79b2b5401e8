// The closed forms bersim's points are read against: the bit error rate of
// uncoded Gray-mapped QAM over Gaussian noise and over Rayleigh fading, and
// the pairwise error probabilities that turn a code's distance spectrum
// into a union bound on other channels than soft BPSK over Gaussian noise.
//
// Eb/N0 is in dB throughout and counts the energy of R bits per coded bit
// (R the code's rate, 1 uncoded), Es = 1 per symbol of q bits: the noise
// variance is N0 = 1 / (q R Eb/N0), N0 / 2 per axis.
#pragma once

#include "link.hpp"

namespace bersim {

// Q(x) = P(N(0, 1) > x).
double q_function(double x);

// The bit error rate of q-bit Gray-mapped square QAM (q = 1: BPSK, 2: QPSK,
// 4: 16-QAM, 6: 64-QAM; the mapping of zu/modulation.h, two Gray-coded PAM
// axes) when each bit is decided as the nearest point has it, averaged over
// the points and the bits. Exact: the probability that the noise carries
// each point into the decision interval of each other level of its axis,
// a sum of Q functions of (boundary - amplitude) / sigma. Over Rayleigh
// fading with the gain known (y / h against the points), each Q(|h| x) is
// averaged over |h|^2 ~ Exp(1) in closed form,
//   E Q(|h| x) = (1 - x / sqrt(2 + x^2)) / 2,
// which is the mean over the frames of block fading as well as over the
// symbols of fast fading. BPSK over Rayleigh fading is then
// (1 - sqrt(g / (1 + g))) / 2, g = R Eb/N0.
double uncoded_ber(int bits_per_symbol, Channel channel, double ebn0_db, double rate = 1.0);

// The probability that maximum-likelihood decoding of BPSK prefers a
// codeword at Hamming distance d to the one sent, with coded bits of
// energy R Eb:
//   soft, Gaussian noise         Q(sqrt(2 d R Eb/N0))
//   soft, fast Rayleigh fading   ((1 - mu) / 2)^d sum_{j < d} C(d - 1 + j, j) ((1 + mu) / 2)^j,
//                                mu = sqrt(g / (1 + g)), g = R Eb/N0 (the d bits fade
//                                independently; maximum-ratio combining of d branches)
//   hard decisions               the binary symmetric channel of crossover p: more than d / 2
//                                of the d bits wrong, and half the ties (d even)
double pairwise_error_soft_awgn(int d, double ebn0_db, double rate);
double pairwise_error_soft_rayleigh(int d, double ebn0_db, double rate);
double pairwise_error_hard(int d, double p);

}  // namespace bersim
