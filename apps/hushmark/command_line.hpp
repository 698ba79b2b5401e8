// hushmark's command line:
//   hushmark [--observer NAME] [--repeat-delay MS] [--repeat-interval MS] [playlist]
//   hushmark --help | -h | --version
// Options come in any order, before or after the playlist, as "--name VALUE"
// or "--name=VALUE"; "--" ends them (a playlist whose name starts with "-").
// --help and --version are answered whatever else is given.
#pragma once

#include <optional>
#include <string>

#include "hushmark/keys.hpp"

namespace hushmark {

struct CommandLine {
  enum class Ask { run, help, version, wrong };
  Ask ask = Ask::run;
  std::string playlist;  // the path given; empty for the default
  RepeatTiming repeat;   // the timing of held keys
  std::optional<std::string> observer;  // who observes, for the session's record
  std::string problem;   // for Ask::wrong: what is wrong, one line
};

// Reads argv[1] to argv[argc - 1]. Wrong: an unknown option, an option
// without its value, a value that is not a whole number of milliseconds
// from RepeatTiming::kMinMs to kMaxMs, an observer's name that
// observer_name_problem() refuses, or a second playlist.
CommandLine parse_command_line(int argc, const char *const argv[]);

}  // namespace hushmark
