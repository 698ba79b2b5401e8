// The bit error rate of the 64-state code (133, 171 octal) decoded by
// bersim and by libfec's portable Viterbi decoder of the same code, on the
// same noisy frames: bersim's frames (random bits, a zero tail, BPSK,
// Gaussian noise from the frame's own stream), which zu_viterbi_decode
// takes as label log-likelihoods and libfec as 8-bit soft symbols
// 127.5 - amplitude x value, rounded and clipped to 0 .. 255 (0 a certain 0
// bit, 255 a certain 1).
//
//   ber_compare [bits per point (10^7)] [amplitude (32)] [seed (1)] [from dB (1)] [to dB (6)]
//
// Prints, for Eb/N0 from 1 to 6 dB (whole decibels), the bits sent and both error counts;
// libzu's are those of
//   bersim --ebn0 1:6:1 --frame 10000 --bits N --errors 1e18 --seed S
// and the last columns say whether the two counts differ by more than
// their statistical error (two standard deviations of the difference).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
#include <fec.h>
}

#include "bersim/simulation.hpp"
#include "fec_symbols.hpp"
#include "zu/channel.h"

int main(int argc, char **argv) {
  const long long max_bits = argc > 1 ? atoll(argv[1]) : 10000000LL;
  const double amplitude = argc > 2 ? atof(argv[2]) : 32.0;
  const std::uint32_t seed = argc > 3 ? std::uint32_t(atoll(argv[3])) : 1u;
  const int from = argc > 4 ? atoi(argv[4]) : 1, to = argc > 5 ? atoi(argv[5]) : 6;
  const int frame = 10000;

  bersim::Code_polynomials polys;
  bersim::parse_code("133,171", polys);
  const bersim::Code code(polys);
  bersim::Frame_worker worker(code, frame);
  const std::size_t steps = std::size_t(worker.steps());
  std::vector<unsigned char> symbols(2 * steps), packed(frame / 8 + 1);
  void *fec = create_viterbi27_port(frame);

  std::printf("# %lld bits per point, soft symbols 127.5 - %g x value, seed %u\n", max_bits, amplitude, seed);
  std::printf("Eb/N0 (dB)        bits   libzu errors  libzu BER   libfec errors  libfec BER  difference/sd\n");
  for (int db = from; db <= to; db++) {
    const double sigma = zu_awgn_sigma(db, 0.5);
    long long sent = 0, ours = 0, theirs = 0;
    for (std::uint64_t f = 0; sent + frame <= max_bits; ++f) {
      ours += worker.run(seed, db, sigma, f);
      to_fec_symbols(worker.received(), steps, amplitude, symbols.data());
      init_viterbi27_port(fec, 0);
      update_viterbi27_blk_port(fec, symbols.data(), int(steps));
      chainback_viterbi27_port(fec, packed.data(), frame, 0);
      for (int i = 0; i < frame; i++) theirs += ((packed[i / 8] >> (7 - i % 8)) & 1) != worker.bits()[i];
      sent += frame;
    }
    // The counts as Poisson: the difference's standard deviation is about
    // the square root of their sum.
    const double sd = std::sqrt(double(ours + theirs));
    std::printf("%10d %11lld %14lld  %.3e %15lld  %.3e  %13.2f\n", db, sent, ours, double(ours) / double(sent),
                theirs, double(theirs) / double(sent), sd > 0 ? double(ours - theirs) / sd : 0.0);
    std::fflush(stdout);
  }
  delete_viterbi27_port(fec);
  return 0;
}
