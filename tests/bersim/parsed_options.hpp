// bersim's options from the words of a command line after "bersim", for
// the tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bersim/options.hpp"

namespace bersim_test {

// The options of the words; `error` what parse_options says of them.
inline bersim::Options parsed(std::vector<std::string> words, std::string &error) {
  words.insert(words.begin(), "bersim");
  std::vector<char *> argv;
  for (auto &w : words) argv.push_back(w.data());
  bersim::Options o;
  error = bersim::parse_options(int(argv.size()), argv.data(), o);
  return o;
}

// The options of words that must be taken: fails the test when they are
// refused.
inline bersim::Options parsed(const std::vector<std::string> &words) {
  std::string error, line;
  bersim::Options o = parsed(words, error);
  for (const auto &w : words) line += " " + w;
  EXPECT_EQ(error, "") << "bersim" << line;
  return o;
}

}  // namespace bersim_test
