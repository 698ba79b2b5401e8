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

std::string describe(const Link &link) {
  static const char *const kDecoding[] = {"Viterbi decoding", "log-MAP decoding", "max-log-MAP decoding"};
  return std::string("BPSK over Gaussian noise, ") + kDecoding[int(link.decoder)];
}

}  // namespace bersim
