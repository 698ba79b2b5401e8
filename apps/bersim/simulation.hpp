// The bit-error-rate simulation of bersim, without options or processes:
// codes from octal generators, the frame of a (seed, point, frame number),
// and the stopping rule applied in frame order.
//
// Every frame is a work item of its own: its random stream is derived from
// the seed, the point's Eb/N0 and the frame's number, so any thread, rank or
// later run that computes frame i of a point gets the same error count.
// Counts are then added in frame order up to the frame where the stopping
// rule fires, which makes the counts of a point independent of how many
// workers there are and of how the frames are batched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link.hpp"
#include "owned.hpp"
#include "zu/convcode.h"
#include "zu/generator.h"

namespace bersim {

// A code as written on the command line: k lines of n octal generators and
// a feedback polynomial (0 for a feedforward code).
struct Code_polynomials {
  std::vector<std::vector<int>> generators;  // k x n
  int feedback = 0;
};

// Reads "133,171" (one input line) or "23,35,0;0,5,13" (lines separated by
// ';' or '/'), octal. Returns an empty string, or what is wrong with the text.
std::string parse_code(const std::string &text, Code_polynomials &code);
// Reads one octal polynomial for --feedback.
std::string parse_octal(const std::string &text, int &value);
// What is wrong with a code (a zero line or column, sizes beyond what is
// worth simulating), or an empty string.
std::string check_code(const Code_polynomials &code);
// The code in the notation parse_code reads, lines separated by ';'.
std::string code_text(const Code_polynomials &code);

// The per-point stopping rule: stop after the first frame (in frame order)
// that brings the bit errors to max_bit_errors or the frame errors to
// max_frame_errors (0: no such limit), or before a frame that would take
// the bits beyond max_bits.
struct Stop_rule {
  std::uint64_t max_bits = 10000000;
  std::uint64_t max_bit_errors = 200;
  std::uint64_t max_frame_errors = 0;
};

// What a point has counted. bit_error_squares is the sum over the frames of
// the square of each frame's bit errors: with the plain sum it gives the
// spread of the errors from frame to frame, which the interval of the rate
// needs (errors come in bursts). It is a double so that it cannot overflow;
// frames are added in frame order, so it is the same whatever the workers.
struct Counts {
  std::uint64_t bits = 0, bit_errors = 0, frames = 0, frame_errors = 0;
  double bit_error_squares = 0;
  bool operator==(const Counts &) const = default;
};

// Adds the frames' error counts (frame_errors[i] for the frame after
// those counted) in order while the rule lets them in; returns true when the
// point is finished. `frame_bits` data bits per frame.
bool accumulate(Counts &c, const std::vector<std::uint32_t> &bit_errors, std::uint64_t frame_bits,
                const Stop_rule &rule);
// True when the rule takes no more frames of frame_bits bits after c.
bool finished(const Counts &c, std::uint64_t frame_bits, const Stop_rule &rule);

// The code built for simulation: the library's code object, decoding
// into a terminated trellis (every frame ends in state 0).
class Code {
 public:
  explicit Code(const Code_polynomials &polys);  // polys must pass check_code
  ~Code();
  Code(const Code &) = delete;
  Code &operator=(const Code &) = delete;
  zu_convolutional_code_t *get() const { return code_; }
  int tail_steps() const { return tail_; }  // steps that bring every register to 0
  // Empty, or why the decoder cannot decode the code: two inputs that
  // leave a state with the same label (the trellis keeps one of them).
  std::string ambiguity() const;

 private:
  zu_convolutional_code_t *code_;
  int tail_;
};

// The storage one worker reuses for every frame it simulates
// (frame_worker.cpp). The constructor, and run when the library finds no
// memory, throw std::bad_alloc.
class Frame_worker {
 public:
  // link must pass check_link for the code.
  Frame_worker(const Code &code, int frame_bits, const Link &link = {});
  // What one worker holds for frames of frame_bits bits: the label metrics
  // (2^n per step) above all, the bits, values and LLRs of every coded bit
  // and symbol; and, for the soft-in soft-out decoders, their path metrics
  // (2^M per step).
  static double bytes_needed(const Code &code, int frame_bits, const Link &link = {});
  ~Frame_worker();
  Frame_worker(const Frame_worker &) = delete;
  Frame_worker &operator=(const Frame_worker &) = delete;

  // The bit errors of frame `frame` of the point at ebn0_db, its stream
  // keyed by (seed, frame, point), drawn in this order: the data bits (32
  // per word of the generator, the most significant first), then the
  // channel's normals. The frame: the data bits and a terminating tail (or
  // none, tail-biting), the coded bits punctured by the link's pattern;
  // then
  // - BPSK over Gaussian noise: the value 1 - 2b plus sigma times a normal
  //   for each bit b sent (the real axis alone, as zu/channel.h has it);
  //   the decoder takes the values' label metrics or LLRs 2y / sigma^2;
  // - otherwise the bits sent, padded with zeros to whole symbols, are
  //   modulated (zu_modulate), faded by Rayleigh gains (zu_rayleigh_fading:
  //   one per symbol, or one per frame) and sent through noise of variance
  //   N0 = 2 sigma^2 (zu_channel_output); the receiver takes the bit LLRs
  //   of the link's demapper with the gains known (zu_demodulate_llr) and
  //   drops the padding's;
  // - hard decisions are the LLRs' signs (max-log LLRs: the nearest point).
  // Dropped bits come back as LLRs of 0 (erasures for the label metrics).
  // The Viterbi decoder takes label metrics (of the values, of the LLRs or
  // Hamming distances of the hard bits) and decodes the terminated frame,
  // or the tail-biting one (zu_tailbiting_decode); the soft-in soft-out
  // decoder takes the LLRs (for hard bits those of a binary symmetric
  // channel whose crossover is the uncoded error rate of a coded bit) and
  // decides each bit by the sign of its a-posteriori LLR. sigma is the noise
  // of one axis: zu_awgn_sigma(Eb/N0, rate) for BPSK, sqrt(N0 / 2) of
  // zu_modulation_n0 otherwise (noise_sigma).
  std::uint32_t run(std::uint32_t seed, double ebn0_db, double sigma, std::uint64_t frame);

  // The last frame's data bits (and the tail's inputs), and, over BPSK and
  // Gaussian noise, the values received for the bits sent (n per step
  // without puncturing, the tail's steps included), for a peer decoder to
  // take the same frame.
  const unsigned char *bits() const { return bits_.get(); }
  const double *received() const { return received_.get(); }
  int steps() const { return steps_; }
  // Coded bits sent per frame, after puncturing.
  int sent_bits() const { return sent_bits_; }

  // From now on, keep what the frame sent and received: the coded bits sent
  // (after puncturing, sent_bits() of them) and what the receiver handed
  // the decoder for each, its LLR (2y / sigma^2 over BPSK and Gaussian
  // noise, the demapper's otherwise) or, with hard decisions, its bit (0 or
  // 1); and the decisions (k per step, the tail's included).
  void keep_frames();
  bvec sent() const { return sent_kept_.get(); }
  vec received_values() const { return received_kept_.get(); }
  const unsigned char *decided() const { return decoded_.data(); }
  const Link &link() const { return link_; }
  zu_convolutional_code_t *code() const { return code_; }
  imat pattern() const { return pattern_.get(); }
  int frame_bits() const { return frame_bits_; }

 private:
  bool real_channel() const;
  void encode();                                   // bits_ -> coded_
  void decode(const byte *sent, double ebn0_db, double sigma);  // the channel and the decoder
  Owned_vec demapped(const byte *sent, double n0);  // the LLRs of the bits sent
  void finish(double *coded_llrs);                  // the decoder: of metrics_ when NULL
  void keep(const double *values);                  // what was received, when keeping
  zu_convolutional_code_t *code_;
  Link link_;
  int frame_bits_, steps_, sent_bits_ = 0;
  Owned_generator rng_;
  Owned_imat pattern_;
  Owned_bvec bits_, coded_;
  Owned_vec received_;      // over BPSK and Gaussian noise
  Owned_bvec padded_;       // otherwise: the bits sent in whole symbols
  Owned_mat metrics_;
  std::vector<unsigned char> decoded_;
  bool keeping_ = false;
  Owned_bvec sent_kept_;
  Owned_vec received_kept_;
};

// The noise sigma of one axis for the link at ebn0_db, the code's bits at
// `rate` (rate_of): see Frame_worker::run.
double noise_sigma(const Link &link, double rate, double ebn0_db);

// The key of frame `frame` at ebn0_db: {seed, frame low word, frame high
// word, Eb/N0 in thousandths of a dB}. Points are keyed by their value, not
// their place in a range, so a point has the same counts in every range.
void frame_key(std::uint32_t seed, double ebn0_db, std::uint64_t frame, std::uint32_t key[4]);
// Seeds g with the key of the frame and draws the frame's first n data bits
// into bits, as every bersim frame starts: each generator word gives 32,
// the most significant first. The channel's numbers follow from g.
void draw_frame_bits(zu_generator_t *g, std::uint32_t seed, double ebn0_db, std::uint64_t frame, unsigned char *bits,
                     int n);

// Simulates the frames first .. first + count - 1 of a point with `threads`
// workers (one Frame_worker each, created by the caller), frame i's count
// in errors[i - first]; only frames with (i - first) % stride == offset
// are computed (the others are left as they are), so that ranks share a
// batch. What a worker throws (std::bad_alloc), or the std::system_error of
// a thread that cannot start, is thrown once every thread has ended.
void run_frames(std::vector<Frame_worker *> &workers, std::uint32_t seed, double ebn0_db, double sigma,
                std::uint64_t first, std::uint64_t count, unsigned offset, unsigned stride,
                std::vector<std::uint32_t> &errors);

// Garwood's exact 95 % limits of the mean of a Poisson count observed as
// `count` (not necessarily whole: the gamma quantiles of shapes count and
// count + 1; by Wilson and Hilferty's cube-root approximation beyond 1000).
void poisson_limits(double count, double &low, double &high);

// The number of independent error events the bit errors of a point are
// worth. A Viterbi decoder's errors come in bursts, so the bit errors are
// no Poisson count: their variance, estimated from the frames (frames are
// independent), is N s^2 with s^2 the sample variance of the frames'
// errors. The count with a Poisson law of that relative spread is
//   n = S^2 / (N s^2)            (S the bit errors, N the frames),
// which is the number of error frames for bursts of one fixed length and
// the number of bit errors for errors that fall on bits independently. It
// lies in [1, S / (1 - S / bits)]: more would claim less spread than
// independent bits have (two frames with equal counts), and one frame says
// no more than one event. 0 without errors.
double effective_errors(const Counts &c);

// The 95 % interval of the bit error rate of a point, honest for bursts:
// Garwood's limits of effective_errors(c), each event S / n bit errors.
// Without an error, [0, 3.69 / frames]: the bit error rate is at most the
// frame error rate. [0, 1] without frames.
void rate_interval(const Counts &c, double &low, double &high);
// Its name in bersim's CSV files (the column interval).
inline constexpr const char *kIntervalName = "frame_spread_95";

}  // namespace bersim
