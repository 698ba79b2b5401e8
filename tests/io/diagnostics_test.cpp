// Diagnostics: the exact frames of errors, warnings and assertions, the
// fixed location of the first two, exit status 1 and abort.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

#include "zu/diagnostics.h"
#include "zu/vec_storage.h"

namespace {

// The location an error or warning must show: the diagnostics unit's own
// file name as the compiler spells it (the build passes absolute source
// paths) and the line of the print statement that writes the frame, found
// by reading that source file.
std::string location_of(const char *frame) {
  const std::string file = std::string(ZU_SOURCE_DIR) + "/src/io/diagnostics.cpp";
  std::ifstream in(file);
  std::string line;
  for (int n = 1; std::getline(in, line); n++)
    if (line.find(frame) != std::string::npos) return file + ":" + std::to_string(n);
  ADD_FAILURE() << "no print statement with " << frame << " in " << file;
  return "";
}

std::string error_prefix() { return "## ZU Error : " + location_of("\"## ZU Error : %s:%d ##  \"") + " ##  "; }
std::string warning_prefix() {
  return "## ZU Warning : " + location_of("\"## ZU Warning : %s:%d ##  \"") + " ##  ";
}

// Two unrelated callers: the location does not depend on who reports.
void fail_reading(const char *what) { zu_error("Unable to read %s\n", what); }
void fail_sizes(int a, int b) { zu_error("sizes %d and %d differ", a, b); }

TEST(DiagnosticsDeathTest, ErrorWritesItsFrameAndExitsWithStatusOne) {
  EXPECT_EXIT(fail_sizes(3, 4), ::testing::ExitedWithCode(1),
              ::testing::StrEq(error_prefix() + "sizes 3 and 4 differ\n"));
  // A message ending in a line feed is followed by an empty line.
  EXPECT_EXIT(fail_reading("a file"), ::testing::ExitedWithCode(1),
              ::testing::StrEq(error_prefix() + "Unable to read a file\n\n"));
}

TEST(DiagnosticsDeathTest, NothingRunsAfterAnError) {
  EXPECT_EXIT(
      {
        zu_error("stop");
        std::fputs("after", stderr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), ::testing::StrEq(error_prefix() + "stop\n"));
}

TEST(DiagnosticsDeathTest, ErrorMessagesUseTheLibraryFormatter) {
  ivec v = ivec_new_zeros(3);
  v[1] = 7;
  EXPECT_EXIT(zu_error("bad vector $d, 100%% sure", v), ::testing::ExitedWithCode(1),
              ::testing::StrEq(error_prefix() + "bad vector [0 7 0], 100% sure\n"));
  ivec_delete(v);
}

TEST(Diagnostics, WarningWritesItsFrameAndReturns) {
  const char median[] = "Undefined median value for vector of size 0. Return 0.\n";
  ::testing::internal::CaptureStderr();
  zu_warning(median);
  zu_warning("%d$f", 2, vec_null);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, warning_prefix() + median + "\n" + warning_prefix() + "2[]\n");
}

TEST(Diagnostics, PassingAssertionWritesNothing) {
  ::testing::internal::CaptureStderr();
  __zu_assert(1, "file.c", 42, "never shown");
  __zu_assert(-5, "file.c", 43, "never shown");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(DiagnosticsDeathTest, FailedAssertionWritesTheCallersLocationAndAborts) {
  // The message is written as it is, not formatted: "%d" stays.
  EXPECT_EXIT(__zu_assert(0, "dir/unit.c", 42, "length %d > 0"), ::testing::KilledBySignal(SIGABRT),
              ::testing::StrEq("## ZU Assert : dir/unit.c:42 ##  length %d > 0\n"));
}

}  // namespace
