// The frames bersim writes for other tools: in the common bit order they
// are what a shift register written in that convention sends for the data
// bits written beside them (generator column 0's bit first, the first data
// bit of a step into generator row 0), punctured in the transmission order
// of IEEE 802.11a; the library's order reverses each step.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bersim/frames.hpp"
#include "bersim/parsed_options.hpp"

namespace {

using namespace bersim;

using bersim_test::parsed;

// The lines of one frame's record, by their first word.
std::map<std::string, std::string> fields(const std::string &record) {
  std::map<std::string, std::string> f;
  std::istringstream in(record);
  for (std::string line; std::getline(in, line);) {
    const auto space = line.find(' ');
    f[line.substr(0, space)] = line.substr(space + 1);
  }
  return f;
}

// A feedforward encoder in the common convention: line i's register holds
// its newest input bit in its highest place (the generators' most
// significant bit taps it), the step's first data bit enters line 0, and
// output j, the XOR over the lines of the taps of g[i][j], is sent in
// column order; `tail` steps of zeros end the frame.
std::string common_encoding(const std::vector<std::vector<int>> &g, const std::string &data, int tail) {
  const std::size_t k = g.size(), n = g[0].size();
  std::vector<unsigned> reg(k, 0), width(k, 0);
  for (std::size_t i = 0; i < k; ++i)
    for (int gen : g[i]) width[i] = std::max(width[i], unsigned(std::bit_width(unsigned(gen))));
  std::string sent;
  const std::size_t steps = data.size() / k + std::size_t(tail);
  for (std::size_t t = 0; t < steps; ++t) {
    for (std::size_t i = 0; i < k; ++i) {
      const unsigned bit = t * k < data.size() ? unsigned(data[t * k + i] - '0') : 0u;
      reg[i] = (reg[i] >> 1) | (bit << (width[i] - 1));
    }
    for (std::size_t j = 0; j < n; ++j) {
      unsigned c = 0;
      for (std::size_t i = 0; i < k; ++i) c ^= unsigned(std::popcount(reg[i] & unsigned(g[i][j]))) & 1u;
      sent += char('0' + c);
    }
  }
  return sent;
}

// Keeps the bits of a frame of n-bit steps where a row of the pattern has 1
// at column t mod P, the rows in order within a step.
std::string punctured(const std::string &bits, const std::vector<std::string> &rows) {
  const std::size_t n = rows.size(), P = rows[0].size();
  std::string kept;
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (rows[i % n][(i / n) % P] == '1') kept += bits[i];
  return kept;
}

// Reverses every group of `size` characters.
std::string each_step_reversed(std::string s, std::size_t size) {
  for (std::size_t i = 0; i + size <= s.size(); i += size) std::reverse(s.begin() + i, s.begin() + i + size);
  return s;
}

TEST(BersimFrames, CommonOrderIsAShiftRegisterOfThatConvention) {
  const struct {
    std::vector<std::string> options;
    std::vector<std::vector<int>> g;
    std::vector<std::string> pattern;  // rows in generator column order, or none
    int tail;
  } cases[] = {
      {{}, {{0133, 0171}}, {}, 6},
      {{"--puncture", "3/4"}, {{0133, 0171}}, {"110", "101"}, 6},
      {{"--puncture", "5/6", "--modulation", "16qam", "--hard"}, {{0133, 0171}}, {"11010", "10101"}, 6},
      {{"--code", "133,171,165", "--tail-biting"}, {{0133, 0171, 0165}}, {}, 0},
      {{"--code", "23,35,0;0,5,13"}, {{023, 035, 0}, {0, 05, 013}}, {}, 4},
  };
  for (const auto &c : cases) {
    const Options o = parsed(c.options);
    Code code(o.code);
    Frame_worker w(code, 40, o.link);
    w.keep_frames();
    const double ebn0 = 12.0, sigma = noise_sigma(o.link, rate_of(o.link, code.get()->k, code.get()->n), ebn0);
    ASSERT_EQ(w.run(4, ebn0, sigma, 9), 0u);
    auto common = fields(frame_record(w, ebn0, 9, Bit_order::common));
    auto library = fields(frame_record(w, ebn0, 9, Bit_order::library));
    const std::string name = result_arguments(o);
    EXPECT_EQ(common["frame"], "12 9") << name;
    const std::size_t k = c.g.size(), n = c.g[0].size();
    EXPECT_EQ(common["data"], each_step_reversed(library["data"], k)) << name;
    EXPECT_EQ(common["decided"], common["data"]) << name;

    std::string sent;
    if (c.tail == 0) {
      // Tail-biting: the register starts as the frame's last bits leave it,
      // so encode the frame twice and keep the second pass.
      const std::string twice = common_encoding(c.g, common["data"] + common["data"], 0);
      sent = twice.substr(twice.size() / 2);
    } else {
      sent = common_encoding(c.g, common["data"], c.tail);
    }
    if (!c.pattern.empty()) sent = punctured(sent, c.pattern);
    EXPECT_EQ(common["sent"], sent) << name;
    if (c.pattern.empty()) {
      EXPECT_EQ(library["sent"], each_step_reversed(sent, n)) << name;
    }

    // What was received, in the same order: at 12 dB the bits themselves,
    // or LLRs of their signs.
    if (o.link.hard) {
      EXPECT_EQ(common["received"], sent) << name;
    } else {
      std::istringstream llrs(common["llr"]);
      std::string signs;
      for (double l; llrs >> l;) signs += l < 0 ? '1' : '0';
      EXPECT_EQ(signs, sent) << name;
    }
  }
}

}  // namespace
