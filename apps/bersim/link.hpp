// What happens to a frame between the data bits and the decisions counted:
// the decoder that makes the decisions, and how the frame is cut, sent and
// received. Every choice has one name, used on the command line, in the
// checkpoint's arguments line and in the CSV columns.
#pragma once

#include <string>

namespace bersim {

enum class Decoder { viterbi, log_map, max_log };
// Gray-mapped square QAM (zu/modulation.h); the value is the number of bits
// per symbol.
enum class Modulation { bpsk = 1, qpsk = 2, qam16 = 4, qam64 = 6 };
// Gaussian noise alone, or Rayleigh fading known to the receiver: a gain of
// its own for every symbol (fast) or one for the whole frame (block).
enum class Channel { awgn, rayleigh, block_rayleigh };

struct Link {
  Decoder decoder = Decoder::viterbi;
  Modulation modulation = Modulation::bpsk;
  Channel channel = Channel::awgn;
  bool operator==(const Link &) const = default;
};

// The names of the choices ("viterbi", "log-map", "max-log"), and the
// choice of a name (false for a name that is none).
const char *name_of(Decoder d);
bool decoder_named(const std::string &name, Decoder &d);
const char *name_of(Modulation m);
bool modulation_named(const std::string &name, Modulation &m);
const char *name_of(Channel c);
bool channel_named(const std::string &name, Channel &c);
// The link in words, for the output's comment and the plot's title:
// "16-QAM over block Rayleigh fading, soft Viterbi decoding".
std::string describe(const Link &link);

// The names a choice can take, as --help and the messages list them:
// "viterbi|log-map|max-log".
std::string decoder_names();
std::string modulation_names();
std::string channel_names();

inline int bits_per_symbol(Modulation m) { return int(m); }

// The uncoded modulation over the channel in words, as the plot names its
// reference curve: "uncoded 16-QAM, Rayleigh fading".
std::string describe_uncoded(const Link &link);

}  // namespace bersim
