// The bit error rate of the 64-state code (133, 171 octal) decoded by
// zu_viterbi_decode and by libfec's portable Viterbi decoder of the same
// code, on the same noisy frames: ber_curve's channel (random bits, a zero
// tail, BPSK, Gaussian noise from libzu's generator); libzu's decoder gets
// the log-likelihoods of the received values, libfec's their 8-bit soft
// symbols 127.5 - amplitude x value, rounded and clipped to 0 .. 255 (0 a
// certain 0 bit, 255 a certain 1).
//
//   ber_compare [bits per point (10^7)] [amplitude (32)] [seed (1)]
//
// Prints, for Eb/N0 from 1 to 6 dB, the bits sent and both error counts.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
#include <fec.h>
}

#include "ber_channel.h"
#include "fec_symbols.hpp"

int main(int argc, char **argv) {
  const long long max_bits = argc > 1 ? atoll(argv[1]) : 10000000LL;
  const double amplitude = argc > 2 ? atof(argv[2]) : 32.0;
  const int seed = argc > 3 ? atoi(argv[3]) : 1;
  const idx_t frame = 10000;

  zu_convolutional_code_t *code = ber_code_133_171();
  const idx_t steps = frame + code->memory;
  bvec bits = bvec_new_zeros(steps);
  mat metrics = mat_new(code->nb_outputs, steps);
  std::vector<double> received(2 * std::size_t(steps));
  std::vector<unsigned char> symbols(2 * std::size_t(steps)), packed(frame / 8 + 1);
  void *fec = create_viterbi27_port(frame);
  zu_seed(seed);

  std::printf("# %lld bits per point, soft symbols 127.5 - %g x value, seed %d\n", max_bits, amplitude, seed);
  std::printf("Eb/N0 (dB)        bits   libzu errors  libzu BER   libfec errors  libfec BER\n");
  for (int db = 1; db <= 6; db++) {
    const double sigma = ber_sigma(db, 0.5);
    long long sent = 0, ours = 0, theirs = 0;
    while (sent < max_bits) {
      ber_random_bits(bits, frame);
      bvec coded = code->encode(code, bits);
      ber_bpsk_awgn(coded, sigma, received.data());
      ber_label_metrics(received.data(), 2, sigma, metrics);
      bvec decoded = zu_viterbi_decode(code, metrics);
      to_fec_symbols(received.data(), std::size_t(steps), amplitude, symbols.data());
      init_viterbi27_port(fec, 0);
      update_viterbi27_blk_port(fec, symbols.data(), steps);
      chainback_viterbi27_port(fec, packed.data(), frame, 0);
      for (idx_t i = 0; i < frame; i++) {
        ours += decoded[i] != bits[i];
        theirs += ((packed[i / 8] >> (7 - i % 8)) & 1) != bits[i];
      }
      sent += frame;
      bvec_delete(coded);
      bvec_delete(decoded);
    }
    std::printf("%10d %11lld %14lld  %.3e %15lld  %.3e\n", db, sent, ours, double(ours) / double(sent), theirs,
                double(theirs) / double(sent));
    std::fflush(stdout);
  }
  delete_viterbi27_port(fec);
  mat_delete(metrics);
  bvec_delete(bits);
  code->super.destructor(&code->super);
  return 0;
}
