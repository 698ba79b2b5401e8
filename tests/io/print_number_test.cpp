// The printer writes numbers itself instead of handing each one to fprintf;
// these tables hold it to the C library's bytes for every flag combination,
// a range of widths and precisions, and the values where formatting goes
// wrong first: signed zeros, infinities, not-a-numbers, ties, the edges of
// %g's style switch, the largest and smallest doubles and integers.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "zu/mat_storage.h"
#include "zu/print.h"
#include "zu/vec_storage.h"

#include "support/captured_text.hpp"

namespace {

using zu_test::printed;

template <class T> std::string c_printf(const std::string &fmt, T value) {
  const int n = std::snprintf(nullptr, 0, fmt.c_str(), value);
  std::string s(size_t(n) + 1, '\0');
  std::snprintf(s.data(), s.size(), fmt.c_str(), value);
  s.pop_back();
  return s;
}

// Every subset of the five flags, each as "-+ #0" would spell it.
std::vector<std::string> flag_sets() {
  std::vector<std::string> sets;
  for (int mask = 0; mask < 32; mask++) {
    std::string s;
    for (int b = 0; b < 5; b++)
      if (mask & (1 << b)) s += "-+ #0"[b];
    sets.push_back(s);
  }
  return sets;
}

// "<flags><width>.<precision>" with -1 for "not written".
std::string field(const std::string &flags, int width, int precision) {
  std::string s = flags;
  if (width >= 0) s += std::to_string(width);
  if (precision >= 0) s += "." + std::to_string(precision);
  return s;
}

const std::vector<double> kDoubles = {
    0.0, -0.0, 1.0, -1.0, 0.5, 1.5, 2.5, -2.5, 0.05, 0.125, 9.5, 0.1, 1.0 / 3, -2.0 / 3,
    99.95, 9.96, 99999.5, 999999.5, 9999995.0, 1e-4, 9.9999e-5, 0.00012345, 1e-5, 123456789.125,
    1e15, 1e16, 1e17, 1e21, 1e22, 3.14159265358979e10, std::nextafter(1.0, 2.0),
    DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, 4.9406564584124654e-324, -4.9406564584124654e-324,
    1e300, -1e-300, INFINITY, -INFINITY, NAN, -NAN};

const std::vector<int> kInts = {INT_MIN, INT_MIN + 1, -4096, -255, -1, 0, 1, 9, 10, 255, 4096, INT_MAX};

class PrintedNumbers : public ::testing::Test {
 protected:
  void TearDown() override {
    for (Vec v : owned_) Vec_delete(v);
  }
  template <class E> E *make(const std::vector<E> &xs) {
    E *v = static_cast<E *>(__Vec_new(sizeof(E), idx_t(xs.size())));
    for (size_t k = 0; k < xs.size(); k++) v[k] = xs[k];
    owned_.push_back(v);
    return v;
  }

  // What "$<spec>" of `xs` must print: every element through snprintf with
  // "%<spec>", `prefix` first, separated by blanks, in brackets.
  template <class E>
  static std::string expected_vector(const std::string &spec, const std::vector<E> &xs,
                                     const std::string &prefix = "") {
    std::string s = "[";
    for (size_t k = 0; k < xs.size(); k++) s += (k ? " " : "") + prefix + c_printf("%" + spec, xs[k]);
    return s + "]";
  }

 private:
  std::vector<Vec> owned_;
};

TEST_F(PrintedNumbers, DoublesMatchTheCLibraryForEveryFlagWidthAndPrecision) {
  vec v = make(kDoubles);
  int mismatches = 0;
  for (const std::string &flags : flag_sets())
    for (int width : {-1, 0, 1, 9, 30, 4095})
      for (int precision : {-1, 0, 1, 3, 6, 17, 40, 4095})
        for (char letter : {'f', 'g'}) {
          const std::string spec = field(flags, width, precision) + letter;
          const std::string got = printed(("$" + spec).c_str(), v);
          if (got != expected_vector(spec, kDoubles) && ++mismatches <= 5)
            ADD_FAILURE() << "$" << spec << " differs from %" << spec;
        }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(PrintedNumbers, ScalarDoublesTakeTheSamePath) {
  for (const char *spec : {"f", ".17g", "#.17g", "+012.4f", "-#9.0g", " .0f"})
    for (double x : kDoubles)
      EXPECT_EQ(printed((std::string("<%") + spec + ">").c_str(), x), "<" + c_printf(std::string("%") + spec, x) + ">")
          << spec << " " << x;
}

TEST_F(PrintedNumbers, IntegersMatchTheCLibraryForEveryFlagWidthAndPrecision) {
  ivec v = make(kInts);
  const std::vector<int> byte_values = {0, 7, 128, 255};
  bvec b = make<byte>({0, 7, 128, 255});
  int mismatches = 0;
  for (const std::string &flags : flag_sets())
    for (int width : {-1, 0, 1, 7, 40})
      for (int precision : {-1, 0, 1, 5, 12}) {
        const std::string f = field(flags, width, precision);
        // The C library takes neither '#' with %d nor '+' or ' ' with %x.
        std::string d_flags = f, x_flags = f;
        std::erase(d_flags, '#');
        std::erase(x_flags, '+');
        std::erase(x_flags, ' ');
        const struct {
          std::string written, reference, prefix;
        } cases[] = {{f + "d", d_flags + "d", ""}, {f + "x", x_flags + "x", "0x"}};
        for (const auto &c : cases) {
          const std::string got = printed(("$" + c.written).c_str(), v);
          if (got != expected_vector(c.reference, kInts, c.prefix) && ++mismatches <= 5)
            ADD_FAILURE() << "$" << c.written << " differs from %" << c.reference;
        }
        if (printed(("$" + f + "b").c_str(), b) != expected_vector(d_flags + "d", byte_values) &&
            ++mismatches <= 5)
          ADD_FAILURE() << "$" << f << "b";
      }
  EXPECT_EQ(mismatches, 0);
}

// Long rows overflow the printer's own buffer many times over; nothing may be
// lost or reordered where it hands its text on, including around text that
// the stream gets directly (%s).
TEST_F(PrintedNumbers, LongOutputKeepsItsOrderAcrossTheBuffer) {
  std::vector<double> xs(20000);
  for (size_t k = 0; k < xs.size(); k++) xs[k] = std::ldexp(double(k) * 7.25 - 3e4, int(k % 60) - 30);
  vec v = make(xs);
  const std::string expected = "a " + expected_vector(".17g", xs) + " " + std::string(40000, 'x') + " " +
                               expected_vector("-26.9f", xs) + " z";
  const std::string big(40000, 'x');
  EXPECT_EQ(printed("a $.17g %s $-26.9f z", v, big.c_str(), v), expected);

  std::vector<double> row = {1.5, -2.25, NAN};
  void *m = make<void *>({make(row), make(row)});
  EXPECT_EQ(printed("#+012.5g", m), "[" + expected_vector("+012.5g", row) + "\n " + expected_vector("+012.5g", row) + "]");
}

// A warning goes to stderr; printed to stderr itself, the text before the
// failing conversion must still come out before the warning.
TEST_F(PrintedNumbers, TextBeforeAWarningOnStderrComesFirst) {
  ivec wrong = make<int>({1});
  ::testing::internal::CaptureStderr();
  zu_fprintf(stderr, "%.2f before $f after", 1.5, wrong);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("1.50 before ## ZU Warning : ", 0), 0u) << err;
}

}  // namespace
