// The trellis decoders on hand-made trellises: the 4-state code's frames,
// the tie rules, unreachable states, empty frames, impossible frames, side
// information pinning a path, and the refused arguments.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <string>

#include "coding/trellis_fixture.hpp"
#include "support/diagnostic_lines.hpp"

namespace {

using namespace zu_test;

// The three Viterbi decoders run on one problem stated in the log domain:
// the probability forms get exp() of every value (exp(-inf) = 0), and
// viterbi_side has no final weights (only problems whose final weights are
// all 0 in the log domain are run through it).

Rows exp_of(Rows r) {
  for (auto &row : r)
    for (double &x : row) x = std::exp(x);
  return r;
}
std::vector<double> exp_of(std::vector<double> v) {
  for (double &x : v) x = std::exp(x);
  return v;
}

std::vector<int> run_viterbi(Form f, const Rows &m, const IRows &tr, const Rows &w,
                             const std::vector<double> &init, const std::vector<double> &fin) {
  const bool log = f == Form::log;
  Args a(log ? m : exp_of(m), tr, log ? w : exp_of(w), log ? init : exp_of(init), log ? fin : exp_of(fin));
  return decode(f, a);
}

const Form kForms[] = {Form::log, Form::probability, Form::side};

TEST(Viterbi, DecodesTheFourStateCodeInEveryForm) {
  // Log metrics 0 at the sent labels and -10 elsewhere: exp() gives the
  // probability-domain version (1 and e^-10).
  for (Form f : kForms)
    EXPECT_EQ(run_viterbi(f, metrics_at(code57_labels(), 4, 0, -10), code57_trellis(), filled(4, 4, 0),
                          {0, -kInf, -kInf, -kInf}, {0, 0, 0, 0}),
              code57_labels())
        << name(f);
  // The probability-domain case with 0.1 for the labels not sent.
  Args a(metrics_at(code57_labels(), 4, 1, 0.1), code57_trellis(), filled(4, 4, 1), {1, 0, 0, 0}, {1, 1, 1, 1});
  ivec r = viterbi(a.metrics, a.trellis, a.weights, a.initial, a.final);
  EXPECT_EQ(ivalues(r), code57_labels());
  ivec_delete(r);
}

TEST(Viterbi, CorrectsOneWrongStep) {
  // The input 1, 0, 1, 1, 0, 0 gives the labels 3, 2, 0, 1, 1, 3. Step 2
  // favours label 3 over the sent 0: every other path differs from the sent
  // one in at least two more steps, so the sent path still wins.
  Rows m = metrics_at({3, 2, 0, 1, 1, 3}, 4, 0, -10);
  m[0][2] = -10;
  m[3][2] = 0;
  for (Form f : kForms)
    EXPECT_EQ(run_viterbi(f, m, code57_trellis(), filled(4, 4, 0), {0, -kInf, -kInf, -kInf}, {0, 0, 0, 0}),
              (std::vector<int>{3, 2, 0, 1, 1, 3}))
        << name(f);
}

// Every candidate has the same metric, so only the tie rules decide.
struct TieCase {
  const char *rule;
  IRows trellis;
  int states;
  std::vector<int> expected;
};

TEST(Viterbi, TiesGoToTheLowerStateThenTheLowerLabelThenTheLowerFinalState) {
  const TieCase cases[] = {
      // Step 1 leaves state 0 for 1 (label 0) or 2 (label 1); step 2 comes
      // back to 0 from 1 (label 1) or from 2 (label 0): state 1 is lower.
      {"lower starting state", {{1, N, 0}, {2, 0, N}}, 3, {0, 1}},
      // Both labels lead from state 0 back to state 0.
      {"lower label", {{0}, {0}}, 1, {0}},
      // Label 0 ends in state 1, label 1 in state 0: state 0 is lower.
      {"lower final state", {{1, N}, {0, N}}, 2, {1}},
  };
  for (const TieCase &c : cases) {
    const size_t T = c.expected.size();
    const int L = int(c.trellis.size());
    std::vector<double> init(c.states, -kInf), fin(c.states, 0);
    init[0] = 0;
    for (Form f : kForms)
      EXPECT_EQ(run_viterbi(f, filled(L, int(T), 0), c.trellis, filled(L, c.states, 0), init, fin), c.expected)
          << c.rule << ", " << name(f);
  }
}

TEST(Viterbi, NeverEndsInAStateNoPathReaches) {
  // State 2 has no incoming branch; its final weight would win if it had
  // any finite metric. Of the others, ending in state 0 (label 0 last)
  // scores -1, ending in state 1 scores -5.
  const IRows tr = {{0, 0, 0}, {1, 1, 1}};
  for (Form f : {Form::log, Form::probability})
    EXPECT_EQ(run_viterbi(f, {{0, -1}, {-1, 0}}, tr, filled(2, 3, 0), {0, -kInf, -kInf}, {0, -5, 100}),
              (std::vector<int>{0, 0}))
        << name(f);
}

TEST(Viterbi, EmptyFrameGivesAnEmptyResult) {
  for (Form f : kForms)
    EXPECT_EQ(run_viterbi(f, Rows(4, std::vector<double>{}), code57_trellis(), filled(4, 4, 0),
                          {0, -kInf, -kInf, -kInf}, {0, 0, 0, 0}),
              std::vector<int>{})
        << name(f);
}

TEST(Viterbi, ImpossibleFrameGivesNullIndexAtEveryStep) {
  // Step 1 has no label of non-zero likelihood: no path survives.
  Rows m = metrics_at(code57_labels(), 4, 0, -10);
  for (int l = 0; l < 4; l++) m[l][1] = -kInf;
  for (Form f : kForms)
    EXPECT_EQ(run_viterbi(f, m, code57_trellis(), filled(4, 4, 0), {0, -kInf, -kInf, -kInf}, {0, 0, 0, 0}),
              std::vector<int>(4, N))
        << name(f);
  // Paths exist, but every final state is excluded.
  for (Form f : {Form::log, Form::probability})
    EXPECT_EQ(run_viterbi(f, metrics_at(code57_labels(), 4, 0, -10), code57_trellis(), filled(4, 4, 0),
                          {0, -kInf, -kInf, -kInf}, std::vector<double>(4, -kInf)),
              std::vector<int>(4, N))
        << name(f);
}

// BCJR: the a-posteriori matrix as rows.
Rows run_bcjr(const Args &a) {
  mat r = bcjr(a.metrics, a.trellis, a.weights, a.initial, a.final);
  Rows out = rows(r);
  mat_delete(r);
  return out;
}

TEST(Bcjr, CertainMetricsGiveCertainLabels) {
  Args a(metrics_at(code57_labels(), 4, 1, 0), code57_trellis(), filled(4, 4, 1), {1, 0, 0, 0}, {1, 1, 1, 1});
  const Rows app = run_bcjr(a);
  ASSERT_EQ(app.size(), 4u);
  for (int l = 0; l < 4; l++)
    for (int t = 0; t < 4; t++) EXPECT_EQ(app[l][t], l == code57_labels()[t] ? 1.0 : 0.0) << l << "," << t;
}

TEST(Bcjr, NoisyMetricsFavourTheSentLabels) {
  Args a(metrics_at(code57_labels(), 4, 1, 0.1), code57_trellis(), filled(4, 4, 1), {1, 0, 0, 0}, {1, 1, 1, 1});
  const Rows app = run_bcjr(a);
  const double expected[] = {0.9961, 0.9847, 0.9689, 0.8897};
  for (int t = 0; t < 4; t++) {
    const int sent = code57_labels()[t];
    EXPECT_NEAR(app[sent][t], expected[t], 5e-5) << t;
    double sum = 0;
    for (int l = 0; l < 4; l++) {
      sum += app[l][t];
      if (l != sent) {
        EXPECT_LT(app[l][t], app[sent][t]);
      }
    }
    EXPECT_NEAR(sum, 1.0, 1e-15);
  }
}

TEST(Bcjr, BranchesOfAStateNoPathReachesHaveProbabilityZero) {
  // State 2 is never reached; label 2 only leaves from it.
  Args a({{0.5, 0.5}, {0.5, 0.5}, {0.9, 0.9}}, {{0, 0, 0}, {1, 1, 1}, {N, N, 0}}, filled(3, 3, 1), {1, 0, 0},
         {1, 1, 1});
  const Rows app = run_bcjr(a);
  EXPECT_EQ(app[2][0], 0.0);
  EXPECT_EQ(app[2][1], 0.0);
  EXPECT_DOUBLE_EQ(app[0][0], 0.5);
}

TEST(Bcjr, EmptyFrameGivesLabelsTimesZero) {
  Args a(Rows(4, std::vector<double>{}), code57_trellis(), filled(4, 4, 1), {1, 0, 0, 0}, {1, 1, 1, 1});
  for (bool side : {false, true}) {
    mat r = side ? bcjr_side(a.metrics, a.trellis, a.weights, a.initial, a.positions, a.side)
                 : bcjr(a.metrics, a.trellis, a.weights, a.initial, a.final);
    EXPECT_EQ(mat_height(r), 4);
    EXPECT_EQ(mat_width(r), 0);
    mat_delete(r);
  }
}

TEST(Bcjr, ImpossibleFrameGivesNaNColumns) {
  Args a(metrics_at(code57_labels(), 4, 1, 0), code57_trellis(), filled(4, 4, 1), {1, 0, 0, 0}, {0, 0, 0, 0});
  for (const auto &row : run_bcjr(a))
    for (double x : row) EXPECT_TRUE(std::isnan(x));
}

// Side information alone pins the path: flat metrics, state 1 after step 2
// and state 3 after step 4. From state 0 the only such path is the 4-state
// code's frame 3, 2, 0, 1.
TEST(SideInformation, PinsThePathThroughTheRequiredStates) {
  Args a(filled(4, 4, 1), code57_trellis(), filled(4, 4, 1), {1, 0, 0, 0}, {}, {2, 4},
         {{0, 1, 0, 0}, {0, 0, 0, 1}});
  ivec r = viterbi_side(a.metrics, a.trellis, a.weights, a.initial, a.positions, a.side);
  EXPECT_EQ(ivalues(r), code57_labels());
  ivec_delete(r);
  mat app = bcjr_side(a.metrics, a.trellis, a.weights, a.initial, a.positions, a.side);
  for (int l = 0; l < 4; l++)
    for (int t = 0; t < 4; t++) EXPECT_DOUBLE_EQ(app[l][t], l == code57_labels()[t] ? 1.0 : 0.0) << l << "," << t;
  mat_delete(app);
}

TEST(SideInformation, APositionOutOfOrderHoldsBackTheRowsAfterIt) {
  // Position 9 is beyond the frame: it and the row after it are never
  // applied, so the result is that of flat metrics (all label 0 paths tie
  // and the tie rules give 0, 0, 0, 0).
  Args a(filled(4, 4, 1), code57_trellis(), filled(4, 4, 1), {1, 0, 0, 0}, {}, {9, 2},
         {{0, 0, 0, 1}, {0, 1, 0, 0}});
  ivec r = viterbi_side(a.metrics, a.trellis, a.weights, a.initial, a.positions, a.side);
  EXPECT_EQ(ivalues(r), std::vector<int>(4, 0));
  ivec_delete(r);
}

// ---- refused arguments ----
struct Refusal {
  const char *what;
  Rows metrics;
  IRows trellis;
  std::string message;  // after the decoder's name
};

TEST(TrellisArguments, RefusedWithAWarningAndAnImpossibleResult) {
  const Refusal cases[] = {
      {"too few metric rows", filled(3, 2, 0), code57_trellis(), "the metric matrix has 3 rows for 4 labels"},
      {"next state too large", filled(4, 2, 0), {{0, 2, N, N}, {N, N, 3, 1}, {N, N, 1, 4}, {2, 0, N, N}},
       "trellis[2][3] = 4 is not a state of 0 .. 3"},
      {"negative next state", filled(4, 2, 0), {{0, 2, N, N}, {N, -1, 3, 1}, {N, N, 1, 3}, {2, 0, N, N}},
       "trellis[1][1] = -1 is not a state of 0 .. 3"},
  };
  for (const Refusal &c : cases) {
    Args a(c.metrics, c.trellis, filled(4, 4, 1), {1, 0, 0, 0}, {1, 1, 1, 1});
    for (Form f : kForms) {
      testing::internal::CaptureStderr();
      std::vector<int> r = run_viterbi(f, c.metrics, c.trellis, filled(4, 4, 0), {0, -kInf, -kInf, -kInf},
                                       {0, 0, 0, 0});
      EXPECT_THAT(testing::internal::GetCapturedStderr(),
                  testing::MatchesRegex(warning_line(std::string(name(f)) + ": " + c.message)))
          << c.what;
      EXPECT_EQ(r, std::vector<int>(2, N)) << c.what << ", " << name(f);
    }
    for (bool side : {false, true}) {
      testing::internal::CaptureStderr();
      mat r = side ? bcjr_side(a.metrics, a.trellis, a.weights, a.initial, a.positions, a.side)
                   : bcjr(a.metrics, a.trellis, a.weights, a.initial, a.final);
      EXPECT_THAT(testing::internal::GetCapturedStderr(),
                  testing::MatchesRegex(warning_line(std::string(side ? "bcjr_side: " : "bcjr: ") + c.message)))
          << c.what;
      ASSERT_EQ(mat_height(r), 4) << c.what;
      ASSERT_EQ(mat_width(r), 2) << c.what;
      for (const auto &row : rows(r))
        for (double x : row) EXPECT_TRUE(std::isnan(x)) << c.what;
      mat_delete(r);
    }
  }
}

}  // namespace

namespace {

// One table of an otherwise sound call on the 4-state code made too short,
// and the refusal every decoder that reads it gives. `side` says which
// forms read the table: the plain ones (final weights), the side ones, or
// both.
enum class Reads { plain, side, both };
struct ShortTable {
  const char *what;
  Reads reads;
  std::function<void(Args &)> shorten;
  std::string message;  // after the decoder's name
};

TEST(TrellisArguments, TablesShorterThanTheShapeAreRefused) {
  const ShortTable cases[] = {
      {"ragged metric row", Reads::both, [](Args &a) { vec_set_length(a.metrics[2], 1); },
       "metric row 2 has 1 elements for 2 steps"},
      {"ragged trellis row", Reads::both, [](Args &a) { ivec_set_length(a.trellis[3], 2); },
       "trellis row 3 has 2 elements for 4 states"},
      {"weights without a row per label", Reads::both, [](Args &a) { mat_set_height(a.weights, 3); },
       "the weight matrix has 3 rows for 4 labels"},
      {"narrow weight row", Reads::both, [](Args &a) { vec_set_length(a.weights[1], 3); },
       "weight row 1 has 3 elements for 4 states"},
      {"short initial weights", Reads::both, [](Args &a) { vec_set_length(a.initial, 3); },
       "the initial weights have 3 elements for 4 states"},
      {"no initial weights", Reads::both, [](Args &a) { vec_set_length(a.initial, 0); },
       "the initial weights have 0 elements for 4 states"},
      {"short final weights", Reads::plain, [](Args &a) { vec_set_length(a.final, 2); },
       "the final weights have 2 elements for 4 states"},
      {"fewer side rows than positions", Reads::side, [](Args &a) { mat_set_height(a.side, 1); },
       "1 side rows for 2 positions"},
      {"narrow side row", Reads::side, [](Args &a) { vec_set_length(a.side[1], 3); },
       "side row 1 has 3 elements for 4 states"},
  };
  for (const ShortTable &c : cases) {
    Args a(filled(4, 2, 1), code57_trellis(), filled(4, 4, 1), {1, 0, 0, 0}, {1, 1, 1, 1}, {1, 2},
           {{1, 1, 1, 1}, {1, 1, 1, 1}});
    c.shorten(a);
    for (bool side : {false, true}) {
      if ((side && c.reads == Reads::plain) || (!side && c.reads == Reads::side)) continue;
      const std::vector<std::string> names = side ? std::vector<std::string>{"viterbi_side", "bcjr_side"}
                                                  : std::vector<std::string>{"logviterbi", "viterbi", "bcjr"};
      for (const std::string &name : names) {
        testing::internal::CaptureStderr();
        const bool probabilities = name.rfind("bcjr", 0) == 0;
        ivec labels = nullptr;
        mat app = nullptr;
        if (name == "logviterbi") labels = logviterbi(a.metrics, a.trellis, a.weights, a.initial, a.final);
        if (name == "viterbi") labels = viterbi(a.metrics, a.trellis, a.weights, a.initial, a.final);
        if (name == "viterbi_side")
          labels = viterbi_side(a.metrics, a.trellis, a.weights, a.initial, a.positions, a.side);
        if (name == "bcjr") app = bcjr(a.metrics, a.trellis, a.weights, a.initial, a.final);
        if (name == "bcjr_side") app = bcjr_side(a.metrics, a.trellis, a.weights, a.initial, a.positions, a.side);
        EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::MatchesRegex(warning_line(name + ": " + c.message)))
            << c.what;
        if (probabilities) {
          ASSERT_EQ(mat_height(app), 4) << c.what;
          for (const auto &row : rows(app))
            for (double x : row) EXPECT_TRUE(std::isnan(x)) << c.what << ", " << name;
          mat_delete(app);
        } else {
          EXPECT_EQ(ivalues(labels), std::vector<int>(2, N)) << c.what << ", " << name;
          ivec_delete(labels);
        }
      }
    }
  }
}

}  // namespace
