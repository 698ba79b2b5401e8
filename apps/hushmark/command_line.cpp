#include "hushmark/command_line.hpp"

#include <charconv>
#include <cstring>
#include <functional>

#include "hushmark/session_record.hpp"

namespace hushmark {

namespace {

// Milliseconds from `text`, whole and within the range; false otherwise.
bool read_ms(const std::string &text, int &ms) {
  int value = 0;
  const char *end = text.data() + text.size();
  const auto [stop, failed] = std::from_chars(text.data(), end, value);
  if (text.empty() || failed != std::errc() || stop != end) return false;
  if (value < RepeatTiming::kMinMs || value > RepeatTiming::kMaxMs) return false;
  ms = value;
  return true;
}

CommandLine wrong(std::string problem) {
  CommandLine c;
  c.ask = CommandLine::Ask::wrong;
  c.problem = std::move(problem);
  return c;
}

// An option that takes a value: what it needs when the value is missing, and
// what takes the value (empty when it is taken, what is wrong otherwise).
struct Valued {
  const char *name;
  const char *needs;
  std::function<std::string(const std::string &)> take;
};

std::function<std::string(const std::string &)> milliseconds(const char *name, int &ms) {
  return [name, &ms](const std::string &value) -> std::string {
    if (read_ms(value, ms)) return "";
    return std::string(name) + " takes a whole number of milliseconds from " + std::to_string(RepeatTiming::kMinMs) +
           " to " + std::to_string(RepeatTiming::kMaxMs) + ", not \"" + value + "\"";
  };
}

}  // namespace

CommandLine parse_command_line(int argc, const char *const argv[]) {
  CommandLine c;
  const Valued valued[] = {
      {"--repeat-delay", "a number of milliseconds", milliseconds("--repeat-delay", c.repeat.delay_ms)},
      {"--repeat-interval", "a number of milliseconds", milliseconds("--repeat-interval", c.repeat.interval_ms)},
      {"--observer", "a name",
       [&c](const std::string &value) -> std::string {
         // The name is not echoed: it may be what makes the line unreadable.
         if (const std::string problem = observer_name_problem(value); !problem.empty())
           return "the observer's name " + problem;
         c.observer = value;
         return "";
       }},
  };
  bool options_done = false, playlist_given = false;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      if (playlist_given) return wrong("more than one playlist: " + c.playlist + " and " + arg);
      c.playlist = arg;
      playlist_given = true;
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") return CommandLine{CommandLine::Ask::help, {}, {}, {}, {}};
    if (arg == "--version") return CommandLine{CommandLine::Ask::version, {}, {}, {}, {}};
    bool known = false;
    for (const Valued &option : valued) {
      const std::size_t n = std::strlen(option.name);
      std::string value;
      if (arg == option.name) {
        if (k + 1 >= argc) return wrong(std::string(option.name) + " needs " + option.needs);
        value = argv[++k];
      } else if (arg.compare(0, n, option.name) == 0 && arg.size() > n && arg[n] == '=') {
        value = arg.substr(n + 1);
      } else {
        continue;
      }
      if (const std::string problem = option.take(value); !problem.empty()) return wrong(problem);
      known = true;
      break;
    }
    if (!known) return wrong("unknown option " + arg);
  }
  return c;
}

}  // namespace hushmark
