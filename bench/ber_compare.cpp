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

int main(int argc, char **argv) {
  const long long max_bits = argc > 1 ? atoll(argv[1]) : 10000000LL;
  const double amplitude = argc > 2 ? atof(argv[2]) : 32.0;
  const int seed = argc > 3 ? atoi(argv[3]) : 1;
  const idx_t frame = 10000;

  imat g = imat_new(1, 2);
  g[0][0] = zu_cc_generators_conv_code_6[0];
  g[0][1] = zu_cc_generators_conv_code_6[1];
  auto *code = zu_convolutional_code_t_instanciate(
      static_cast<zu_convolutional_code_t *>(std::malloc(sizeof(zu_convolutional_code_t))), 0, g, 0);
  imat_delete(g);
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
      // libfec takes the output of generator 133 first: our encoder sends
      // the output of column 1 (171) first, so each pair is swapped.
      for (idx_t t = 0; t < steps; t++)
        for (int j = 0; j < 2; j++) {
          const double s = std::nearbyint(127.5 - amplitude * received[2 * t + 1 - j]);
          symbols[2 * t + j] = static_cast<unsigned char>(s < 0 ? 0 : s > 255 ? 255 : s);
        }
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
