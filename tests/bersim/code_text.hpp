// A code as bersim reads it from the command line, for the tests: the text
// must parse.
#pragma once

#include <gtest/gtest.h>

#include "bersim/simulation.hpp"

namespace bersim_test {

inline bersim::Code_polynomials code_of(const char *text, int feedback = 0) {
  bersim::Code_polynomials c;
  EXPECT_EQ(bersim::parse_code(text, c), "") << text;
  c.feedback = feedback;
  return c;
}

}  // namespace bersim_test
