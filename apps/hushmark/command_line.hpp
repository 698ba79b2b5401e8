// hushmark's command line:
//   hushmark [--observer NAME] [--shuffle SEED] [--random-start[=SEED]]
//            [--start-range LOW:HIGH] [--refused-flash MS] [--repeat-delay MS]
//            [--repeat-interval MS] [playlist]
//   hushmark --help | -h | --version
// Options come in any order, before or after the playlist, as "--name VALUE"
// or "--name=VALUE" (--random-start takes its seed only as
// "--random-start=SEED"); "--" ends them (a playlist whose name starts with
// "-"). --help and --version are answered whatever else is given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hushmark/feedback.hpp"
#include "hushmark/keys.hpp"
#include "hushmark/presentation.hpp"

namespace hushmark {

struct CommandLine {
  enum class Ask { run, help, version, wrong };
  Ask ask = Ask::run;
  std::string playlist;  // the path given; empty for the default
  RepeatTiming repeat;   // the timing of held keys
  std::optional<std::string> observer;  // who observes, for the session's record
  std::optional<std::uint32_t> shuffle_seed;  // set: the pictures in the order it gives
  bool random_start = false;                  // each picture from a random start ...
  std::optional<std::uint32_t> start_seed;    // ... drawn from this seed (one is drawn when not given)
  StartRange start_range;                     // ... within this range
  int refused_flash_ms = Signs::kDefaultFlashMs;  // how long a refused Enter shows; 0: not at all
  std::string problem;   // for Ask::wrong: what is wrong, one line
};

// Reads argv[1] to argv[argc - 1]. A seed is a whole number from 0 to
// 4294967295; a start range is two numbers LOW:HIGH within the coefficients'
// range (KeyState::kMinCoef to kMaxCoef), LOW not above HIGH, and asks for
// random starts. Wrong: an unknown option, an option without its value, a
// value that is not a whole number of milliseconds from RepeatTiming::kMinMs
// to kMaxMs (for the flash, 0 to Signs::kMaxFlashMs), a seed or a range that is not one, an observer's name that
// observer_name_problem() refuses, or a second playlist.
CommandLine parse_command_line(int argc, const char *const argv[]);

}  // namespace hushmark
