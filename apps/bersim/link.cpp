// The names of a link's choices.
#include "link.hpp"

#include <iterator>
#include <utility>

namespace bersim {

namespace {

template <class E> struct Named {
  E value;
  const char *name;
};

const Named<Decoder> kDecoders[] = {
    {Decoder::viterbi, "viterbi"}, {Decoder::log_map, "log-map"}, {Decoder::max_log, "max-log"}};

const Named<Modulation> kModulations[] = {{Modulation::bpsk, "bpsk"},
                                          {Modulation::qpsk, "qpsk"},
                                          {Modulation::qam16, "16qam"},
                                          {Modulation::qam64, "64qam"}};
const Named<Modulation> kModulationTitles[] = {
    {Modulation::bpsk, "BPSK"}, {Modulation::qpsk, "QPSK"}, {Modulation::qam16, "16-QAM"}, {Modulation::qam64, "64-QAM"}};
const Named<Channel> kChannelTitles[] = {{Channel::awgn, "Gaussian noise"},
                                         {Channel::rayleigh, "fast Rayleigh fading"},
                                         {Channel::block_rayleigh, "block Rayleigh fading"}};
const Named<Decoder> kDecoderTitles[] = {
    {Decoder::viterbi, "Viterbi"}, {Decoder::log_map, "log-MAP"}, {Decoder::max_log, "max-log-MAP"}};

const Named<Channel> kChannels[] = {
    {Channel::awgn, "awgn"}, {Channel::rayleigh, "rayleigh"}, {Channel::block_rayleigh, "block-rayleigh"}};

template <class E, std::size_t N> const char *name_in(const Named<E> (&table)[N], E value) {
  for (const auto &t : table)
    if (t.value == value) return t.name;
  return "?";
}

template <class E, std::size_t N> bool value_in(const Named<E> (&table)[N], const std::string &name, E &value) {
  for (const auto &t : table)
    if (name == t.name) return value = t.value, true;
  return false;
}

template <class E, std::size_t N> std::string names_in(const Named<E> (&table)[N]) {
  std::string s;
  for (const auto &t : table) s += (s.empty() ? "" : "|") + std::string(t.name);
  return s;
}

}  // namespace

const char *name_of(Decoder d) { return name_in(kDecoders, d); }
bool decoder_named(const std::string &name, Decoder &d) { return value_in(kDecoders, name, d); }
std::string decoder_names() { return names_in(kDecoders); }
const char *name_of(Channel c) { return name_in(kChannels, c); }
bool channel_named(const std::string &name, Channel &c) { return value_in(kChannels, name, c); }
std::string channel_names() { return names_in(kChannels); }

const char *name_of(Modulation m) { return name_in(kModulations, m); }
bool modulation_named(const std::string &name, Modulation &m) { return value_in(kModulations, name, m); }
std::string modulation_names() { return names_in(kModulations); }

std::string describe(const Link &link) {
  return std::string(name_in(kModulationTitles, link.modulation)) + " over " + name_in(kChannelTitles, link.channel) +
         ", " + name_in(kDecoderTitles, link.decoder) + " decoding";
}

std::string describe_uncoded(const Link &link) {
  // Block fading has the mean error rate of fast fading.
  std::string s = std::string("uncoded ") + name_in(kModulationTitles, link.modulation);
  if (link.channel != Channel::awgn) s += ", Rayleigh fading";
  return s;
}

}  // namespace bersim
