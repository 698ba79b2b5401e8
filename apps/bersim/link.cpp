// The names of a link's choices, its pattern, its rate and its checks.
#include "link.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "zu/mat_storage.h"
#include "zu/modulation.h"
#include "zu/puncture.h"

namespace bersim {

namespace {

// Turns the choices of a link into text and back, and checks and measures its puncturing pattern.
// Constant tables pair enum values with names, and a few templates search them in both directions
// and build the lists used in messages; the command-line names of the modulations come from the
// library instead. parse_puncture builds the pattern as rows of equal length, and check_link,
// rate_fraction and rate_of rely on that, taking the period from the first row. An empty pattern
// stands for every coded bit sent, so these functions test for it before they touch a row.
template <class E> struct Named {
  E value;
  const char *name;
};

const Named<Decoder> kDecoders[] = {
    {Decoder::viterbi, "viterbi"}, {Decoder::log_map, "log-map"}, {Decoder::max_log, "max-log"}};
const Named<Channel> kChannels[] = {
    {Channel::awgn, "awgn"}, {Channel::rayleigh, "rayleigh"}, {Channel::block_rayleigh, "block-rayleigh"}};
const Named<Demapper> kDemappers[] = {{Demapper::exact, "exact"}, {Demapper::max_log, "max-log"}};
const Modulation kModulations[] = {Modulation::bpsk, Modulation::qpsk, Modulation::qam16, Modulation::qam64};

// The titles are for prose only. The short names in the tables above go into the checkpoint's
// arguments line, so changing one of those would keep older checkpoints from matching.
const Named<Modulation> kModulationTitles[] = {
    {Modulation::bpsk, "BPSK"}, {Modulation::qpsk, "QPSK"}, {Modulation::qam16, "16-QAM"}, {Modulation::qam64, "64-QAM"}};
const Named<Channel> kChannelTitles[] = {{Channel::awgn, "Gaussian noise"},
                                         {Channel::rayleigh, "fast Rayleigh fading"},
                                         {Channel::block_rayleigh, "block Rayleigh fading"}};
const Named<Decoder> kDecoderTitles[] = {
    {Decoder::viterbi, "Viterbi"}, {Decoder::log_map, "log-MAP"}, {Decoder::max_log, "max-log-MAP"}};

// The table is passed by reference to array, so N is deduced and the loop covers whatever rows the
// table has.
template <class E, std::size_t N> const char *name_in(const Named<E> (&table)[N], E value) {
  for (const auto &t : table)
    if (t.value == value) return t.name;
  // A new enum value without a row in its table still compiles and shows up as "?" in the output.
  return "?";
}

// On an unknown name the value is left as it was, so a default set by the caller survives. On a
// match the comma expression assigns first and then returns true.
template <class E, std::size_t N> bool value_in(const Named<E> (&table)[N], const std::string &name, E &value) {
  for (const auto &t : table)
    if (name == t.name) return value = t.value, true;
  return false;
}

// The separator is added only once s holds something, which gives "exact|max-log" with no bar at
// either end.
template <class E, std::size_t N> std::string names_in(const Named<E> (&table)[N]) {
  std::string s;
  for (const auto &t : table) s += (s.empty() ? "" : "|") + std::string(t.name);
  return s;
}

// The presets of zu_puncture_pattern_133_171.
const struct {
  // The text is compared literally, so "4/6" does not find the preset "2/3".
  const char *text;
  int numerator, denominator;
} kPresets[] = {{"1/2", 1, 2}, {"2/3", 2, 3}, {"3/4", 3, 4}, {"5/6", 5, 6}};

// Patterns longer than this are typing errors, not puncturing.
constexpr std::size_t kMaxPeriod = 1000;

int ones_of(const std::vector<std::vector<int>> &rows) {
  int ones = 0;
  for (const auto &r : rows) ones += int(std::count(r.begin(), r.end(), 1));
  return ones;
}

// "1 row", "2 rows".
std::string counted(int count, const std::string &what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

}  // namespace

const char *name_of(Decoder d) { return name_in(kDecoders, d); }
const char *name_of(Channel c) { return name_in(kChannels, c); }
const char *name_of(Demapper d) { return name_in(kDemappers, d); }
// The cast relies on Modulation having the same numbers as zu_modulation_t; the two enums must
// change together.
const char *name_of(Modulation m) { return zu_modulation_name(zu_modulation_t(int(m))); }
bool decoder_named(const std::string &name, Decoder &d) { return value_in(kDecoders, name, d); }
bool channel_named(const std::string &name, Channel &c) { return value_in(kChannels, name, c); }
bool demapper_named(const std::string &name, Demapper &d) { return value_in(kDemappers, name, d); }
bool modulation_named(const std::string &name, Modulation &m) {
  const int found = zu_modulation_by_name(name.c_str());
  // A negative result means no such name, and m keeps its value.
  if (found < 0) return false;
  m = Modulation(found);
  return true;
}
std::string decoder_names() { return names_in(kDecoders); }
std::string channel_names() { return names_in(kChannels); }
std::string demapper_names() { return names_in(kDemappers); }
std::string modulation_names() {
  std::string s;
  for (Modulation m : kModulations) s += (s.empty() ? "" : "|") + std::string(name_of(m));
  return s;
}

// Presets are tried first because '/' also separates rows: "1/2" is a rate, while "1/1" is no
// preset and reads as two rows of one bit. After an error, rows may hold the rows read so far, so
// use them only when the result is empty.
std::string parse_puncture(const std::string &text, std::vector<std::vector<int>> &rows, bool &preset) {
  rows.clear();
  preset = false;
  for (const auto &p : kPresets) {
    if (text != p.text) continue;
    // The matrix belongs to this function: its rows are copied into vectors, then it is deleted.
    imat m = zu_puncture_pattern_133_171(p.numerator, p.denominator);
    if (!m) return "no memory for the pattern";
    for (idx_t j = 0; j < imat_height(m); ++j) rows.emplace_back(m[j], m[j] + imat_width(m));
    imat_delete(m);
    preset = true;
    return "";
  }
  std::vector<int> row;
  // The loop runs one step past the end and sees a ',' there, so the last row is closed by the
  // same checks as the others. "110,101" gives the rows 1 1 0 and 1 0 1.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ',';
    if (c == '0' || c == '1') {
      row.push_back(c - '0');
    } else if (c == ',' || c == '/') {
      // This catches an empty text as well as a leading, trailing or doubled separator.
      if (row.empty()) return "a pattern row is empty";
      if (!rows.empty() && row.size() != rows[0].size()) return "the pattern's rows differ in length";
      if (row.size() > kMaxPeriod) return "a period of more than " + std::to_string(kMaxPeriod) + " steps";
      rows.push_back(row);
      row.clear();
    } else if (text.find('/') != std::string::npos &&
               text.find_first_not_of("0123456789/") == std::string::npos) {
      // A text such as "7/8" ends up here: 7 is no pattern bit, but digits and a slash show that a
      // rate was meant.
      return "no preset pattern for the rate " + text + " (the presets of 133,171 are 1/2, 2/3, 3/4 and 5/6)";
    } else {
      return "a pattern is rows of 0s and 1s separated by ',' (110,101), or a rate of 133,171: 1/2, 2/3, 3/4, 5/6";
    }
  }
  // A pattern without ones would make the denominator of the rate zero.
  if (ones_of(rows) == 0) return "the pattern sends nothing";
  return "";
}

std::string puncture_text(const Link &link) {
  std::string s;
  for (const auto &r : link.puncture) {
    if (!s.empty()) s += ',';
    for (int b : r) s += char('0' + b);
  }
  return s;
}

// Reports the first objection only. The height of the pattern is checked before its ones are
// compared with the data bits, since that comparison makes sense only with one row per output.
std::string check_link(const Link &link, int k, int n, int feedback) {
  if (!link.puncture.empty()) {
    if (int(link.puncture.size()) != n)
      return "--puncture " + puncture_text(link) + ": " + counted(int(link.puncture.size()), "row") +
             " for a code of " + counted(n, "output") + " per step (one row per generator column)";
    const int period = int(link.puncture[0].size());
    // Whole numbers over one period avoid rounding. With k = 1, "110,101" sends 4 bits for 3 data
    // bits and passes; "100,010" sends 2 for 3 and is refused.
    if (ones_of(link.puncture) < k * period)
      return "--puncture " + puncture_text(link) + ": it sends " + counted(ones_of(link.puncture), "bit") +
             " for every " + counted(k * period, "data bit") + ", a rate above 1";
  }
  if (link.tail_biting && feedback != 0)
    return "--tail-biting: tail-biting frames are encoded for feedforward codes only (--feedback 0)";
  if (link.tail_biting && link.decoder != Decoder::viterbi)
    return "--tail-biting is decoded by --decoder viterbi only: the soft-in soft-out decoder starts every frame "
           "in state 0";
  if (link.wrap_passes && !link.tail_biting) return "--wrap-passes needs --tail-biting";
  return "";
}

// With k = 1, "110,101" gives 3/4 as it stands, and "10,11" has period 2 and 3 ones, so 2/3.
// Without a pattern, k = 2 and n = 4 reduce to 1/2.
void rate_fraction(const Link &link, int k, int n, int &numerator, int &denominator) {
  numerator = k, denominator = n;
  if (!link.puncture.empty()) numerator = k * int(link.puncture[0].size()), denominator = ones_of(link.puncture);
  const int g = std::gcd(numerator, denominator);
  numerator /= g, denominator /= g;
}

double rate_of(const Link &link, int k, int n) {
  if (link.puncture.empty()) return double(k) / double(n);
  imat m = imat_new(idx_t(link.puncture.size()), idx_t(link.puncture[0].size()));
  // No memory shows as NaN, which compares false with everything, so a caller has to test for it
  // explicitly.
  if (!m) return std::nan("");
  for (std::size_t j = 0; j < link.puncture.size(); ++j)
    std::copy(link.puncture[j].begin(), link.puncture[j].end(), m[j]);
  const double r = zu_puncture_rate(m, k);
  imat_delete(m);
  return r;
}

// The demapper is named only where it matters, for soft decisions of more than one bit per symbol:
// "QPSK over Gaussian noise, Viterbi decoding of exact LLRs", but for BPSK just "Viterbi
// decoding".
std::string describe(const Link &link) {
  std::string s = std::string(name_in(kModulationTitles, link.modulation)) + " over " +
                  name_in(kChannelTitles, link.channel) + ", " + (link.hard ? "hard-decision " : "") +
                  name_in(kDecoderTitles, link.decoder) + " decoding";
  if (link.modulation != Modulation::bpsk && !link.hard)
    s += link.demapper == Demapper::exact ? " of exact LLRs" : " of max-log LLRs";
  if (!link.puncture.empty()) s += ", punctured by " + puncture_text(link);
  if (link.tail_biting)
    s += link.wrap_passes ? ", tail-biting (" + std::to_string(link.wrap_passes) + " wrap-around passes)"
                          : ", tail-biting";
  return s;
}

std::string describe_uncoded(const Link &link) {
  // Block fading has the mean error rate of fast fading.
  std::string s = std::string("uncoded ") + name_in(kModulationTitles, link.modulation);
  if (link.channel != Channel::awgn) s += ", Rayleigh fading";
  return s;
}

}  // namespace bersim
