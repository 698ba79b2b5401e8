// bersim's options as they reach the checkpoint: the arguments line tells
// apart every set of options that gives other counts, and only those.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bersim/options.hpp"

namespace {

using namespace bersim;

// Parses the words after "bersim"; fails the test when they are refused.
Options parsed(std::vector<std::string> words) {
  words.insert(words.begin(), "bersim");
  std::vector<char *> argv;
  for (auto &w : words) argv.push_back(w.data());
  Options o;
  EXPECT_EQ(parse_options(int(argv.size()), argv.data(), o), "") << words[1];
  return o;
}

TEST(BersimOptions, ArgumentsLineTellsApartWhatChangesTheCounts) {
  const std::vector<std::vector<std::string>> runs = {
      {},
      {"--decoder", "log-map"},
      {"--decoder", "max-log"},
      {"--seed", "2"},
      {"--code", "5,7"},
  };
  std::set<std::string> lines;
  for (const auto &r : runs) lines.insert(result_arguments(parsed(r)));
  EXPECT_EQ(lines.size(), runs.size());

  // What only changes how the run is done or shown keeps the line.
  EXPECT_EQ(result_arguments(parsed({"--threads", "3", "--csv", "x.csv", "--progress", "--decoder", "viterbi"})),
            result_arguments(parsed({})));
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
