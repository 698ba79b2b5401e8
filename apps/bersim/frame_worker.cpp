// One frame through the link: data bits, encoding (a tail or tail-biting),
// puncturing, the channel, the receiver's LLRs or hard bits, depuncturing
// and the decoder, all from the library's calls; the worker's storage is
// made once and reused for every frame.
#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

#include "simulation.hpp"
#include "theory.hpp"
#include "zu/channel.h"
#include "zu/fading.h"
#include "zu/hard_decision.h"
#include "zu/modulation.h"
#include "zu/puncture.h"
#include "zu/siso.h"
#include "zu/tailbiting.h"

namespace bersim {

namespace {

// A library call that returns NULL here has run out of memory (every other
// refusal is ruled out by the worker's own sizes).
template <class P> P made(P p) {
  if (!p) throw std::bad_alloc();
  return p;
}

// The label metrics of bit LLRs L (n per step):
//   metrics[l][t] = sum over j of (1 - 2 b_j(l)) L[t*n + j] / 2,
// b_j(l) bit n-1-j of l: the log-likelihood of the label up to a constant
// of the step, for bits the receiver takes as independent. An LLR of 0 (a
// depunctured bit) adds the same to every label.
void llr_label_metrics(const double *llrs, int n, mat metrics) {
  const idx_t labels = mat_height(metrics), steps = mat_width(metrics);
  for (idx_t t = 0; t < steps; t++) {
    const double *L = llrs + std::int64_t(t) * n;
    for (idx_t l = 0; l < labels; l++) {
      double m = 0.0;
      for (int j = 0; j < n; j++) m += ((l >> (n - 1 - j)) & 1) ? -0.5 * L[j] : 0.5 * L[j];
      metrics[l][t] = m;
    }
  }
}

}  // namespace

double noise_sigma(const Link &link, double rate, double ebn0_db) {
  if (link.modulation == Modulation::bpsk) return zu_awgn_sigma(ebn0_db, rate);
  return std::sqrt(zu_modulation_n0(zu_modulation_t(bits_per_symbol(link.modulation)), ebn0_db, rate) / 2.0);
}

Frame_worker::Frame_worker(const Code &code, int frame_bits, const Link &link)
    : code_(code.get()),
      link_(link),
      frame_bits_(frame_bits),
      steps_(frame_bits / code.get()->k + (link.tail_biting ? 0 : code.tail_steps())),
      decoded_(std::size_t(steps_) * std::size_t(code.get()->k)) {
  const int k = code_->k, n = code_->n;
  rng_.reset(made(zu_generator_new(0)));
  bits_.reset(made(bvec_new(idx_t(steps_) * k)));
  coded_.reset(made(bvec_new(idx_t(steps_) * n)));
  metrics_.reset(made(mat_new(code_->nb_outputs, steps_)));
  sent_bits_ = steps_ * n;
  if (!link.puncture.empty()) {
    pattern_.reset(made(imat_new(idx_t(link.puncture.size()), idx_t(link.puncture[0].size()))));
    for (std::size_t j = 0; j < link.puncture.size(); ++j)
      std::copy(link.puncture[j].begin(), link.puncture[j].end(), pattern_.get()[j]);
    sent_bits_ = int(zu_puncture_kept(pattern_.get(), steps_));
  }
  if (real_channel()) {
    received_.reset(made(vec_new(sent_bits_)));
  } else {
    // The bits sent fill whole symbols; the last one is padded with zeros,
    // which no frame overwrites.
    const int q = bits_per_symbol(link.modulation);
    padded_.reset(made(bvec_new_zeros(idx_t((sent_bits_ + q - 1) / q) * q)));
  }
}

Frame_worker::~Frame_worker() = default;

bool Frame_worker::real_channel() const {
  return link_.modulation == Modulation::bpsk && link_.channel == Channel::awgn;
}

double Frame_worker::bytes_needed(const Code &code, int frame_bits, const Link &link) {
  const auto *c = code.get();
  const double steps = double(frame_bits / c->k + (link.tail_biting ? 0 : code.tail_steps()));
  // The label metrics, and per coded bit its bit, its received value or
  // LLR, the depunctured copy, its erasure mark and the symbols' share
  // (symbols, gains and what was received: 48 bytes per symbol of at least
  // one bit).
  double per_step = 8.0 * double(c->nb_outputs) + c->n * (1.0 + 8.0 + 8.0 + 1.0 + 48.0) + 2.0 * c->k;
  // zu_siso_decode keeps a row of the states for every step (8 bytes a
  // state for max-log-MAP, 16 for log-MAP, whose sums carry exponents of
  // their own) and makes the LLRs it takes and gives.
  if (link.decoder != Decoder::viterbi) {
    const double per_state = link.decoder == Decoder::log_map ? 16.0 : 8.0;
    per_step += per_state * double(c->nb_states) + 8.0 * c->n + 17.0 * c->k;
  }
  return steps * per_step;
}

void Frame_worker::keep_frames() {
  if (keeping_) return;
  sent_kept_.reset(made(bvec_new(sent_bits_)));
  received_kept_.reset(made(vec_new(sent_bits_)));
  keeping_ = true;
}

void Frame_worker::keep(const double *values) { std::copy(values, values + sent_bits_, received_kept_.get()); }

void Frame_worker::encode() {
  const int k = code_->k, n = code_->n, data_steps = frame_bits_ / k;
  byte *bits = bits_.get(), *coded = coded_.get();
  if (link_.tail_biting) {
    const Owned_bvec codeword(made(zu_tailbiting_encode(code_, bits_.get())));
    std::copy(codeword.get(), codeword.get() + std::size_t(steps_) * std::size_t(n), coded);
    return;
  }
  // The encoder over the code's own tables. The tail's inputs make each
  // line's newest register bit 0 (plain zeros for a feedforward code, the
  // feedback sum for a recursive one), which empties every register in
  // tail_steps steps; they are kept beside the data bits.
  int state = 0;
  for (int t = 0; t < steps_; ++t) {
    int u = 0;
    if (t < data_steps) {
      for (int j = 0; j < k; ++j) u = (u << 1) | bits[t * k + j];
    } else {
      int best = 64;
      for (int v = 0; v < code_->nb_inputs; ++v) {
        const int ones = std::popcount(unsigned(zu_convolutional_code_trellis_next(code_, state, v)));
        if (ones < best) best = ones, u = v;
      }
      for (int j = 0; j < k; ++j) bits[t * k + j] = byte((u >> (k - 1 - j)) & 1);
    }
    const int label = code_->output[u][state];
    state = zu_convolutional_code_trellis_next(code_, state, u);
    for (int j = 0; j < n; ++j) coded[t * n + j] = byte((label >> (n - 1 - j)) & 1);
  }
}

std::uint32_t Frame_worker::run(std::uint32_t seed, double ebn0_db, double sigma, std::uint64_t frame) {
  byte *bits = bits_.get();
  draw_frame_bits(rng_.get(), seed, ebn0_db, frame, bits, frame_bits_);
  encode();
  Owned_bvec punctured;
  if (pattern_) punctured.reset(made(zu_puncture_bits(pattern_.get(), coded_.get())));
  const byte *sent = pattern_ ? punctured.get() : coded_.get();
  if (keeping_) std::copy(sent, sent + sent_bits_, sent_kept_.get());
  decode(sent, ebn0_db, sigma);

  std::uint32_t errors = 0;
  for (int i = 0; i < frame_bits_; ++i) errors += decoded_[std::size_t(i)] != bits[i];
  return errors;
}

void Frame_worker::decode(const byte *sent, double ebn0_db, double sigma) {
  const int n = code_->n;
  // What the receiver hands the decoder for the bits sent: their received
  // BPSK values (the real channel), or their LLRs from the demapper, or
  // their hard decisions.
  Owned_vec llrs;
  if (real_channel()) {
    // BPSK over Gaussian noise on the real axis alone: one normal per bit.
    double *r = received_.get();
    zu_generator_randn(rng_.get(), r, std::size_t(sent_bits_));
    for (int i = 0; i < sent_bits_; ++i) r[i] = (sent[i] ? -1.0 : 1.0) + sigma * r[i];
    if (link_.decoder == Decoder::viterbi && !link_.hard) {
      if (keeping_) keep(Owned_vec(made(zu_llr_bpsk_awgn(received_.get(), sigma))).get());
      // The values themselves give the label metrics; erased positions are
      // left out of every label's.
      if (!pattern_) {
        zu_bpsk_awgn_label_metrics(received_.get(), n, sigma, metrics_.get());
      } else {
        bvec erased = nullptr;
        const Owned_vec full(made(zu_depuncture_values(pattern_.get(), received_.get(), steps_, &erased)));
        const Owned_bvec marks(erased);
        zu_bpsk_awgn_label_metrics_erased(full.get(), marks.get(), n, sigma, metrics_.get());
      }
      return finish(nullptr);
    }
    llrs.reset(made(zu_llr_bpsk_awgn(received_.get(), sigma)));
  } else {
    llrs = demapped(sent, 2.0 * sigma * sigma);
  }

  if (link_.hard) {
    // The hard bits of the nearest points; a dropped bit is an erasure.
    const Owned_bvec hard(made(zu_llr_hard_decisions(llrs.get())));
    if (keeping_) std::copy(hard.get(), hard.get() + sent_bits_, received_kept_.get());
    bvec erased = nullptr;
    Owned_bvec full;
    if (pattern_) full.reset(made(zu_depuncture_bits(pattern_.get(), hard.get(), steps_, &erased)));
    const Owned_bvec marks(erased);
    bvec coded_bits = pattern_ ? full.get() : hard.get();
    if (link_.decoder == Decoder::viterbi) {
      zu_hard_label_metrics(coded_bits, marks.get(), n, metrics_.get());
      return finish(nullptr);
    }
    // The soft-in soft-out decoder takes the bits as a binary symmetric
    // channel whose crossover is the uncoded error rate of a coded bit.
    const double p = uncoded_ber(bits_per_symbol(link_.modulation), link_.channel, ebn0_db,
                                 rate_of(link_, code_->k, n));
    const Owned_vec bit_llrs(made(zu_llr_hard_bits(coded_bits, marks.get(), p)));
    return finish(bit_llrs.get());
  }
  if (keeping_) keep(llrs.get());
  Owned_vec full;
  if (pattern_) full.reset(made(zu_depuncture_values(pattern_.get(), llrs.get(), steps_, nullptr)));
  double *coded_llrs = pattern_ ? full.get() : llrs.get();
  if (link_.decoder == Decoder::viterbi) {
    llr_label_metrics(coded_llrs, n, metrics_.get());
    return finish(nullptr);
  }
  finish(coded_llrs);
}

Owned_vec Frame_worker::demapped(const byte *sent, double n0) {
  // The bits sent in whole symbols, padded with zeros whose LLRs are
  // dropped.
  const int q = bits_per_symbol(link_.modulation), symbols = (sent_bits_ + q - 1) / q;
  std::copy(sent, sent + sent_bits_, padded_.get());
  const auto modulation = zu_modulation_t(q);
  const Owned_cvec x(made(zu_modulate(modulation, padded_.get())));
  // The gains, then the noise, from the frame's own stream.
  Owned_cvec gains;
  if (link_.channel != Channel::awgn)
    gains.reset(made(zu_rayleigh_fading(rng_.get(), symbols, link_.channel == Channel::rayleigh ? 1 : symbols)));
  const Owned_cvec y(made(zu_channel_output(rng_.get(), x.get(), gains.get(), n0)));
  // Hard decisions are the nearest points' bits: the signs of max-log LLRs.
  const auto demapper = link_.hard || link_.demapper == Demapper::max_log ? ZU_DEMAP_MAX_LOG : ZU_DEMAP_EXACT;
  vec llrs = made(zu_demodulate_llr(modulation, y.get(), gains.get(), n0, demapper));
  vec_set_length(llrs, sent_bits_);  // shorter: in place
  return Owned_vec(llrs);
}

void Frame_worker::finish(double *coded_llrs) {
  // Failures below come only from memory that runs out: no count can be
  // trusted from there on.
  if (!coded_llrs) {
    if (link_.tail_biting) {
      const auto search = link_.wrap_passes ? ZU_TAILBITING_WRAP : ZU_TAILBITING_EXACT;
      const Owned_bvec decided(made(zu_tailbiting_decode(code_, metrics_.get(), search, link_.wrap_passes, nullptr)));
      std::copy(decided.get(), decided.get() + decoded_.size(), decoded_.begin());
    } else if (zu_viterbi_decode_into(code_, metrics_.get(), decoded_.data()) < 0) {
      throw std::bad_alloc();
    }
    return;
  }
  // The soft-in soft-out decoder on the terminated frame: each bit decided
  // by the sign of its a-posteriori LLR.
  vec channel = coded_llrs;
  Owned_llrs out;
  const auto algorithm = link_.decoder == Decoder::log_map ? ZU_SISO_LOG_MAP : ZU_SISO_MAX_LOG_MAP;
  if (zu_siso_decode(code_, channel, nullptr, algorithm, ZU_SISO_TERMINATED, ZU_SISO_INFORMATION, &out.llrs) != 0)
    throw std::bad_alloc();
  const Owned_bvec decisions(made(zu_llr_hard_decisions(out.llrs.posterior)));
  std::copy(decisions.get(), decisions.get() + decoded_.size(), decoded_.begin());
}

}  // namespace bersim
