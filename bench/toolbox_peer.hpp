// IT++'s punctured and tail-biting Viterbi decoders behind a plain
// interface, compiled in a file of their own (toolbox_peer.cpp) so that
// IT++'s names (vec, bvec, mat in namespace itpp) never meet the library's.
// Frames are in IT++'s order: the first generator's bit first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace toolbox_peer {

using Bits = std::vector<std::uint8_t>;

class Decoder {
 public:
  // A rate-1/n code of constraint length K with the generators (octal in
  // the source) in IT++'s order; with a puncturing pattern (n rows), a
  // Punctured_Convolutional_Code, terminated by a tail of K - 1 zeros;
  // without, a Convolutional_Code in tail-biting mode.
  Decoder(const std::vector<int> &generators, int K, const std::vector<std::vector<int>> &pattern);
  ~Decoder();
  // The codeword of the data (the tail added, or tail-biting).
  Bits encode(const Bits &data) const;
  // Keeps a received frame (BPSK values, 0 sent as +1) in IT++'s own vector.
  void add_frame(const std::vector<double> &received);
  // Decodes kept frame i: its data bits (the tail left out).
  Bits decode(int i);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace toolbox_peer
