// bersim's options as they reach the checkpoint: the arguments line tells
// apart every set of options that gives other counts, and only those.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bersim/parsed_options.hpp"

namespace {

using namespace bersim;

using bersim_test::parsed;

TEST(BersimOptions, ArgumentsLineTellsApartWhatChangesTheCounts) {
  const std::vector<std::vector<std::string>> runs = {
      {},
      {"--decoder", "log-map"},
      {"--decoder", "max-log"},
      {"--seed", "2"},
      {"--code", "5,7"},
      {"--puncture", "3/4"},
      {"--puncture", "2/3"},
      {"--puncture", "11,01"},
      {"--tail-biting"},
      {"--tail-biting", "--wrap-passes", "2"},
      {"--hard"},
      {"--modulation", "qpsk"},
      {"--modulation", "16qam"},
      {"--modulation", "16qam", "--demapper", "max-log"},
      {"--modulation", "64qam"},
      {"--channel", "rayleigh"},
      {"--channel", "block-rayleigh"},
  };
  std::set<std::string> lines;
  for (const auto &r : runs) lines.insert(result_arguments(parsed(r)));
  EXPECT_EQ(lines.size(), runs.size());

  // What only changes how the run is done or shown keeps the line, and so
  // do two spellings of the same counts: a preset and its pattern, a
  // pattern that sends every bit and none, a demapper where it makes no
  // difference (BPSK: one point per bit value; hard decisions: the
  // nearest point).
  const struct {
    std::vector<std::string> a, b;
  } same[] = {
      {{"--threads", "3", "--csv", "x.csv", "--progress", "--decoder", "viterbi"}, {}},
      {{"--puncture", "3/4"}, {"--puncture", "110/101"}},
      {{"--puncture", "5/6"}, {"--puncture", "11010,10101"}},
      {{"--puncture", "1/2"}, {}},
      {{"--puncture", "111,111"}, {}},
      {{"--demapper", "max-log"}, {}},
      {{"--modulation", "16QAM", "--hard", "--demapper", "max-log"}, {"--modulation", "16qam", "--hard"}},
  };
  for (const auto &c : same) EXPECT_EQ(result_arguments(parsed(c.a)), result_arguments(parsed(c.b))) << c.a[0];
}

// The rate that Eb/N0 counts: the punctured one, without the tail.
TEST(BersimOptions, RateIsThePuncturedOne) {
  const struct {
    std::vector<std::string> options;
    double rate;
    int numerator, denominator;
  } cases[] = {
      {{}, 0.5, 1, 2},
      {{"--tail-biting"}, 0.5, 1, 2},
      {{"--puncture", "2/3"}, 2.0 / 3, 2, 3},
      {{"--puncture", "3/4"}, 0.75, 3, 4},
      {{"--puncture", "5/6", "--tail-biting"}, 5.0 / 6, 5, 6},
      {{"--code", "23,35,0;0,5,13", "--puncture", "11,10,01"}, 1.0, 1, 1},
      {{"--code", "133,171,165", "--puncture", "1,1,0"}, 0.5, 1, 2},
  };
  for (const auto &c : cases) {
    const Options o = parsed(c.options);
    const int k = int(o.code.generators.size()), n = int(o.code.generators[0].size());
    int numerator = 0, denominator = 0;
    rate_fraction(o.link, k, n, numerator, denominator);
    EXPECT_DOUBLE_EQ(rate_of(o.link, k, n), c.rate) << result_arguments(o);
    EXPECT_EQ(numerator, c.numerator) << result_arguments(o);
    EXPECT_EQ(denominator, c.denominator) << result_arguments(o);
  }
}

// A checkpoint of the bersim before the link's options holds the counts of
// the default link (the same frames, the same decoder): its line, as that
// bersim wrote it, is taken for the default link and for no other.
TEST(BersimOptions, FormerLineIsThatOfTheDefaultLinkOnly) {
  const Options o = parsed({});
  const std::string former =
      "--code 133,171 --feedback 0 --ebn0 1:6:1 --errors 200 --frame-errors 0 --bits 10000000 --frame 10000 --seed 1";
  EXPECT_EQ(former_result_arguments(o), former);
  EXPECT_EQ(result_arguments(o).rfind(former + " ", 0), 0u) << result_arguments(o);
  EXPECT_EQ(former_result_arguments(parsed({"--decoder", "log-map"})), "");
}

}  // namespace
