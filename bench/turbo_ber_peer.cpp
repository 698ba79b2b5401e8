// The error rates of the LTE turbo code decoded by libzu and by IT++'s
// Turbo_Codec (generators 13, 15 over feedback 13, the same QPP
// interleaver, LOGMAX with the same extrinsic scaling and iterations), on
// the same frames: the same information bits, and the same noise on each
// systematic and parity bit of the K steps (each decoder's tail bits get
// the remaining noise values in its own order). The figures held by
// tests/coding/turbo_peer_rates_test.cpp come from this program.
//
//   turbo_ber_peer [frames (8000)] [Eb/N0 in dB (0.6)] [seed (1)] [K (6144)]
//
// Prints both decoders' frame and bit error rates (floats and 16 bits for
// libzu), the frames on which only one of them erred, and how many
// standard deviations of the paired difference separate their frame error
// rates.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <itpp/comm/turbo.h>

#include "zu/generator.h"
#include "zu/turbo.h"

int main(int argc, char **argv) {
  const int frames = argc > 1 ? atoi(argv[1]) : 8000;
  const double db = argc > 2 ? atof(argv[2]) : 0.6;
  const zu_uint32_t seed = argc > 3 ? zu_uint32_t(atoll(argv[3])) : 1u;
  const int K = argc > 4 ? atoi(argv[4]) : 6144;
  zu_turbo_code_t *code = zu_turbo_code_new_lte(K);
  if (!code || frames < 1) return 2;
  const int N = zu_turbo_code_n(code), S = K + 4;  // S: the length of each stream
  const double sigma = std::sqrt(N / (2.0 * K * std::pow(10.0, db / 10)));

  ivec p = zu_turbo_code_interleaver(code);
  itpp::ivec interleaver(K);
  for (int i = 0; i < K; i++) interleaver[i] = p[i];
  ivec_delete(p);
  const zu_turbo_options_t defaults = zu_turbo_options_default();
  itpp::Turbo_Codec peer;
  const itpp::ivec generators = "013 015";
  peer.set_parameters(generators, generators, 4, interleaver, defaults.iterations, "LOGMAX", defaults.scaling, false);
  peer.set_awgn_channel_parameters(1.0, 2 * sigma * sigma);

  zu_turbo_decoder_t *ours[2];
  for (int a = 0; a < 2; a++) {
    zu_turbo_options_t o = defaults;
    o.arithmetic = a ? ZU_TURBO_INT16 : ZU_TURBO_FLOAT;
    ours[a] = zu_turbo_decoder_new(code, &o);
  }
  zu_generator_t *g = zu_generator_new(seed);
  std::vector<double> noise(static_cast<std::size_t>(N)), llr(static_cast<std::size_t>(N));
  std::vector<byte> decided(static_cast<std::size_t>(K));
  bvec b = bvec_new(K);
  itpp::bvec info(K), peer_coded, peer_decided;
  long frame_errors[3] = {0, 0, 0}, bit_errors[3] = {0, 0, 0}, only_ours = 0, only_peer = 0;
  for (int f = 0; f < frames; f++) {
    for (int k = 0; k < K; k++) b[k] = byte(zu_generator_int32(g) & 1u), info[k] = b[k];
    bvec x = zu_turbo_encode(code, b);
    peer.encode(info, peer_coded);
    if (peer_coded.size() != N) return std::fprintf(stderr, "IT++ sends %d bits, not %d\n", peer_coded.size(), N), 1;
    for (int k = 0; k < K; k++)
      if (int(peer_coded[3 * k]) != x[k] || int(peer_coded[3 * k + 1]) != x[S + k] || int(peer_coded[3 * k + 2]) != x[2 * S + k])
        return std::fprintf(stderr, "IT++'s step %d is not that of the LTE encoder\n", k), 1;
    zu_generator_randn(g, noise.data(), noise.size());
    for (int j = 0; j < N; j++) llr[std::size_t(j)] = 2 * ((x[j] ? -1.0 : 1.0) + sigma * noise[std::size_t(j)]) / (sigma * sigma);
    itpp::vec y(N);
    for (int k = 0; k < K; k++)
      for (int s = 0; s < 3; s++) y[3 * k + s] = (peer_coded[3 * k + s] ? -1.0 : 1.0) + sigma * noise[std::size_t(s * S + k)];
    for (int t = 0, j = 3 * K; t < 3; t++)
      for (int c = K; c < S; c++, j++) y[j] = (peer_coded[j] ? -1.0 : 1.0) + sigma * noise[std::size_t(t * S + c)];
    bvec_delete(x);
    bool wrong[3];
    for (int a = 0; a < 3; a++) {
      long e = 0;
      if (a < 2) {
        zu_turbo_decoder_run(ours[a], llr.data(), 1, decided.data(), nullptr, nullptr);
        for (int k = 0; k < K; k++) e += decided[std::size_t(k)] != b[k];
      } else {
        peer.decode(y, peer_decided);
        for (int k = 0; k < K; k++) e += int(peer_decided[k]) != b[k];
      }
      bit_errors[a] += e, frame_errors[a] += e > 0, wrong[a] = e > 0;
    }
    only_ours += wrong[0] && !wrong[2], only_peer += wrong[2] && !wrong[0];
  }
  const char *names[3] = {"libzu floats ", "libzu 16 bits", "IT++ LOGMAX  "};
  std::printf("LTE K = %d, Eb/N0 %.2f dB, %d iterations, scaling %.2f, %d frames\n", K, db, defaults.iterations,
              defaults.scaling, frames);
  for (int a = 0; a < 3; a++)
    std::printf("%s FER %.5f (%ld frames)  BER %.4e (%ld bits)\n", names[a], double(frame_errors[a]) / frames,
                frame_errors[a], double(bit_errors[a]) / (double(frames) * K), bit_errors[a]);
  // McNemar: the frames where the two differ decide whether their rates do.
  const double discordant = double(only_ours + only_peer);
  std::printf("floats against IT++: %ld frames erred in libzu only, %ld in IT++ only: %.1f standard deviations\n",
              only_ours, only_peer, discordant > 0 ? (only_ours - only_peer) / std::sqrt(discordant) : 0.0);
  bvec_delete(b);
  zu_generator_delete(g);
  for (zu_turbo_decoder_t *d : ours) zu_turbo_decoder_delete(d);
  zu_turbo_code_delete(code);
  return 0;
}
