// hushmark's command line: the playlist, the timing of held keys, the
// questions answered at once, and what is refused.
#include "hushmark/command_line.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using hushmark::CommandLine;
using hushmark::parse_command_line;

namespace {

// The vector is taken by value so that the program name can be put in front without touching the
// caller's row. Unlike the argv of main, no null pointer follows the last entry, so the parser has
// to stop at the count it is given.
CommandLine parsed(std::vector<const char *> args) {
  // Entry 0 is the program's own name, not an argument: the row with no arguments expects the
  // playlist "", not "hushmark".
  args.insert(args.begin(), "hushmark");
  return parse_command_line(int(args.size()), args.data());
}

// Options and playlist may come in either order, and a value may follow its option as the next
// word or after "=". The rows hold both ends of the accepted range, 1 and 60000. After "--" a word
// with leading dashes is a playlist, and so is a lone "-".
TEST(CommandLine, PlaylistAndRepeatTiming) {
  struct Case {
    std::vector<const char *> args;
    std::string playlist;
    // An option left out keeps its default, so rows that set one of the two still expect 400 or 80
    // for the other.
    int delay_ms, interval_ms;
  } cases[] = {
      {{}, "", 400, 80},
      {{"list.txt"}, "list.txt", 400, 80},
      {{"--repeat-delay", "250", "list.txt"}, "list.txt", 250, 80},
      {{"list.txt", "--repeat-interval=40"}, "list.txt", 400, 40},
      {{"--repeat-interval", "1", "--repeat-delay=60000"}, "", 60000, 1},
      {{"--", "--odd name"}, "--odd name", 400, 80},
      {{"-"}, "-", 400, 80},
  };
  for (const Case &c : cases) {
    const CommandLine got = parsed(c.args);
    EXPECT_EQ(got.ask, CommandLine::Ask::run) << got.problem;
    EXPECT_EQ(got.playlist, c.playlist);
    EXPECT_EQ(got.repeat.delay_ms, c.delay_ms);
    EXPECT_EQ(got.repeat.interval_ms, c.interval_ms);
  }
}

// The observer's name reaches the record as given, or the command line is
// refused without echoing a name that could garble the terminal.
TEST(CommandLine, Observer) {
  // Tests that no name is present, which is not the same as an empty name: that one is refused
  // below.
  EXPECT_FALSE(parsed({"list.txt"}).observer);
  EXPECT_EQ(parsed({"--observer", "Ann \"Q\" \\ {x},", "list.txt"}).observer, "Ann \"Q\" \\ {x},");
  // The bytes C3 A9 are one letter in UTF-8 and arrive unchanged; the lone byte E9 among the
  // refused rows is not valid UTF-8.
  EXPECT_EQ(parsed({"--observer=Jos\xc3\xa9"}).observer, "Jos\xc3\xa9");
  // The word after --observer is its value even when it looks like another option.
  EXPECT_EQ(parsed({"--observer", "--repeat-delay=5"}).observer, "--repeat-delay=5");
  const struct {
    std::vector<const char *> args;
    std::string problem;
  } wrong[] = {
      {{"--observer"}, "--observer needs a name"},
      {{"--observer="}, "the observer's name is empty"},
      {{"--observer", "Ann\nBob"}, "the observer's name holds a control character"},
      {{"--observer", "Jos\xe9"}, "the observer's name is not UTF-8 text"},
  };
  for (const auto &c : wrong) {
    const CommandLine got = parsed(c.args);
    EXPECT_EQ(got.ask, CommandLine::Ask::wrong);
    EXPECT_EQ(got.problem, c.problem);
  }
}

// A range given alone also turns the random start on, with no seed. Without one the range stays
// 2e-7 to 2e-3.
TEST(CommandLine, OrderAndStart) {
  struct Case {
    std::vector<const char *> args;
    // Optional because 0 is a valid seed: "--shuffle 0" must differ from no shuffling at all.
    std::optional<std::uint32_t> shuffle;
    bool random_start;
    std::optional<std::uint32_t> start_seed;
    // Compared exactly below, so the parser must reach the same double as the compiler does for
    // the same digits. Equal ends are a valid range.
    double low, high;
    std::string playlist;
  } cases[] = {
      {{"list.txt"}, {}, false, {}, 2e-7, 2e-3, "list.txt"},
      {{"--shuffle", "0"}, 0u, false, {}, 2e-7, 2e-3, ""},
      {{"--shuffle=4294967295", "list.txt"}, 4294967295u, false, {}, 2e-7, 2e-3, "list.txt"},
      // The seed of --random-start only after "=": the next word is the playlist.
      {{"--random-start", "17"}, {}, true, {}, 2e-7, 2e-3, "17"},
      {{"--random-start=17"}, {}, true, 17u, 2e-7, 2e-3, ""},
      {{"--start-range", "1e-4:0.01"}, {}, true, {}, 1e-4, 0.01, ""},
      {{"--start-range=1e-12:1e6", "--random-start=3", "--shuffle", "9"}, 9u, true, 3u, 1e-12, 1e6, ""},
      {{"--start-range", "3e-5:3e-5"}, {}, true, {}, 3e-5, 3e-5, ""},
  };
  for (const Case &c : cases) {
    const CommandLine got = parsed(c.args);
    // Reads the first argument, so every row here needs at least one.
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(got.ask, CommandLine::Ask::run) << got.problem;
    EXPECT_EQ(got.shuffle_seed, c.shuffle);
    EXPECT_EQ(got.random_start, c.random_start);
    EXPECT_EQ(got.start_seed, c.start_seed);
    EXPECT_EQ(got.start_range.low, c.low);
    EXPECT_EQ(got.start_range.high, c.high);
    EXPECT_EQ(got.playlist, c.playlist);
  }
  // The start shared by all range refusals; each row adds the text it was given. 0 lies below
  // 1e-12 and 2e6 above 1e6, while "0.01:1e-4" has both ends in range but in the wrong order.
  const std::string range = "--start-range takes LOW:HIGH, two coefficients from 1e-12 to 1e6 with LOW not above HIGH";
  const struct {
    std::vector<const char *> args;
    std::string problem;
  } wrong[] = {
      {{"--shuffle"}, "--shuffle needs a seed"},
      {{"--shuffle", "-1"}, "--shuffle takes a seed, a whole number from 0 to 4294967295, not \"-1\""},
      {{"--shuffle=4294967296"}, "--shuffle takes a seed, a whole number from 0 to 4294967295, not \"4294967296\""},
      {{"--shuffle", "1.5"}, "--shuffle takes a seed, a whole number from 0 to 4294967295, not \"1.5\""},
      {{"--random-start="}, "--random-start takes a seed, a whole number from 0 to 4294967295, not \"\""},
      {{"--random-start=x"}, "--random-start takes a seed, a whole number from 0 to 4294967295, not \"x\""},
      {{"--start-range", "1e-4"}, range + ", not \"1e-4\""},
      {{"--start-range", "0.01:1e-4"}, range + ", not \"0.01:1e-4\""},
      {{"--start-range", "0:1"}, range + ", not \"0:1\""},
      {{"--start-range", "1e-4:inf"}, range + ", not \"1e-4:inf\""},
      {{"--start-range", "nan:1"}, range + ", not \"nan:1\""},
      {{"--start-range", "1e-4:2e6"}, range + ", not \"1e-4:2e6\""},
      {{"--start-range", "1e-4:1e-3:1e-2"}, range + ", not \"1e-4:1e-3:1e-2\""},
      {{"--random-startle"}, "unknown option --random-startle"},
  };
  // The whole message is compared, so rewording one in the parser means changing its row too.
  for (const auto &c : wrong) {
    const CommandLine got = parsed(c.args);
    EXPECT_EQ(got.ask, CommandLine::Ask::wrong) << c.args[0];
    EXPECT_EQ(got.problem, c.problem);
  }
}

// Help is answered even after a playlist. An option at the end of the line lacks its value, but
// "--repeat-delay=" has an empty one and does not take "list.txt" instead. "-5" is read as a value
// and refused for its range, and "--repeat" is not accepted as a short form of the longer names.
TEST(CommandLine, QuestionsAndMistakes) {
  struct Case {
    std::vector<const char *> args;
    CommandLine::Ask ask;
    // Stays empty for help and version, which are answers and not mistakes.
    std::string problem;
  } cases[] = {
      {{"--help"}, CommandLine::Ask::help, ""},
      {{"list.txt", "-h"}, CommandLine::Ask::help, ""},
      {{"--version"}, CommandLine::Ask::version, ""},
      {{"--repeat-delay"}, CommandLine::Ask::wrong, "--repeat-delay needs a number of milliseconds"},
      {{"--repeat-delay", "0"}, CommandLine::Ask::wrong,
       "--repeat-delay takes a whole number of milliseconds from 1 to 60000, not \"0\""},
      {{"--repeat-interval=60001"}, CommandLine::Ask::wrong,
       "--repeat-interval takes a whole number of milliseconds from 1 to 60000, not \"60001\""},
      {{"--repeat-interval", "8.5"}, CommandLine::Ask::wrong,
       "--repeat-interval takes a whole number of milliseconds from 1 to 60000, not \"8.5\""},
      {{"--repeat-delay=", "list.txt"}, CommandLine::Ask::wrong,
       "--repeat-delay takes a whole number of milliseconds from 1 to 60000, not \"\""},
      {{"--repeat-delay", "-5"}, CommandLine::Ask::wrong,
       "--repeat-delay takes a whole number of milliseconds from 1 to 60000, not \"-5\""},
      {{"--repeat"}, CommandLine::Ask::wrong, "unknown option --repeat"},
      {{"a.txt", "b.txt"}, CommandLine::Ask::wrong, "more than one playlist: a.txt and b.txt"},
  };
  for (const Case &c : cases) {
    const CommandLine got = parsed(c.args);
    EXPECT_EQ(got.ask, c.ask) << c.args[0];
    EXPECT_EQ(got.problem, c.problem) << c.args[0];
  }
}

}  // namespace
