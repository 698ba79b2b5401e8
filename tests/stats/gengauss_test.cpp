// Generalized Gaussian sources: the discrete law over symbol values and the
// fit of its scale and shape to histograms.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/diagnostic_lines.hpp"
#include "support/vectors.hpp"
#include "zu/gengauss.h"
#include "zu/vec_stats.h"

namespace {

using namespace zu_test;

// The symbols -255 .. 255 of a 511-bin histogram.
vec symbols() {
  vec x = vec_new(511);
  for (int i = 0; i < 511; i++) x[i] = i - 255;
  return x;
}

TEST(GenGaussianLaw, ValuesAreNormalisedDensities) {
  vec x = make({-1, 0, 1});
  vec p = source_pdf_GG(x, 1.0, 2.0);
  // (e^-1, 1, e^-1) / (1 + 2/e)
  EXPECT_NEAR(p[0], 0.2119416, 1e-7);
  EXPECT_NEAR(p[1], 0.5761169, 1e-7);
  EXPECT_NEAR(p[2], 0.2119416, 1e-7);
  vec_delete(p);
  vec_delete(x);

  // Laplacian shape: neighbouring integer symbols on one side differ by the
  // factor e^(-1/scale); x and -x get exactly the same probability.
  x = make({-3, -2, -1, 0, 1, 2, 3, 2.5, -2.5});
  p = source_pdf_GG(x, 2.0, 1.0);
  EXPECT_NEAR(vec_sum(p), 1.0, 1e-15);
  for (int i = 3; i < 6; i++) EXPECT_NEAR(p[i + 1] / p[i], std::exp(-0.5), 1e-15);
  for (int i = 0; i < 3; i++) EXPECT_EQ(bits(p[i]), bits(p[6 - i]));
  EXPECT_EQ(bits(p[7]), bits(p[8]));
  vec_delete(p);
  vec_delete(x);
}

TEST(GenGaussianLaw, SymbolsWhereEveryDensityUnderflowsGiveZeros) {
  vec x = make({-1000, 1000, 2000});
  vec p = source_pdf_GG(x, 1.0, 2.0);
  for (int i = 0; i < 3; i++) EXPECT_EQ(bits(p[i]), bits(0.0));
  vec_delete(p);
  vec_delete(x);
}

// Histograms drawn from known laws over -255 .. 255 (200000 draws each, by
// the standard library's discrete sampler from weights computed here), fitted
// from the start a Laplacian moment estimate gives: shape 1 and the mean
// absolute value as the scale. Both parameters come back within 5 %; the
// sampling noise and the descent's stopping rule account for about 3 % at
// worst (shape 0.5, whose heavy tail is sampled the least).
TEST(GenGaussianFit, RecoversScaleAndShapeOfDrawnHistograms) {
  struct Law {
    double scale, shape;
  } laws[] = {{4.0, 0.5}, {8.0, 1.0}, {20.0, 2.0}, {2.5, 1.0}};
  vec x = symbols();
  for (const auto &law : laws) {
    SCOPED_TRACE(testing::Message() << "scale " << law.scale << ", shape " << law.shape);
    std::vector<double> w(511);
    for (int i = 0; i < 511; i++) w[i] = std::exp(-std::pow(std::fabs(x[i]) / law.scale, law.shape));
    std::mt19937 g(5);
    std::discrete_distribution<int> draw(w.begin(), w.end());
    const int draws = 200000;
    vec h = vec_new_zeros(511);
    double mean_abs = 0.0;
    for (int k = 0; k < draws; k++) {
      int s = draw(g);
      h[s] += 1.0 / draws;
      mean_abs += std::fabs(x[s]) / draws;
    }
    double scale = mean_abs, shape = 1.0;
    source_estim_GG_from_histo(h, x, &scale, &shape);
    EXPECT_NEAR(scale / law.scale, 1.0, 0.05) << "fitted scale " << scale;
    EXPECT_NEAR(shape / law.shape, 1.0, 0.05) << "fitted shape " << shape;
    vec_delete(h);
  }
  vec_delete(x);
}

// Started where the histogram came from, no step lowers the divergence by the
// threshold: each pass takes its one step, and five gradient steps near a
// minimum move the parameters by almost nothing.
TEST(GenGaussianFit, StartingAtTheGeneratingLawStaysThere) {
  vec x = symbols();
  for (double shape0 : {0.5, 1.0, 2.0}) {
    SCOPED_TRACE(shape0);
    vec h = source_pdf_GG(x, 6.0, shape0);
    double scale = 6.0, shape = shape0;
    source_estim_GG_from_histo(h, x, &scale, &shape);
    EXPECT_NEAR(scale, 6.0, 6.0 * 1e-5);
    EXPECT_NEAR(shape, shape0, shape0 * 1e-5);
    vec_delete(h);
  }
  vec_delete(x);
}

// The histograms have mass far out where the starting model underflows to 0:
// an infinite divergence there would make the first gradient inf - inf and
// the fit NaN. The fit must stay finite and still find the wide law, within
// 8 % from this far away (the descent stops 3 % and 5 % short here).
TEST(GenGaussianFit, StartsWhoseTailsUnderflowStillConverge) {
  struct Case {
    double scale, shape, scale0, shape0;
  } cases[] = {{40.0, 2.0, 8.0, 2.0}, {20.0, 1.0, 9.0, 2.0}};
  vec x = symbols();
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "law " << c.scale << ", " << c.shape);
    vec h = source_pdf_GG(x, c.scale, c.shape);
    vec start = source_pdf_GG(x, c.scale0, c.shape0);
    ASSERT_EQ(start[0], 0.0);  // exp(-(255/8)^2) and exp(-(255/9)^2) underflow
    ASSERT_GT(h[0], 0.0);
    EXPECT_TRUE(std::isfinite(vec_distance_kullback_leibler(h, start)));
    vec_delete(start);
    double scale = c.scale0, shape = c.shape0;
    source_estim_GG_from_histo(h, x, &scale, &shape);
    EXPECT_NEAR(scale / c.scale, 1.0, 0.08) << "fitted scale " << scale;
    EXPECT_NEAR(shape / c.shape, 1.0, 0.08) << "fitted shape " << shape;
    vec_delete(h);
  }
  vec_delete(x);
}

// Bins past the last symbol value have no model probability: before the
// check, the divergence read them against whatever followed the model.
TEST(GenGaussianFit, HistogramLongerThanTheValuesIsRefused) {
  vec h = make({0.1, 0.2, 0.4, 0.2, 0.1});
  for (int values : {0, 3, 4}) {
    SCOPED_TRACE(values);
    vec x = vec_new(values);
    for (int i = 0; i < values; i++) x[i] = i - 2;
    double scale = 1.5, shape = 2.0;
    ::testing::internal::CaptureStderr();
    source_estim_GG_from_histo(h, x, &scale, &shape);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(zu_test::count_warnings(
                  err, "source_estim_GG_from_histo: the histogram has 5 bins for " + std::to_string(values) +
                           " symbol values"),
              1)
        << err;
    EXPECT_EQ(scale, 1.5);
    EXPECT_EQ(shape, 2.0);
    vec_delete(x);
  }
  vec_delete(h);
}

// A start that is not a positive finite scale and shape is no law to
// descend from: before the check, the descent ran from it anyway and
// returned whatever it reached (a negative scale, NaN).
// Each is refused with one warning naming it, and the doubles are left as
// they were; a valid start on the same histogram still fits.
TEST(GenGaussianFit, StartsThatAreNotPositiveAndFiniteAreRefused) {
  vec x = symbols();
  vec h = source_pdf_GG(x, 6.0, 1.5);
  const double inf = INFINITY, nan = NAN;
  struct Start {
    double scale, shape;
    const char *printed;
  } starts[] = {
      {-1.0, 2.0, "scale -1, shape 2"}, {0.0, 2.0, "scale 0, shape 2"},   {6.0, 0.0, "scale 6, shape 0"},
      {6.0, -1.5, "scale 6, shape -1.5"}, {nan, 2.0, "scale nan, shape 2"}, {6.0, nan, "scale 6, shape nan"},
      {inf, 2.0, "scale inf, shape 2"}, {6.0, inf, "scale 6, shape inf"}, {-inf, -inf, "scale -inf, shape -inf"},
  };
  for (const auto &s : starts) {
    SCOPED_TRACE(s.printed);
    double scale = s.scale, shape = s.shape;
    ::testing::internal::CaptureStderr();
    source_estim_GG_from_histo(h, x, &scale, &shape);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(testing::internal::RE::FullMatch(
        err, warning_line(std::string("source_estim_GG_from_histo: the start (") + s.printed +
                          ") is not positive and finite")))
        << err;
    EXPECT_EQ(bits(scale), bits(s.scale));
    EXPECT_EQ(bits(shape), bits(s.shape));
  }
  // From the Laplacian side the descent stops within 1 % of the law.
  double scale = 4.0, shape = 1.0;
  ::testing::internal::CaptureStderr();
  source_estim_GG_from_histo(h, x, &scale, &shape);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_NEAR(scale, 6.0, 0.06);
  EXPECT_NEAR(shape, 1.5, 0.015);
  vec_delete(h);
  vec_delete(x);
}

}  // namespace
