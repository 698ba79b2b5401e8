// The library's formatted printer: literal text, scalar conversions, the
// complex and polynomial rules, vector and matrix layouts, the default
// formats, the cleaning of conversions before they reach fprintf, and the
// failures (width mismatch warnings, over-long conversions, unknown types).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "zu/diagnostics.h"
#include "zu/mat_storage.h"
#include "zu/poly.h"
#include "zu/print.h"
#include "zu/vec_storage.h"

#include "support/captured_text.hpp"

namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;

using zu_test::printed;

// The C library's own output for a clean conversion: the reference the
// scalar conversions must agree with.
template <class T> std::string c_printf(const char *fmt, T value) {
  // The longest results compared here have to fit, since snprintf cuts off what does not: "%4095d"
  // needs 4095 characters plus the terminating null, and 1e300 with "%f" has 301 digits before the
  // point.
  char buf[8192];
  std::snprintf(buf, sizeof buf, fmt, value);
  return buf;
}

// The end of a warning as it reaches standard error: the "##  " that closes the location, the
// message, and the line feed the frame adds. Messages that already end in a line feed therefore
// finish with two. Tests match it with EndsWith, which leaves the file and line in front
// unchecked.
std::string warning_of(const std::string &message) { return "##  " + message + "\n"; }

const char kDoubleMsg[] = "Incompatible formatting type in zu_fprintf. Double base type was expected\n";
const char kIntegerMsg[] =
    "Incompatible formatting type in zu_fprintf. Integer base type was expected\n";
const char kByteMsg[] = "Incompatible formatting type in zu_fprintf. Byte base type was expected\n";
const char kComplexMsg[] =
    "Incompatible formatting type in zu_fprintf. Complex base type was expected\n";
const char kPolyMsg[] =
    "Incompatible formatting type in zu_fprintf. Polynomial base type was expected\n";

// Builds vectors and matrices by hand, releases them after each test and
// puts the process-wide default formats back.
class Printer : public ::testing::Test {
 protected:
  // Rows and the outer vectors holding them were each registered by make, so every handle is
  // released exactly once here. The default formats live in the process, not in the fixture, so
  // without the two resets a test that changes them would alter the results of those run after it.
  void TearDown() override {
    for (Vec v : owned_) Vec_delete(v);
    zu_set_vec_default_fmt("%.3lf");
    zu_set_mat_default_fmt("$9.3lf");
  }

  // The element size given to __Vec_new matters beyond storage: the mismatch tests below rely on
  // the printer comparing it with the conversion letter. The handle points at the first element,
  // so it is filled like a plain array, and TearDown releases it.
  template <class E> E *make(std::initializer_list<E> xs) {
    E *v = static_cast<E *>(__Vec_new(sizeof(E), idx_t(xs.size())));
    idx_t k = 0;
    for (const E &x : xs) v[k++] = x;
    owned_.push_back(v);
    return v;
  }
  vec dvec(std::initializer_list<double> xs) { return make<double>(xs); }
  ivec ints(std::initializer_list<int> xs) { return make<int>(xs); }
  bvec bytes(std::initializer_list<byte> xs) { return make<byte>(xs); }
  cvec cplxs(std::initializer_list<cplx> xs) { return make<cplx>(xs); }
  // A matrix is a vector of row handles; a pvec a vector of vec handles.
  void *rows(std::initializer_list<void *> rs) { return make<void *>(rs); }
  pvec polys(std::initializer_list<vec> ps) { return make<vec>(ps); }

 private:
  std::vector<Vec> owned_;
};

// ---- literal text ----

TEST_F(Printer, LiteralTextAndDoubledOpeningCharacters) {
  // Doubled characters collapse in pairs from left to right, so the four percent signs at the end
  // of the sixth case leave two. The last case holds the two UTF-8 bytes of an accented letter,
  // which must pass through unchanged.
  const struct {
    const char *fmt, *expected;
  } cases[] = {
      {"", ""},
      {"plain text\n", "plain text\n"},
      {"100%%", "100%"},
      {"$$", "$"},
      {"##", "#"},
      {"a%%b$$c##d%%%%", "a%b$c#d%%"},
      {"tab\there: \xc3\xa9", "tab\there: \xc3\xa9"},
  };
  for (const auto &c : cases) EXPECT_EQ(printed(c.fmt), c.expected) << c.fmt;
}

// ---- scalars ----

TEST_F(Printer, IntegerConversionsAgreeWithTheCLibrary) {
  // The bar after a left-aligned field makes its trailing blanks visible: "%-+8.4d|" turns 42 into
  // "+0042   |", with the precision padding by zeros and the width by blanks.
  const char *formats[] = {"%d", "%5d", "%-5d|", "%+d", "% d", "%05d", "%.3d", "%-+8.4d|"};
  // INT_MIN is the value whose magnitude does not fit an int, so a printer that simply negates
  // negative numbers fails on it.
  const int values[] = {0, 42, -7, INT_MIN, INT_MAX};
  for (const char *f : formats)
    for (int v : values) EXPECT_EQ(printed(f, v), c_printf(f, v)) << f << " " << v;
}

TEST_F(Printer, DoubleConversionsAgreeWithTheCLibrary) {
  // Some flags change more than the padding: "%#.0f" keeps the point, so 1.5 gives "2.", and
  // "%010.4f" pads numbers with zeros but infinities and not-a-numbers with blanks.
  const char *formats[] = {"%f",    "%.2f", "%10.3f", "%-10.1f|", "%+.0f",
                           "%#.0f", "%010.4f", "% f", "%g", "%.10g", "%#g", "%-12.3g|"};
  const double values[] = {0.0, -0.0, 1.5, -2.25, 1e300, 1e-300, 123456789.125, INFINITY, NAN};
  for (const char *f : formats)
    for (double v : values) EXPECT_EQ(printed(f, v), c_printf(f, v)) << f << " " << v;
}

TEST_F(Printer, TextCharacterAndPointerConversions) {
  // For text the precision is a maximum length, applied before the width: "%8.3s|" gives five
  // blanks, then "hel|".
  for (const char *f : {"%s", "%8s|", "%-8s|", "%.2s", "%8.3s|"})
    EXPECT_EQ(printed(f, "hello"), c_printf(f, "hello")) << f;
  EXPECT_EQ(printed("[%c%3c%-3c]", 'A', 'b', 'c'), "[A  bc  ]");
  EXPECT_EQ(printed("%c", 0x141), "A");  // only the low byte counts
  int x = 0;
  // How a pointer is spelled is left to each C library, so the expected text is computed rather
  // than written out.
  for (const char *f : {"%p", "%20p|", "%-20p|"})
    EXPECT_EQ(printed(f, static_cast<void *>(&x)), c_printf(f, static_cast<void *>(&x))) << f;
}

// The "0x" is written first and is not counted in the width: "%4x" of 10 gives "0x" and then "
// a", six characters in all. With '#' the C library's own prefix follows inside the field, hence
// "0x0xff". Negative values print as their unsigned 32-bit pattern.
TEST_F(Printer, HexadecimalGetsItsPrefixBeforeTheField) {
  const struct {
    const char *fmt;
    int value;
    const char *expected;
  } cases[] = {
      {"%x", 255, "0xff"},      {"%x", 0, "0x0"},       {"%4x", 10, "0x   a"},
      {"%-4x|", 10, "0xa   |"}, {"%04x", 10, "0x000a"}, {"%#x", 255, "0x0xff"},
      {"%x", -1, "0xffffffff"}, {"%.3x", 10, "0x00a"},
  };
  for (const auto &c : cases) EXPECT_EQ(printed(c.fmt, c.value), c.expected) << c.fmt;
}

// A part equal to zero is left out, and when both are zero a bare "0" is printed whatever the
// precision. Negative zero compares equal to zero and is dropped too, while a not-a-number does
// not and is kept. Width and precision apply to each part separately, and the plus sign stands
// outside the field: "%6.2z" of -1+1i is " -1.00", "+", "  1.00", "i".
TEST_F(Printer, ComplexRule) {
  const struct {
    const char *fmt;
    cplx z;
    const char *expected;
  } cases[] = {
      {"%z", {1, -2}, "1.000000-2.000000i"},
      {"%z", {0, 0}, "0"},
      {"%.1z", {0, -0.0}, "0"},
      {"%z", {0, 3}, "+3.000000i"},
      {"%z", {2, 0}, "2.000000"},
      {"%.1z", {1.5, 0.5}, "1.5+0.5i"},
      {"%.0z", {0, -1}, "-1i"},
      {"%6.2z", {-1, 1}, " -1.00+  1.00i"},
      {"%.1z", {NAN, 0}, "nan"},
      {"%.1z", {1, NAN}, "1.0+nani"},
      {"%.1z", {0, -NAN}, "-nani"},
  };
  for (const auto &c : cases) EXPECT_EQ(printed(c.fmt, c.z), c.expected) << c.fmt;
}

// Coefficients are stored from the constant term upwards, so the index is the power. Zero
// coefficients are still printed, and a negative one keeps its own sign after the " + ". A null
// handle and an allocated vector of length 0 both give "(0)".
TEST_F(Printer, PolynomialRule) {
  EXPECT_EQ(printed("%P", dvec({})), "(0)");
  EXPECT_EQ(printed("%P", vec_null), "(0)");
  EXPECT_EQ(printed("%P", dvec({2})), "(2.000000)");
  EXPECT_EQ(printed("%P", dvec({1, 0, -2})), "(1.000000 + 0.000000*X^1 + -2.000000*X^2)");
  EXPECT_EQ(printed("%.1P", dvec({1, 2})), "(1.0 + 2.0*X^1)");
}

// A conversion that took too many or too few arguments would shift all those after it, so one
// format mixes values of different sizes. 0.25 is an exact tie at one decimal and rounds to the
// even digit, giving 0.2.
TEST_F(Printer, ConversionsTakeTheirValuesInOrder) {
  EXPECT_EQ(printed("%s=%d (%x) %.1f %z $d %c%%", "n", 5, 16, 0.25, cplx{0, 1}, ints({1, 2}), '!'),
            "n=5 (0x10) 0.2 +1.000000i [1 2] !%");
}

// ---- vectors ----

TEST_F(Printer, VectorLayoutsPerLetter) {
  EXPECT_EQ(printed("$d", ints({1, -2, 30})), "[1 -2 30]");
  EXPECT_EQ(printed("$i", ints({1, -2, 30})), "[1 -2 30]");
  EXPECT_EQ(printed("$3d|", ints({1, -2})), "[  1  -2]|");
  EXPECT_EQ(printed("$x", ints({10, 255})), "[0xa 0xff]");
  EXPECT_EQ(printed("$b", bytes({0, 7, 255})), "[0 7 255]");
  EXPECT_EQ(printed("$03b", bytes({7})), "[007]");
  EXPECT_EQ(printed("$f", dvec({1, 2.5})), "[1.000000 2.500000]");
  EXPECT_EQ(printed("$.2g", dvec({1, 2.5, 1e10})), "[1 2.5 1e+10]");
  // The letter v takes its format from the vector default, which is "%.3lf" unless a test changes
  // it.
  EXPECT_EQ(printed("$v", dvec({1, 2.5})), "[1.000 2.500]");
  EXPECT_EQ(printed("$-12.1v", dvec({1, 2.5})), "[1.000 2.500]");  // flags of $v are ignored
  EXPECT_EQ(printed("$.1z", cplxs({{1, 2}, {0, 0}, {0, -1}})), "[1.0+2.0i 0 -1.0i]");
  EXPECT_EQ(printed("$.1P", polys({dvec({1}), dvec({}), dvec({0, -1})})),
            "[(1.0) (0) (0.0 + -1.0*X^1)]");
}

TEST_F(Printer, EmptyVectorsPrintEmptyBrackets) {
  EXPECT_EQ(printed("$f", vec_null), "[]");
  EXPECT_EQ(printed("$d", ivec_null), "[]");
  EXPECT_EQ(printed("$b", bvec_null), "[]");
  EXPECT_EQ(printed("$z", cvec_null), "[]");
  EXPECT_EQ(printed("$f", dvec({})), "[]");
  EXPECT_EQ(printed("$P", polys({})), "[]");
}

TEST_F(Printer, VectorElementsAgreeWithTheCLibraryElementByElement) {
  // Independent reference: the element format applied by snprintf.
  const std::vector<double> xs = {0.1, -3.75, 1e-7, 12345.678};
  // The values are repeated because make accepts only an initializer list, not the std::vector
  // used for the reference. The two lists must stay equal.
  vec v = dvec({0.1, -3.75, 1e-7, 12345.678});
  for (const char *f : {"%f", "%12.4f", "%-9.2g", "%+.3f", "% 010.1f"}) {
    // Skipping the first character swaps the '%' for a '$', so "%12.4f" becomes "$12.4f" and both
    // printers get the same flags, width and precision.
    const std::string vf = std::string("$") + (f + 1);
    std::string expected = "[";
    for (size_t k = 0; k < xs.size(); k++) expected += (k ? " " : "") + c_printf(f, xs[k]);
    EXPECT_EQ(printed(vf.c_str(), v), expected + "]") << vf;
  }
}

// ---- matrices ----

TEST_F(Printer, MatrixLayoutsPerLetter) {
  // Each row after the first starts on a new line with one blank, which lines it up behind the
  // outer opening bracket.
  EXPECT_EQ(printed("#d", rows({ints({1, 2}), ints({3, 4})})), "[[1 2]\n [3 4]]");
  EXPECT_EQ(printed("#i", rows({ints({1, 2}), ints({3, 4})})), "[[1 2]\n [3 4]]");
  EXPECT_EQ(printed("#m", rows({dvec({1, 2}), dvec({3, 4})})),
            "[[    1.000     2.000]\n [    3.000     4.000]]");
  EXPECT_EQ(printed("#x", rows({ints({10}), ints({255})})), "[[0xa]\n [0xff]]");
  EXPECT_EQ(printed("#b", rows({bytes({255, 0})})), "[[255 0]]");
  EXPECT_EQ(printed("#.1f", rows({dvec({1}), dvec({-2.5})})), "[[1.0]\n [-2.5]]");
  EXPECT_EQ(printed("#g", rows({dvec({0.5, 3})})), "[[0.5 3]]");
  EXPECT_EQ(printed("#.1z", rows({cplxs({{1, 1}}), cplxs({{0, 0}})})), "[[1.0+1.0i]\n [0]]");
  // Three levels of handles are involved here: the matrix holds rows, each row holds polynomials,
  // and each polynomial holds its coefficients. An empty polynomial prints "(0)", but an empty row
  // prints "[]".
  pvec row = polys({dvec({1, 2}), dvec({})});
  EXPECT_EQ(printed("#.0P", rows({row, polys({})})), "[[(1 + 2*X^1) (0)]\n []]");
  // Rows keep their own lengths.
  EXPECT_EQ(printed("#d", rows({ints({1}), ints({2, 3, 4}), ints({})})), "[[1]\n [2 3 4]\n []]");
}

TEST_F(Printer, LibraryMatricesPrintTheirHeightNotTheirSpareSlots) {
  // Columns have spare room as well: 3 are in use out of 4, and only those 3 are printed. This
  // matrix comes from the library and not from make, so the test must release it itself.
  imat m = imat_new_alloc(2, 3, 5, 4);  // 2 rows in use out of 5 slots
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 3; c++) m[r][c] = 10 * r + c;
  EXPECT_EQ(printed("#d", m), "[[0 1 2]\n [10 11 12]]");
  imat_delete(m);
  mat e = mat_new_eye(2);
  EXPECT_EQ(printed("#.0f|#m", e, e), "[[1 0]\n [0 1]]|[[    1.000     0.000]\n [    0.000     1.000]]");
  mat_delete(e);
}

// A matrix without rows and a matrix of empty rows stay distinguishable in the output.
TEST_F(Printer, EmptyMatrices) {
  EXPECT_EQ(printed("#d", rows({})), "[]");
  EXPECT_EQ(printed("#f", rows({dvec({}), dvec({})})), "[[]\n []]");
}

// ---- default formats ----

TEST_F(Printer, VectorDefaultFormat) {
  zu_set_vec_default_fmt("%g");
  EXPECT_EQ(printed("$v", dvec({1, 2.5})), "[1 2.5]");
  // The sign counts towards the width: "+1.00" has five characters, so three blanks bring it to 8,
  // and the separating blank between elements comes on top.
  zu_set_vec_default_fmt("%+8.2lf");
  EXPECT_EQ(printed("$v", dvec({1, -2.5})), "[   +1.00    -2.50]");
}

TEST_F(Printer, MatrixDefaultFormatLeavesTheVectorDefaultAlone) {
  zu_set_mat_default_fmt("$4.1f");
  vec a = dvec({1, 2.25}), b = dvec({-3, 40});
  EXPECT_EQ(printed("#m", rows({a, b})), "[[ 1.0  2.2]\n [-3.0 40.0]]");
  EXPECT_EQ(printed("$v", a), "[1.000 2.250]");
  // A matrix default with letter v prints its rows with the vector default.
  zu_set_mat_default_fmt("$v");
  // The vector default is changed after the matrix default was set to "$v", yet the rows follow
  // it: the reference is resolved when printing, not when the matrix default is stored.
  zu_set_vec_default_fmt("%.1f");
  EXPECT_EQ(printed("#m", rows({a, b})), "[[1.0 2.2]\n [-3.0 40.0]]");
}

TEST_F(Printer, DefaultsThatWouldMisreadValuesAreRefused) {
  const std::string too_long = "%" + std::string(17, '0') + "10f";  // 21 characters
  // A default is applied later to one double per element, so it must be exactly one conversion of
  // a double. Letters of other types would misread the value, "%f%f" would need two, "%%f" is
  // literal text, and blanks or letters around the conversion are refused as well.
  const char *bad_vec[] = {"%d",  "%s", "%z", "%P", "$f",  "%.3f ", "x%f",
                           "%%f", "%f%f", "",  "%",  "%q", too_long.c_str()};
  for (const char *f : bad_vec) {
    ::testing::internal::CaptureStderr();
    zu_set_vec_default_fmt(f);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, StartsWith("## ZU Warning : ")) << f;
    EXPECT_THAT(err, EndsWith(warning_of("Rejected default format in zu_set_vec_default_fmt. A "
                                         "conversion of a double (%f or %g) of at most 20 "
                                         "characters was expected\n")))
        << f;
    // The refused format must leave the earlier default in force, so 0.5 still prints with three
    // decimals after each attempt.
    EXPECT_EQ(printed("$v", dvec({0.5})), "[0.500]") << f;
  }
  const std::string mat_too_long = "$" + std::string(16, '0') + "3.1f";  // 21 characters
  // Here the conversion must take a whole row of doubles. That rules out scalar conversions such
  // as "%f", other element types, and "#m" and "$m", while "$$f" is only a literal '$' and a
  // letter.
  const char *bad_mat[] = {"$d", "$b", "$z", "%f", "#m", "$m", "$9.3f ", "$$f", mat_too_long.c_str()};
  for (const char *f : bad_mat) {
    ::testing::internal::CaptureStderr();
    zu_set_mat_default_fmt(f);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, EndsWith(warning_of("Rejected default format in zu_set_mat_default_fmt. A "
                                         "conversion of a vector of double ($f, $g or $v) of "
                                         "at most 20 characters was expected\n")))
        << f;
    EXPECT_EQ(printed("#m", rows({dvec({0.5})})), "[[    0.500]]") << f;
  }
}

TEST_F(Printer, DefaultsOfExactlyTwentyCharactersAreAccepted) {
  // One '%', sixteen zeros and "10f" make 20 characters, the longest length accepted. The repeated
  // zeros all act as the one zero flag, so 0.5 is padded to width 10 as "000.500000".
  const std::string vec_fmt = "%" + std::string(16, '0') + "10f";
  const std::string mat_fmt = "$" + std::string(15, '0') + "3.1f";
  ASSERT_EQ(vec_fmt.size(), 20u);
  ASSERT_EQ(mat_fmt.size(), 20u);
  ::testing::internal::CaptureStderr();
  zu_set_vec_default_fmt(vec_fmt.c_str());
  zu_set_mat_default_fmt(mat_fmt.c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(printed("$v", dvec({0.5})), "[000.500000]");
  EXPECT_EQ(printed("#m", rows({dvec({0.5})})), "[[0.5]]");
}

// ---- cleaning of conversions ----

TEST_F(Printer, ForeignTextIsDroppedAndEachConversionReadsOneValue) {
  // Every format holds two int conversions; the second one proves that the
  // first read exactly one value.
  const struct {
    // The second column is the format the C library gets for the reference. Length modifiers and
    // '*' are dropped without reading an argument. An unsupported letter does not end a
    // conversion: "%u%d" runs on to the 'd' and reads one value.
    const char *fmt, *clean;
  } cases[] = {
      {"%ld|%d", "%d|%d"},     {"%lld|%d", "%d|%d"},   {"%hhd|%d", "%d|%d"},
      {"%jd|%d", "%d|%d"},     {"%u%d|%d", "%d|%d"},   {"%*d|%d", "%d|%d"},
      {"%5.2ld|%d", "%5.2d|%d"}, {"%#d|%d", "%d|%d"}, {"%5-d|%d", "%5d|%d"},
      {"%.*d|%d", "%.0d|%d"},  {"%e%o%d|%d", "%d|%d"}, {"%#x|%d", "%#x|%d"},
      {"%5%d|%d", "%5d|%d"},   {"%-5$d|%d", "%-5d|%d"},
  };
  for (const auto &c : cases) {
    char expected[64];
    // 300 does not fit in a byte, so honouring the "hh" of "%hhd" would show up as 44. The 8
    // appears in second place only if the first conversion consumed exactly one int.
    std::snprintf(expected, sizeof expected, c.clean, 300, 8);
    std::string want = expected;
    // The printer puts its own "0x" before hexadecimal fields and snprintf does not. In "%#x|%d"
    // the hexadecimal value comes first, so the prefix can be added at the front: "0x0x12c|8".
    if (std::string(c.clean).find('x') != std::string::npos) want = "0x" + want;
    EXPECT_EQ(printed(c.fmt, 300, 8), want) << c.fmt;
  }
  // The 'L' has to go because the arguments are plain doubles; passing it on would make the C
  // library read a long double.
  EXPECT_EQ(printed("%Lf|%lf|%.3lf", 1.5, 2.0, 0.125), "1.500000|2.000000|0.125");
  EXPECT_EQ(printed("%05s|%#s|%ls|%+s", "a", "b", "c", "d"), "    a|b|c|d");
  EXPECT_EQ(printed("%.3c|%05c|%lc", 'a', 'b', 'c'), "a|    b|c");
  int x = 0;
  // The zero flag and the precision have no defined meaning for pointers and are removed, while
  // the width of 8 stays.
  EXPECT_EQ(printed("%08p|%.5p", static_cast<void *>(&x), static_cast<void *>(&x)),
            c_printf("%8p|", static_cast<void *>(&x)) + c_printf("%p", static_cast<void *>(&x)));
}

TEST_F(Printer, ForeignTextInVectorAndMatrixConversions) {
  EXPECT_EQ(printed("$5sf", dvec({1})), "[1.000000]");   // 's' dropped, width 5 kept
  EXPECT_EQ(printed("$ld|$lx", ints({1, 2}), ints({3})), "[1 2]|[0x3]");
  EXPECT_EQ(printed("#lf", rows({dvec({1})})), "[[1.000000]]");
  EXPECT_EQ(printed("#4vd", rows({ints({7})})), "[[   7]]");  // 'v' is no matrix letter
}

TEST_F(Printer, FieldsAreCutAtTheLargestPortableWidth) {
  // 4095 characters is the most that the C standard obliges a library to produce from a single
  // conversion.
  EXPECT_EQ(printed("%5000d", 1).size(), 4095u);
  // This width overflows every integer type, so the digits must saturate at the limit while being
  // read instead of wrapping to some small or negative number.
  EXPECT_EQ(printed("%99999999999999999999999999d", 1).size(), 4095u);
  // The precision has the same limit, but it counts only the decimals: "1." and 4095 zeros make
  // 4097 characters.
  EXPECT_EQ(printed("%.99999999999999999999f", 1.0), "1." + std::string(4095, '0'));
  EXPECT_EQ(printed("%4095d", 1), c_printf("%4095d", 1));
}

TEST_F(Printer, ConversionsOfUpToNinetyNineCharactersArePrinted) {
  const std::string longest = "%" + std::string(97, '-') + "d";  // 99 characters
  ASSERT_EQ(longest.size(), 99u);
  EXPECT_EQ(printed(("<" + longest + ">").c_str(), 5), "<5>");
  const std::string vector = "$" + std::string(97, '0') + "d";
  EXPECT_EQ(printed(vector.c_str(), ints({5})), "[5]");
}

TEST_F(Printer, LongerConversionsAreRefusedAndStopTheFormat) {
  // Each of the first three is 100 characters long, one over the limit. The row of q's shows that
  // the length is measured on the text as written, including characters that cleaning would drop.
  const std::string too_long[] = {"%" + std::string(98, '-') + "d",
                                  "$" + std::string(98, '0') + "d",
                                  "#" + std::string(98, 'q') + "d",
                                  "%" + std::string(500, '9') + "d"};
  for (const std::string &conv : too_long) {
    ::testing::internal::CaptureStderr();
    const std::string out = printed(("<" + conv + ">%d").c_str(), ints({1}), 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The text before the conversion has already been written, but neither the closing '>' nor the
    // following "%d" appears.
    EXPECT_EQ(out, "<") << conv;
    EXPECT_THAT(err, StartsWith("## ZU Warning : "));
    EXPECT_THAT(err, EndsWith(warning_of("Conversion too long in zu_fprintf. At "
                                         "most 99 characters were expected\n")));
  }
}

// ---- width mismatch ----

TEST_F(Printer, ElementWidthMismatchWarnsAndStopsTheWholeFormat) {
  // The check compares element widths, not values, so allocated vectors of length 0 are refused
  // too, as with "g" and "i" here. It cannot tell apart types of equal width, such as a double and
  // a pointer on 64-bit platforms.
  const struct {
    const char *letter;
    Vec wrong;
    const char *message;
  } cases[] = {
      {"f", ints({1}), kDoubleMsg},       {"g", cplxs({}), kDoubleMsg},
      {"v", bytes({1}), kDoubleMsg},      {"d", dvec({1}), kIntegerMsg},
      {"i", bytes({}), kIntegerMsg},      {"x", cplxs({{1, 1}}), kIntegerMsg},
      {"b", ints({1}), kByteMsg},         {"z", dvec({1, 2}), kComplexMsg},
      {"P", ints({1, 2}), kPolyMsg},      {"P", bytes({1}), kPolyMsg},
  };
  for (const auto &c : cases) {
    const std::string fmt = std::string("before $") + c.letter + " after %d";
    ::testing::internal::CaptureStderr();
    const std::string out = printed(fmt.c_str(), c.wrong, 7);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "before ") << fmt;
    EXPECT_THAT(err, StartsWith("## ZU Warning : ")) << fmt;
    EXPECT_THAT(err, EndsWith(warning_of(c.message))) << fmt;
  }
}

TEST_F(Printer, MismatchInsideAMatrixLeavesOutOnlyThatRow) {
  // Unlike a mismatch in a single vector, this one does not stop the format. The separators around
  // the bad row are still written, which leaves a line holding one blank, and the "%d" after the
  // matrix still prints 5.
  void *m = rows({ints({1, 2}), dvec({9}), ints({3})});
  ::testing::internal::CaptureStderr();
  const std::string out = printed("m=#d|%d", m, 5);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "m=[[1 2]\n \n [3]]|5");
  EXPECT_THAT(err, StartsWith("## ZU Warning : "));
  EXPECT_THAT(err, EndsWith(warning_of(kIntegerMsg)));
  // The first frame starts at position 0, so searching from 1 finds only a second one.
  EXPECT_EQ(err.find("## ZU Warning", 1), std::string::npos);  // one warning only
}

TEST_F(Printer, MatrixDefaultDoesNotCheckTheMatrixButEachRow) {
  // The matrix default names a row format, so the width check happens row by row: the first row
  // prints, the second is left out with a warning.
  zu_set_mat_default_fmt("$g");
  ::testing::internal::CaptureStderr();
  const std::string out = printed("#m", rows({dvec({0.5}), ints({1})}));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "[[0.5]\n ]");
  EXPECT_THAT(err, EndsWith(warning_of(kDoubleMsg)));
}

// ---- unknown types ----

using PrinterDeathTest = Printer;

TEST_F(PrinterDeathTest, ConversionWithoutLetterEndsTheProcess) {
  static const char kText[] = "## zu_vfprintf : unrecognized type ## ";
  // Pins the length of the expected line, without the terminating null, so that an accidental edit
  // of its blanks does not compile.
  static_assert(sizeof kText - 1 == 38);
  // Which letters are valid depends on the opening character: 'i' works after '$' and '#' but not
  // after '%', and 'v' only after '$'. In "$$$" the first two characters are a literal '$' and the
  // third opens a conversion that never gets its letter.
  for (const char *fmt : {"%", "$", "#", "abc%", "%q", "%i", "50%", "$q", "#v", "%-5.3l", "$$$"}) {
    EXPECT_EXIT(printed(fmt), ::testing::ExitedWithCode(1), ::testing::StrEq(kText)) << fmt;
  }
}

// A host's handler receives the error as every other error of the library:
// returning from it still ends the process (with the handler's words, not
// the default line), and an exception thrown from it carries the host on.
// The error used to end the process on its own, past the handler.
void report_to_stderr(int level, const char *message, void *) {
  // The handler gets the bare message, without the "## " marks of the default line and without a
  // line feed.
  std::fprintf(stderr, "host saw level %d: %s", level, message);
}
struct HostError {
  int level;
  std::string message;
};
void throw_to_the_host(int level, const char *message, void *) { throw HostError{level, message}; }

TEST_F(PrinterDeathTest, ConversionWithoutLetterGoesToTheHostsHandler) {
  // In this style the child runs the test program afresh up to the EXPECT_EXIT statement. The
  // handlers are installed inside the child, so the parent's diagnostics are not affected.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        zu_set_diagnostic_handler(report_to_stderr, nullptr);
        printed("50%");
      },
      ::testing::ExitedWithCode(1), ::testing::StrEq("host saw level 2: zu_vfprintf : unrecognized type"));
  // The child ends with 0 only when the host caught the error and went on.
  EXPECT_EXIT(
      {
        zu_set_diagnostic_handler(throw_to_the_host, nullptr);
        try {
          printed("abc %d %q", 7);
        } catch (const HostError &e) {
          zu_set_diagnostic_handler(nullptr, nullptr);
          // The exit status tells the outcomes apart: 2 means the exception carried the wrong
          // level or text, and 3 below means that printed returned without throwing.
          std::_Exit(e.level == ZU_DIAGNOSTIC_ERROR && e.message == "zu_vfprintf : unrecognized type" ? 0 : 2);
        }
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), ::testing::StrEq(""));
}

// ---- the standard output wrappers ----

void vprint_to_stdout(const char *fmt, ...) {
  // zu_vprintf takes an argument list that is already open, so it can only be reached through a
  // variadic function like this one. The list must not be read again after the call, only closed.
  va_list ap;
  va_start(ap, fmt);
  zu_vprintf(fmt, ap);
  va_end(ap);
}

TEST_F(Printer, StandardOutputWrappers) {
  ivec v = ints({1, 2});
  ::testing::internal::CaptureStdout();
  zu_printf("%d $d\n", 3, v);
  // The same vector serves as the row of a matrix. That adds no second release, because the outer
  // vector is registered under its own handle and the row was registered once, when it was made.
  vprint_to_stdout("%s #d", "m", rows({v}));
  zu_fprintf(stdout, "%%");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "3 [1 2]\nm [[1 2]]%");
}

}  // namespace
