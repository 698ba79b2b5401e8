// What happens to a frame between the data bits and the decisions counted:
// how the coded bits are cut (puncturing) and ended (a tail, or tail-
// biting), how they are sent (modulation, channel), received (soft LLRs or
// hard bits) and decoded. Every choice has one name, used on the command
// line, in the checkpoint's arguments line and in the CSV columns.
#pragma once

#include <string>
#include <vector>

namespace bersim {

enum class Decoder { viterbi, log_map, max_log };
// Gray-mapped square QAM (zu/modulation.h); the value is the number of bits
// per symbol, as zu_modulation_t has it.
enum class Modulation { bpsk = 1, qpsk = 2, qam16 = 4, qam64 = 6 };
// Gaussian noise alone, or Rayleigh fading known to the receiver: a gain of
// its own for every symbol (fast) or one for the whole frame (block).
enum class Channel { awgn, rayleigh, block_rayleigh };
// The bit LLRs of a received symbol: log-sum-exp over the constellation,
// or the difference of the nearest points (zu_demodulate_llr).
enum class Demapper { exact, max_log };

struct Link {
  Decoder decoder = Decoder::viterbi;
  Modulation modulation = Modulation::bpsk;
  Channel channel = Channel::awgn;
  Demapper demapper = Demapper::exact;
  bool hard = false;         // the decoder gets the bits of the nearest point, not LLRs
  bool tail_biting = false;  // no tail: the frame starts and ends in one state
  int wrap_passes = 0;       // 0: the exact tail-biting search; else wrap-around passes
  // The puncturing pattern (zu/puncture.h): n rows of 0s and 1s, row j for
  // generator column j, column t mod P for step t; empty: every bit sent.
  std::vector<std::vector<int>> puncture;
  bool operator==(const Link &) const = default;
};

// The names of the choices ("viterbi", "log-map", ...), and the choice of a
// name (false for a name that is none).
const char *name_of(Decoder d);
const char *name_of(Modulation m);
const char *name_of(Channel c);
const char *name_of(Demapper d);
bool decoder_named(const std::string &name, Decoder &d);
bool modulation_named(const std::string &name, Modulation &m);
bool channel_named(const std::string &name, Channel &c);
bool demapper_named(const std::string &name, Demapper &d);
// The names a choice can take, as --help and the messages list them:
// "viterbi|log-map|max-log".
std::string decoder_names();
std::string modulation_names();
std::string channel_names();
std::string demapper_names();

inline int bits_per_symbol(Modulation m) { return int(m); }

// Reads a puncturing pattern, one row of 0s and 1s per generator column,
// rows separated by ',' or '/' ("110,101"), or a preset rate of the code
// 133,171, "1/2", "2/3", "3/4" or "5/6" (the patterns of IEEE 802.11a,
// zu_puncture_pattern_133_171). Empty, or what is wrong with the text;
// `preset` tells which of the two it was.
std::string parse_puncture(const std::string &text, std::vector<std::vector<int>> &rows, bool &preset);
// The pattern in the notation parse_puncture reads, rows separated by ','
// ("" for none).
std::string puncture_text(const Link &link);
// Empty, or why the link cannot carry frames of the code with k inputs, n
// outputs per step and this feedback: a pattern of another height, one
// that sends fewer bits than the data (a rate above 1), tail-biting of a
// recursive code or with a decoder that starts in state 0.
std::string check_link(const Link &link, int k, int n, int feedback);

// The rate Eb/N0 counts: data bits per coded bit sent, k/n or k P / (ones
// of the pattern), as a fraction in lowest terms and as a number. The tail
// of a terminated frame is not counted (nor is there one when tail-biting).
void rate_fraction(const Link &link, int k, int n, int &numerator, int &denominator);
double rate_of(const Link &link, int k, int n);

// The link in words, for the output's comment and the plot's title:
// "16-QAM over block Rayleigh fading, soft Viterbi decoding, punctured by
// 110,101, tail-biting".
std::string describe(const Link &link);
// The uncoded modulation over the channel in words, as the plot names its
// reference curve: "uncoded 16-QAM, Rayleigh fading".
std::string describe_uncoded(const Link &link);

}  // namespace bersim
