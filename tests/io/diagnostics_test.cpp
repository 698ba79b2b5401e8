// Diagnostics: the exact frames of errors, warnings and assertions, the
// fixed location of the first two, exit status 1 and abort.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>
#include <cstdio>
#include <fstream>
#include <string>

#include "zu/diagnostics.h"
#include "zu/mat_storage.h"
#include "zu/parse.h"
#include "zu/vec_storage.h"

namespace {

// The location an error or warning must show: the diagnostics unit's own
// file, relative to the source tree whatever folder the library was built
// in, and the line of the print statement that writes the frame, found by
// reading that source file.
std::string location_of(const char *frame) {
  const std::string file = "src/io/diagnostics.cpp";
  std::ifstream in(std::string(ZU_SOURCE_DIR) + "/" + file);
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

// The position is the diagnostics unit's, the same for every report: the
// line names the library function the caller entered, before the text, and
// only while that call runs. A function the library calls on its own
// (vec_new_string reads through zu_read_vec) does not take the name over.
TEST(DiagnosticsDeathTest, ReportsNameTheFunctionTheCallerEntered) {
  EXPECT_EXIT(vec_new_string("[1, 2, 3"), ::testing::ExitedWithCode(1),
              ::testing::StrEq(error_prefix() + "vec_new_string: Unable to read a vector of double in string [1, 2, 3\n\n"));
  EXPECT_EXIT(mat_new_string("[1 2; 3 4x]"), ::testing::ExitedWithCode(1),
              ::testing::StrEq(error_prefix() + "mat_new_string: Unable to read a double in string 4x]\n\n"));
  EXPECT_EXIT(
      {
        vec v = vec_new_string("[1 2]");
        vec_delete(v);
        fail_sizes(1, 2);  // after the call returned: no name
      },
      ::testing::ExitedWithCode(1), ::testing::StrEq(error_prefix() + "sizes 1 and 2 differ\n"));
}

// Each thread has its own name: a report of one thread never carries the
// function another thread is in.
TEST(DiagnosticsNames, AreKeptPerThread) {
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      vec v = vec_new_string("[1 2 3]");
      vec_delete(v);
    }
  });
  ::testing::internal::CaptureStderr();
  for (int k = 0; k < 200; k++) zu_warning("plain %d", k);
  const std::string err = ::testing::internal::GetCapturedStderr();
  stop = true;
  reader.join();
  EXPECT_EQ(err.find("vec_new_string"), std::string::npos) << err;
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


// ---- a host's handler ----

namespace handler_test {

struct Seen {
  int level = 0;
  std::string message;
  int calls = 0;
};

void record(int level, const char *message, void *context) {
  auto *seen = static_cast<Seen *>(context);
  seen->level = level;
  seen->message = message;
  seen->calls++;
}

struct Thrown {
  std::string message;
};
void throw_errors(int level, const char *message, void *) {
  if (level == ZU_DIAGNOSTIC_ERROR) throw Thrown{message};
}

// Installs a handler for the life of the object, then puts the previous one
// back.
struct Installed {
  zu_diagnostic_handler_t old_fn;
  void *old_context;
  Installed(zu_diagnostic_handler_t fn, void *context) {
    zu_get_diagnostic_handler(&old_fn, &old_context);
    zu_set_diagnostic_handler(fn, context);
  }
  ~Installed() { zu_set_diagnostic_handler(old_fn, old_context); }
};

}  // namespace handler_test

TEST(DiagnosticHandler, WarningsGoToTheHandlerFormattedAndNothingIsPrinted) {
  using namespace handler_test;
  Seen seen;
  ::testing::internal::CaptureStderr();
  {
    Installed h(record, &seen);
    ivec v = ivec_new_zeros(2);
    zu_warning("values $d, %d%%\n", v, 5);
    ivec_delete(v);
    zu_diagnostic_handler_t fn;
    void *context;
    zu_get_diagnostic_handler(&fn, &context);
    EXPECT_EQ(fn, &record);
    EXPECT_EQ(context, &seen);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.level, ZU_DIAGNOSTIC_WARNING);
  EXPECT_EQ(seen.message, "values [0 0], 5%\n");
  // Back to the default: the frame again.
  ::testing::internal::CaptureStderr();
  zu_warning("plain");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), warning_prefix() + "plain\n");
}

TEST(DiagnosticHandlerDeathTest, AnErrorWhoseHandlerReturnsStillEndsTheProcess) {
  EXPECT_EXIT(
      {
        handler_test::Seen seen;
        zu_set_diagnostic_handler(handler_test::record, &seen);
        zu_error("fatal %d", 3);
      },
      ::testing::ExitedWithCode(1), ::testing::StrEq(""));
}

TEST(DiagnosticHandler, AnErrorLeavesByTheHandlersExceptionAndReadersLoseNothing) {
  using namespace handler_test;
  Installed h(throw_errors, nullptr);
  // The constructors and the matrix reader release what they were filling
  // (the sanitizer build's leak check sees it); the vector reader leaves the
  // caller's vector with what it read.
  const char *bad[] = {"[1 2x 3]", "[1 2; 3 4x]"};
  for (int round = 0; round < 3; ++round) {
    try {
      vec v = vec_new_string(bad[0]);
      vec_delete(v);
      ADD_FAILURE() << "no exception";
    } catch (const Thrown &e) {
      EXPECT_EQ(e.message, "vec_new_string: Unable to read a double in string 2x 3]\n");
    }
    mat m = mat_new_alloc(0, 0, 10, 10);
    try {
      zu_read_mat(bad[1], &m);
      ADD_FAILURE() << "no exception";
    } catch (const Thrown &e) {
      EXPECT_EQ(e.message, "zu_read_mat: Unable to read a double in string 4x]\n");
    }
    EXPECT_EQ(mat_height(m), 1);  // the first row had joined the matrix
    mat_delete(m);
    vec v = vec_new_alloc(0, 10);
    try {
      zu_read_vec(bad[0], &v);
      ADD_FAILURE() << "no exception";
    } catch (const Thrown &) {
    }
    EXPECT_EQ(vec_length(v), 1);
    vec_delete(v);
  }
}

TEST(DiagnosticHandler, InstallingWhileOtherThreadsReportIsSafe) {
  using namespace handler_test;
  static std::atomic<int> counted{0};
  auto count = [](int, const char *, void *) { counted++; };
  std::vector<std::thread> threads;
  std::atomic<bool> stop{false};
  Installed h(count, nullptr);
  for (int i = 0; i < 3; ++i)
    threads.emplace_back([] {
      for (int k = 0; k < 2000; ++k) zu_warning("from a thread %d", k);
    });
  threads.emplace_back([&] {
    while (!stop) {
      zu_set_diagnostic_handler(count, nullptr);
      zu_set_diagnostic_handler(count, &stop);
    }
  });
  for (int i = 0; i < 3; ++i) threads[std::size_t(i)].join();
  stop = true;
  threads.back().join();
  EXPECT_EQ(counted.load(), 6000);
}

}  // namespace
