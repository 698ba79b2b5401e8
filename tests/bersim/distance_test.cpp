// What bersim takes from the code's distances: catastrophic codes refused
// with the generators' common factor named, and the union bound beside the
// points, held to the closed-form spectrum of the code (5, 7).
#include <gtest/gtest.h>

#include <cmath>

#include "bersim/code_text.hpp"
#include "bersim/distance.hpp"
#include "bersim/theory.hpp"
#include "zu/convcode_distance.h"

namespace {

using namespace bersim;

using bersim_test::code_of;

TEST(BersimDistance, RefusesCatastrophicCodesNamingTheCommonFactor) {
  const std::string consequence = "so finitely many channel errors can cause infinitely many bit errors";
  const struct {
    const char *text;
    int feedback;
    std::string why;
  } codes[] = {
      // (1 + x)(x) and (1 + x)^2: the factor 1 + x, octal 3.
      {"6,5", 0, "a catastrophic code: its generators share the factor 3 (octal), " + consequence},
      // (1 + x)(1 + x + x^2) = 11 and (1 + x + x^2)(1 + x)^2 = 33 share 11.
      {"11,33", 0, "a catastrophic code: its generators share the factor 11 (octal), " + consequence},
      {"6,5,0;0,0,1", 0,
       "a catastrophic code: an input of infinite weight has an output of finite weight, " + consequence},
      {"133,171", 0, ""},
      {"5,7", 0, ""},
      {"6,4", 0, ""},  // the common factor x only: an oldest register no generator taps
      {"5,7", 07, ""},
  };
  for (const auto &c : codes) {
    const Code_polynomials polys = code_of(c.text, c.feedback);
    Code code(polys);
    ASSERT_NE(code.get(), nullptr) << c.text;
    EXPECT_EQ(catastrophe(code, polys), c.why) << c.text;
  }
}

// The code (5, 7) has the transfer function D^5 N / (1 - 2 D N): 2^(d-5)
// events of weight d, of bit weight (d - 4) 2^(d-5) in all.
TEST(BersimDistance, UnionBoundIsTheSpectrumsSum) {
  Code code(code_of("5,7"));
  const std::vector<double> ebn0 = {2.0, 4.0, 7.0};
  const Union_bound bound = union_bound(code, ebn0, 20);
  EXPECT_EQ(bound.why, "");
  EXPECT_EQ(bound.free_distance, 5);
  EXPECT_EQ(bound.terms, 20);
  ASSERT_EQ(bound.values.size(), ebn0.size());
  for (std::size_t i = 0; i < ebn0.size(); ++i) {
    double sum = 0;
    for (int d = 5; d < 25; ++d)
      sum += (d - 4) * std::ldexp(1.0, d - 5) * 0.5 * std::erfc(std::sqrt(d * 0.5 * std::pow(10.0, ebn0[i] / 10)));
    EXPECT_NEAR(bound.values[i], sum, 1e-12 * sum) << ebn0[i];
  }
}

// The bound over any pairwise error probability: for soft BPSK over
// Gaussian noise it is the library's own sum, for a k = 2 code too.
TEST(BersimDistance, UnionBoundOverAPairwiseErrorIsTheLibrarysForGaussianNoise) {
  for (const char *text : {"133,171", "23,35,0;0,5,13"}) {
    Code code(code_of(text));
    const double rate = double(code.get()->k) / code.get()->n;
    const std::vector<double> ebn0 = {1.0, 3.0, 6.0};
    const Union_bound library = union_bound(code, ebn0, 12);
    const Union_bound general =
        union_bound(code, ebn0, 12, [rate](int d, double e) { return pairwise_error_soft_awgn(d, e, rate); });
    ASSERT_EQ(general.values.size(), ebn0.size()) << text;
    for (std::size_t i = 0; i < ebn0.size(); ++i)
      EXPECT_NEAR(general.values[i], library.values[i], 1e-12 * library.values[i]) << text << " " << ebn0[i];
  }
}

// An encoder whose counts are infinite has no bound: it says why, on no
// stream of its own (the library's warning is caught).
TEST(BersimDistance, NoUnionBoundWithoutASpectrum) {
  Code code(code_of("7,0,5;0,7,3", 07));
  testing::internal::CaptureStderr();
  const Union_bound bound = union_bound(code, {3.0}, 20);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(bound.values.empty());
  EXPECT_NE(bound.why.find("the counts are infinite"), std::string::npos) << bound.why;
}

}  // namespace
