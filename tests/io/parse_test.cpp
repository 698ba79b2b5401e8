// Text readers: scalar conversions (checked against the C library's sscanf),
// vector and matrix notation, the constructors and their failure messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/captured_text.hpp"
#include "support/diagnostic_lines.hpp"
#include "support/vectors.hpp"
#include "zu/parse.h"
#include "zu/print.h"

namespace {

using namespace zu_test;

// Returns the 32 bits a float is stored in. Comparing these instead of the values tells -0 from +0
// and lets a NaN equal itself. The bytes are copied with memcpy because reading the float through
// an integer pointer would break the aliasing rules.
std::uint32_t bits(float x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// ---- scalar conversions against sscanf ----

// Tokens made of number characters, chosen at the edges of the conversion:
// signs, missing digits, exponents without digits, rounding ties, subnormals,
// overflow and underflow, very long digit strings.
const char *const kRealTokens[] = {
    "0", "-0", "+0", "1", "+1", "-1", "1.", ".5", "-.5", "+.5", "1e5", "1e+5", "1e-5",
    "1e", "1e+", "1e-", "-1e", "1-2", "1+2", "1.2.3", "1e5e3", "1e5.3", ".", "-.", "+.", "e", "e5", ".e1", "+",
    "-", "+-1", "-+1", "++1", "--1", "0.1", "0.3", "123456789012345678901234567890",
    "0.1000000000000000055511151231257827021181583404541015625",
    "0.10000000000000000555111512312578270211815834045410156250000000000000001", "9007199254740993",
    "9007199254740992.9999999999999999999999999", "2.2250738585072011e-308", "2.2250738585072014e-308",
    "4.9e-324", "2.4703282292062327e-324", "2.4703282292062328e-324", "1e-320", "1e-400", "-1e-400",
    "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308", "1e309", "-1e309",
    "1e99999999999999999999", "1e-99999999999999999999", "3.4028235e38", "3.4028236e38", "1e39", "1e-46",
    "1.4e-45", "7.006492321624085e-46", "00000000000000000000000000001.5", "0.000000000000000000000000000001e30",
    "16777217", "16777216.99999999999", "1.00000005960464477539062", "1.000000059604644775390625"};

TEST(ScalarConversion, RealTokensGiveWhatSscanfGives) {
  for (const char *tok : kRealTokens) {
    SCOPED_TRACE(tok);
    // Both variables start from the same odd value, so a token without a number, such as ".", also
    // tests that the reader leaves its target alone: sscanf stores nothing there, and -12345 must
    // remain on both sides.
    double ours = -12345.0, ref = -12345.0;
    const char *end = zu_read_double(tok, &ours);
    std::sscanf(tok, "%lf", &ref);
    EXPECT_EQ(bits(ours), bits(ref));
    // The reader must pass over the whole token even where the number ends early. In "1.2.3" the
    // value is 1.2, yet the returned position is behind the last 3.
    EXPECT_EQ(end, tok + std::strlen(tok));

    // The float reader is held to %f on its own, since the float range is far smaller: 1e39 is an
    // ordinary double but lies beyond the largest float, about 3.4e38.
    float fours = -12345.0f, fref = -12345.0f;
    end = zu_read_float(tok, &fours);
    std::sscanf(tok, "%f", &fref);
    EXPECT_EQ(bits(fours), bits(fref));
    EXPECT_EQ(end, tok + std::strlen(tok));
  }
}

TEST(ScalarConversion, IntegerTokensGiveWhatSscanfGives) {
  // The values sit on both sides of the 32-bit and 64-bit limits; 4294967297 is 2^32 + 1 and
  // 18446744073709551617 is 2^64 + 1. No results are written down, because what an out-of-range
  // token becomes is taken from the platform's own sscanf.
  const char *const tokens[] = {"0",          "-0",          "+0",          "7",           "+7",
                                "-7",         "007",         "1-2",         "1+2",         "+",
                                "-",          "+-1",         "-+1",         "--1",         "2147483647",
                                "2147483648", "-2147483648", "-2147483649", "4294967295",  "4294967296",
                                "4294967297", "-4294967297", "9223372036854775807", "9223372036854775808",
                                "-9223372036854775808", "-9223372036854775809", "99999999999999999999",
                                "-99999999999999999999", "18446744073709551617", "000000000000000000000000012"};
  for (const char *tok : tokens) {
    SCOPED_TRACE(tok);
    int ours = -12345, ref = -12345;
    const char *end = zu_read_int(tok, &ours);
    std::sscanf(tok, "%d", &ref);
    EXPECT_EQ(ours, ref);
    EXPECT_EQ(end, tok + std::strlen(tok));
  }
}

TEST(ScalarReaders, StopAtTheDelimiterAndKeepTheValueWhenNothingIsThere) {
  double x = 42.0;
  // The three characters of "2.5" are read and the position stays on the bracket, so the caller
  // can still see which delimiter ended the number.
  const char *s = "2.5]rest";
  EXPECT_EQ(zu_read_double(s, &x), s + 3);
  EXPECT_EQ(x, 2.5);
  const char *blank = " 1";
  EXPECT_EQ(zu_read_double(blank, &x), blank);  // leading blanks are not skipped
  EXPECT_EQ(x, 2.5);
  int i = 9;
  const char *semi = "-12;";
  EXPECT_EQ(zu_read_int(semi, &i), semi + 3);
  EXPECT_EQ(i, -12);
  float f = 1.0f;
  // An "e" counts as a number character, so it is consumed although it holds no digits: the
  // position moves by one while f keeps its 1.0. With the leading blank above, neither the
  // position nor the value changed.
  const char *e = "e,";
  EXPECT_EQ(zu_read_float(e, &f), e + 1);
  EXPECT_EQ(f, 1.0f);
}

// EXPECT_EXIT runs each statement in a child process, so the exit does not end the test run. It
// checks both the exit status 1 and the text on stderr.
TEST(ScalarReadersDeathTest, ACharacterOutsideBothClassesEndsTheProcess) {
  double x;
  float f;
  int i;
  cplx z;
  EXPECT_EXIT(zu_read_double("2.5\r\n", &x), testing::ExitedWithCode(1),
              error_line("zu_read_double", "Unable to read a double in string 2.5\r\n"));
  EXPECT_EXIT(zu_read_float("1x 2", &f), testing::ExitedWithCode(1),
              error_line("zu_read_float", "Unable to read a float in string 1x 2\n"));
  // For the integer reader a dot belongs to neither class, so "2.5]" is fatal here, while
  // zu_read_double takes the same characters as a number.
  EXPECT_EXIT(zu_read_int("2.5]", &i), testing::ExitedWithCode(1),
              error_line("zu_read_int", "Bad integer numbers in string 2.5]\n"));
  EXPECT_EXIT(zu_read_cplx("1x", &z), testing::ExitedWithCode(1),
              error_line("zu_read_cplx", "Unable to read a complex number in string 1x\n"));
}

// ---- complex numbers ----

struct CplxCase {
  const char *text;
  double r, i;
  // Offset of the returned position from the start of text, counting any blanks skipped in front
  // of the number.
  int consumed;
};

TEST(ComplexReader, AcceptedForms) {
  // A sign behind the first character starts the imaginary part, even behind an "e": "1e-3+2i"
  // splits into "1e" and "-3+2i" and gives 1 and -3, while the exponent in "1+2e-3i" is kept.
  // Without a closing i there is no imaginary part, so "1+2]" yields 1 and stops in front of the
  // plus. Leading blanks are skipped, unlike in the scalar readers.
  const CplxCase cases[] = {
      {"3", 3, 0, 1},          {"-2.5", -2.5, 0, 4},    {"1e3", 1000, 0, 3},      {"2i", 0, 2, 2},
      {"-0.5i", 0, -0.5, 5},   {"i", 0, 1, 1},          {"+i", 0, 1, 2},          {"-i", 0, -1, 2},
      {"1+2i", 1, 2, 4},       {"3-4i", 3, -4, 4},      {"2+i", 2, 1, 3},         {"1-i", 1, -1, 3},
      {"1+2e-3i", 1, 2e-3, 7}, {"1e-3+2i", 1, -3, 7},   {" \t5 ", 5, 0, 3},       {"4 i", 4, 0, 1},
      {"+7,", 7, 0, 2},        {"1+2]", 1, 0, 1},       {"-3-4i]", -3, -4, 5},
  };
  for (const CplxCase &c : cases) {
    SCOPED_TRACE(c.text);
    // Both parts start at 99, so a part that is absent from the text must really be written as 0
    // to pass.
    cplx z = {99, 99};
    const char *end = zu_read_cplx(c.text, &z);
    EXPECT_EQ(z.r, c.r);
    EXPECT_EQ(z.i, c.i);
    EXPECT_EQ(end - c.text, c.consumed);
  }
}

TEST(ComplexReader, WarnsAndGoesOnForDoubtfulImaginaryParts) {
  cplx z;
  // One capture spans both reads, so their warnings land in a single string and their order can be
  // checked.
  testing::internal::CaptureStderr();
  // The i is taken as the imaginary unit and the position stops in front of the x, which earns a
  // warning here instead of ending the process.
  const char *s = "ix 3";
  EXPECT_EQ(zu_read_cplx(s, &z), s + 1);
  EXPECT_EQ(z.r, 0.0);
  EXPECT_EQ(z.i, 1.0);
  // The imaginary part has a dot but no digits. It becomes 0 with a warning, and all four
  // characters are still consumed.
  const char *t = "1+.i";
  EXPECT_EQ(zu_read_cplx(t, &z), t + 4);
  EXPECT_EQ(z.r, 1.0);
  EXPECT_EQ(z.i, 0.0);
  std::string err = testing::internal::GetCapturedStderr();
  // The two expected lines are joined into one expression, so the warning for "ix 3" has to come
  // before the one for "1+.i". A partial match tolerates other text around them.
  EXPECT_TRUE(testing::internal::RE::PartialMatch(
      err, testing::internal::RE(warning_line("zu_read_cplx", "Something nasty occured while reading the complex ix 3\n") +
                                 warning_line("zu_read_cplx", "Something wrong happened while reading the complex. Unsafe result.\n"))))
      << err;
}

// ---- vectors ----

struct VecCase {
  const char *text;
  std::vector<double> values;
  int consumed;  // offset of the returned position; -1 for null
};

TEST(VectorReader, ReadsTheNotationAndReturnsThePositionBehindTheTerminator) {
  // Without an opening bracket the vector ends at the first semicolon, newline, closing bracket or
  // NUL, and the position returned is one behind it: "1 2; 3 4" gives {1, 2} and 4. With an
  // opening bracket the closing one must come before any row separator, otherwise the result is
  // null. A sign inside a token does not split it, so "1-2" is the single element 1.
  const VecCase cases[] = {
      {"1 2 3", {1, 2, 3}, 6},                  // ends at the NUL: one past it is returned
      {"[1 2 3]", {1, 2, 3}, 7},
      {"1,2,3", {1, 2, 3}, 6},
      {" [ 1 , 2 , 3 ] ", {1, 2, 3}, 14},
      {"", {}, 1},
      {"[]", {}, 2},
      {"1 2; 3 4", {1, 2}, 4},
      {"1 2\n3 4", {1, 2}, 4},
      {"1, x 2]", {1, 2}, 7},                   // x stands behind a delimiter: skipped
      {"[1 -2.5e1 +3]tail", {1, -25, 3}, 13},
      {"e + .", {0, 0, 0}, 6},                  // tokens without a number store 0
      {"1-2", {1}, 4},
      {"[1 2; 3 4]", {}, -1},                   // a bracketed matrix
      {"[1 2\n3 4]", {}, -1},
      {"[1 2", {}, -1},                         // no closing bracket
      {"1 2] [3 4]", {1, 2}, 4},                // a later bracket is not this vector's
      {"[1 2] [3 4]", {1, 2}, 5},
      {"; 1 2", {}, 1},
  };
  for (const VecCase &c : cases) {
    SCOPED_TRACE(c.text);
    // The target starts with two elements of 7, so leftovers of the old content would show up in
    // the successful cases, and any change would show up in the failing ones.
    vec v = vec_new_set(7.0, 2);
    // The reader gets the address of the handle and may replace it. A failed read must leave the
    // very same handle, not just equal contents.
    vec before = v;
    const char *end = zu_read_vec(c.text, &v);
    if (c.consumed < 0) {
      EXPECT_EQ(end, nullptr);
      EXPECT_EQ(v, before);
      EXPECT_EQ(vec_length(v), 2);  // untouched
      EXPECT_EQ(v[0], 7.0);
    } else {
      EXPECT_EQ(end, c.text + c.consumed);
      // The length is asserted before the loop, which would otherwise index past the end of a
      // vector that came out too short.
      ASSERT_EQ(vec_length(v), idx_t(c.values.size()));
      for (size_t k = 0; k < c.values.size(); k++) EXPECT_EQ(v[k], c.values[k]) << k;
    }
    vec_delete(v);
  }
}

TEST(VectorReader, TypedReaders) {
  // A comma followed by a blank separates two elements and does not create an empty one between
  // them, so the length is 3.
  ivec iv = ivec_new_string("[1 -2, +3]");
  ASSERT_EQ(ivec_length(iv), 3);
  EXPECT_EQ(iv[0], 1);
  EXPECT_EQ(iv[1], -2);
  EXPECT_EQ(iv[2], 3);
  ivec_delete(iv);

  cvec cv = cvec_new_string("[1+2i, 3-4i, i, -i, 5]");
  const cplx expected[] = {{1, 2}, {3, -4}, {0, 1}, {0, -1}, {5, 0}};
  ASSERT_EQ(cvec_length(cv), 5);
  for (int k = 0; k < 5; k++) {
    EXPECT_EQ(cv[k].r, expected[k].r) << k;
    EXPECT_EQ(cv[k].i, expected[k].i) << k;
  }
  cvec_delete(cv);

  // The float constructor still returns a vector of doubles, but each value goes through float
  // first: 0.1 becomes the double nearest to 0.1f, which differs from 0.1.
  vec f = fvec_new_string("0.1 1e39");
  ASSERT_EQ(vec_length(f), 2);
  EXPECT_EQ(f[0], double(0.1f));
  EXPECT_NE(f[0], 0.1);
  EXPECT_TRUE(std::isinf(f[1]));  // beyond the float range
  vec d = vec_new_string("0.1");
  EXPECT_EQ(d[0], 0.1);
  vec_delete(f);
  vec_delete(d);
}

TEST(VectorReader, ByteValuesOutsideTheRangeWarnAndKeepTheLowBits) {
  testing::internal::CaptureStderr();
  // The stored value is the number modulo 256: 300 - 256 = 44, and -1 + 256 = 255. The vector is
  // complete in spite of the warnings.
  bvec b = bvec_new_string("[1 300 -1]");
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(bvec_length(b), 3);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 44);
  EXPECT_EQ(b[2], 255);
  bvec_delete(b);
  // A full match is used here, so these two warnings must be all that was written to stderr; the
  // valid 1 must not cause a third.
  EXPECT_TRUE(testing::internal::RE::FullMatch(
      err, testing::internal::RE(warning_line("bvec_new_string", "Invalid byte value : 300. Casting to 44...\n") +
                                 warning_line("bvec_new_string", "Invalid byte value : -1. Casting to 255...\n"))))
      << err;
}

TEST(VectorReader, GrowsFromTheConstructorsRoomByTheStorageRule) {
  // Eleven values are one more than the constructor's first allocation holds. The eleventh makes
  // it grow once, to 40/3 + 1 = 13 + 1 = 14 in integer arithmetic, and the ten values already
  // stored must survive the move.
  vec v = vec_new_string("0 1 2 3 4 5 6 7 8 9 10");
  EXPECT_EQ(vec_length(v), 11);
  EXPECT_EQ(vec_length_max(v), 14);  // room for 10, then 4*10/3 + 1
  for (int k = 0; k < 11; k++) EXPECT_EQ(v[k], k);
  vec_delete(v);

  vec n = vec_null;  // the null vector is never written: a fresh one comes back
  EXPECT_NE(zu_read_vec("5", &n), nullptr);
  EXPECT_NE(n, vec_null);
  // The null vector is shared by its users, so its length must still be 0 after a read that was
  // given its handle.
  EXPECT_EQ(vec_length(vec_null), 0);
  ASSERT_EQ(vec_length(n), 1);
  EXPECT_EQ(n[0], 5.0);
  vec_delete(n);
}

TEST(VectorReader, LongTextRoundTripsThroughPrintf) {
  // 20000 values printed with "%.17g" must read back bit for bit.
  std::string text = "[";
  std::vector<double> values;
  for (int k = 0; k < 20000; k++) {
    // The exponent runs from -20 to 20 and the sine supplies both signs, so the text mixes the
    // plain and the exponent style of %g.
    double x = std::ldexp(std::sin(k * 0.7 + 0.1), (k % 41) - 20);
    values.push_back(x);
    char buf[40];
    std::snprintf(buf, sizeof buf, k ? " %.17g" : "%.17g", x);
    text += buf;
  }
  text += "]";
  vec v = vec_new_string(text.c_str());
  ASSERT_EQ(vec_length(v), 20000);
  for (int k = 0; k < 20000; k++) ASSERT_EQ(bits(v[k]), bits(values[k])) << k;
  vec_delete(v);
}

// The texts zu_read_vec answers with null are fatal in the constructors, which quote the whole
// input and name the element kind in the message.
TEST(VectorConstructorsDeathTest, UnreadableTextEndsTheProcess) {
  EXPECT_EXIT(vec_new_string("[1 2; 3 4]"), testing::ExitedWithCode(1),
              error_line("vec_new_string", "Unable to read a vector of double in string [1 2; 3 4]\n"));
  EXPECT_EXIT(fvec_new_string("[1 2\n3]"), testing::ExitedWithCode(1),
              error_line("fvec_new_string", "Unable to read a vector of float in string [1 2\n3]\n"));
  EXPECT_EXIT(ivec_new_string("[1 2"), testing::ExitedWithCode(1),
              error_line("ivec_new_string", "Unable to read a vector of integers in string [1 2\n"));
  EXPECT_EXIT(bvec_new_string("[1;2]"), testing::ExitedWithCode(1),
              error_line("bvec_new_string", "Unable to read a vector of bytes in string [1;2]\n"));
  EXPECT_EXIT(cvec_new_string("[i;]"), testing::ExitedWithCode(1),
              error_line("cvec_new_string", "Unable to read a vector of complexes in string [i;]\n"));
  // Here an element is bad and not the notation. The text is that of zu_read_int under the
  // constructor's name, and it quotes the input from the bad token on instead of the whole string.
  EXPECT_EXIT(ivec_new_string("[1 2.5]"), testing::ExitedWithCode(1),
              error_line("ivec_new_string", "Bad integer numbers in string 2.5]\n"));
}

// ---- matrices ----

using Rows = std::vector<std::vector<double>>;

// A failed ASSERT leaves only this helper, so the caller still goes on to delete its matrix. The
// length is checked for each row, because rows may differ in length.
void expect_rows(mat m, const Rows &rows) {
  ASSERT_EQ(mat_height(m), idx_t(rows.size()));
  for (size_t i = 0; i < rows.size(); i++) {
    ASSERT_EQ(vec_length(m[i]), idx_t(rows[i].size())) << "row " << i;
    for (size_t j = 0; j < rows[i].size(); j++) EXPECT_EQ(m[i][j], rows[i][j]) << i << "," << j;
  }
}

struct MatCase {
  const char *text;
  Rows rows;
  int consumed;
};

TEST(MatrixReader, RowNotations) {
  // Text in front of the first bracket is skipped, so "x [1 2] y" ends at 2 + 5 = 7. Two
  // semicolons in a row make an empty row, but one before the closing bracket does not. Where a
  // nested matrix stops the rows, the position still lies behind the outer closing bracket.
  const MatCase cases[] = {
      {"[1 2; 3 4]", {{1, 2}, {3, 4}}, 10},
      {"[1 2\n3 4]", {{1, 2}, {3, 4}}, 9},
      {"[[1 2] [3 4]]", {{1, 2}, {3, 4}}, 13},
      {"[[1 2];[3 4]]", {{1, 2}, {3, 4}}, 13},
      {"[[1 2]\n [3 4]]", {{1, 2}, {3, 4}}, 14},
      {"[]", {}, 2},
      {"[1 2;; 3 4]", {{1, 2}, {}, {3, 4}}, 11},
      {"[1; 2 3 4;]", {{1}, {2, 3, 4}}, 11},   // rows keep their own lengths
      {"x [1 2] y", {{1, 2}}, 7},
      {"[1 2; 3 4] [5 6]", {{1, 2}, {3, 4}}, 10},  // a following matrix is not read into this one
      {"[[5 6] [1 2; 3 4]]", {{5, 6}}, 18},       // a row that is a matrix ends the rows
      {"[[1 2; 3 4]]", {}, 12},
  };
  for (const MatCase &c : cases) {
    SCOPED_TRACE(c.text);
    // The matrix starts as 3 by 3 filled with 7, larger than the expected results, so rows or
    // elements left over from before would be noticed.
    mat m = mat_new_set(7.0, 3, 3);
    const char *end = zu_read_mat(c.text, &m);
    EXPECT_EQ(end, c.text + c.consumed);
    expect_rows(m, c.rows);
    mat_delete(m);
  }
}

TEST(MatrixReader, ConstructorsOfEveryKind) {
  mat m = mat_new_string("[1 2; 3 4]");
  expect_rows(m, {{1, 2}, {3, 4}});
  mat_delete(m);

  // This differs from fvec_new_string, which rounds each element to float: the same 0.1 must come
  // back here as the exact double.
  mat f = fmat_new_string("[0.1]");  // rows are read at full precision
  expect_rows(f, {{0.1}});
  mat_delete(f);

  imat im = imat_new_string("[1 -2\n+3 4]");
  ASSERT_EQ(imat_height(im), 2);
  EXPECT_EQ(im[0][1], -2);
  EXPECT_EQ(im[1][0], 3);
  imat_delete(im);

  testing::internal::CaptureStderr();
  // 256 keeps its low eight bits, which are all 0. The check below searches for the message alone,
  // leaving open which function the warning names.
  bmat bm = bmat_new_string("[[1 256] [2 3]]");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Invalid byte value : 256. Casting to 0...\n"), std::string::npos) << err;
  ASSERT_EQ(bmat_height(bm), 2);
  EXPECT_EQ(bm[0][1], 0);
  EXPECT_EQ(bm[1][1], 3);
  bmat_delete(bm);

  // The blank decides where an element ends: "1+i -2i" is two numbers, while "1+i" without a blank
  // is one.
  cmat cm = cmat_new_string("[1+i -2i; i 3]");
  ASSERT_EQ(cmat_height(cm), 2);
  EXPECT_EQ(cm[0][0].r, 1.0);
  EXPECT_EQ(cm[0][0].i, 1.0);
  EXPECT_EQ(cm[0][1].i, -2.0);
  EXPECT_EQ(cm[1][0].i, 1.0);
  EXPECT_EQ(cm[1][1].r, 3.0);
  cmat_delete(cm);
}

// What the printer writes, the reader reads back: '#.17g' keeps every bit.
TEST(MatrixReader, ReadsWhatThePrinterWrites) {
  const idx_t h = 120, w = 70;
  mat m = mat_new(h, w);
  for (idx_t i = 0; i < h; i++)
    for (idx_t j = 0; j < w; j++) m[i][j] = std::ldexp(std::cos(i * 1.3 + j * 0.11), (i + j) % 30 - 15);
  const std::string text = zu_test::printed("#.17g", m);
  ASSERT_EQ(text[0], '[');
  mat r = mat_new_string(text.c_str());
  EXPECT_EQ(mat_eq(m, r), 1);
  mat_delete(r);

  // The row is printed with the vector opening character and read back on its own. The temporary
  // string lives until the end of the statement, long enough for the constructor. As m[5] is used
  // once more below, m is deleted last.
  vec v = vec_new_string(zu_test::printed("$.17g", m[5]).c_str());
  EXPECT_EQ(vec_eq(v, m[5]), 1);
  vec_delete(v);
  mat_delete(m);
}

TEST(MatrixReaderDeathTest, TextWithoutABalancedMatrixEndsTheProcess) {
  // The same text is a valid start for the vector reader, but a matrix needs its outer brackets.
  EXPECT_EXIT(mat_new_string("1 2; 3 4"), testing::ExitedWithCode(1),
              error_line("mat_new_string", "Unable to read a matrix of double in string 1 2; 3 4\n"));
  EXPECT_EXIT(fmat_new_string("[[1 2] [3 4]"), testing::ExitedWithCode(1),
              error_line("fmat_new_string", "Unable to read a matrix of float in string [[1 2] [3 4]\n"));
  // An empty string gives an empty vector but no matrix; an empty matrix has to be written as
  // "[]".
  EXPECT_EXIT(imat_new_string(""), testing::ExitedWithCode(1),
              error_line("imat_new_string", "Unable to read a matrix of integers in string \n"));
  // Both kinds of bracket are present once, but in the wrong order, so equal counts alone do not
  // make a matrix.
  EXPECT_EXIT(bmat_new_string("]["), testing::ExitedWithCode(1),
              error_line("bmat_new_string", "Unable to read a matrix of bytes in string ][\n"));
  EXPECT_EXIT(cmat_new_string("[1 2"), testing::ExitedWithCode(1),
              error_line("cmat_new_string", "Unable to read a matrix of complexes in string [1 2\n"));
  EXPECT_EXIT(mat_new_string("[1 2; 3x 4]"), testing::ExitedWithCode(1),
              error_line("mat_new_string", "Unable to read a double in string 3x 4]\n"));
}

}  // namespace
