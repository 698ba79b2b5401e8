// IT++'s decoders for bench_toolbox (toolbox_peer.hpp).
#include "toolbox_peer.hpp"

#include <itpp/comm/convcode.h>
#include <itpp/comm/punct_convcode.h>

namespace toolbox_peer {

// The punctured flag, set once in the constructor, picks which of the two coders is configured and
// used; the other stays default-constructed.
struct Decoder::Impl {
  bool punctured;
  itpp::Punctured_Convolutional_Code pcc;
  itpp::Convolutional_Code cc;
  std::vector<itpp::vec> frames;
};

Decoder::Decoder(const std::vector<int> &generators, int K, const std::vector<std::vector<int>> &pattern)
    : impl_(new Impl) {
  itpp::ivec g(int(generators.size()));
  for (int i = 0; i < g.size(); i++) g(i) = generators[std::size_t(i)];
  impl_->punctured = !pattern.empty();
  if (impl_->punctured) {
    impl_->pcc.set_generator_polynomials(g, K);
    // The first row sets the width, so every other row needs at least that many entries.
    itpp::bmat p(int(pattern.size()), int(pattern[0].size()));
    for (int r = 0; r < p.rows(); r++)
      for (int c = 0; c < p.cols(); c++) p(r, c) = itpp::bin(pattern[std::size_t(r)][std::size_t(c)]);
    impl_->pcc.set_puncture_matrix(p);
    impl_->pcc.set_method(itpp::Tail);
  } else {
    impl_->cc.set_generator_polynomials(g, K);
    impl_->cc.set_method(itpp::Tailbite);
  }
}

// Defined here because unique_ptr can delete Impl only where its type is complete.
Decoder::~Decoder() = default;

// For a rate-1/2 code with K = 7, 100 data bits give 200 tail-biting bits, or 2 * (100 + 6) = 212
// with a tail, before puncturing drops some.
Bits Decoder::encode(const Bits &data) const {
  itpp::bvec in(int(data.size())), out;
  for (int i = 0; i < in.size(); i++) in(i) = itpp::bin(data[std::size_t(i)]);
  if (impl_->punctured)
    impl_->pcc.encode_tail(in, out);
  else
    impl_->cc.encode_tailbite(in, out);
  Bits r(std::size_t(out.size()));
  for (int i = 0; i < out.size(); i++) r[std::size_t(i)] = std::uint8_t(int(out(i)));
  return r;
}

// Frames are only appended, so the first one added is frame 0 and indices stay valid.
void Decoder::add_frame(const std::vector<double> &received) {
  itpp::vec v(int(received.size()));
  for (int i = 0; i < v.size(); i++) v(i) = received[std::size_t(i)];
  impl_->frames.push_back(v);
}

// The index is not checked: i must be below the number of frames added.
Bits Decoder::decode(int i) {
  itpp::bvec out;
  if (impl_->punctured)
    impl_->pcc.decode_tail(impl_->frames[std::size_t(i)], out);
  else
    impl_->cc.decode_tailbite(impl_->frames[std::size_t(i)], out);
  Bits r(std::size_t(out.size()));
  for (int j = 0; j < out.size(); j++) r[std::size_t(j)] = std::uint8_t(int(out(j)));
  return r;
}

}  // namespace toolbox_peer
