#include "hushmark/command_line.hpp"

#include <charconv>
#include <cstring>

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

}  // namespace

CommandLine parse_command_line(int argc, const char *const argv[]) {
  CommandLine c;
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
    if (arg == "--help" || arg == "-h") return CommandLine{CommandLine::Ask::help, {}, {}, {}};
    if (arg == "--version") return CommandLine{CommandLine::Ask::version, {}, {}, {}};
    const std::pair<const char *, int *> timed[] = {{"--repeat-delay", &c.repeat.delay_ms},
                                                    {"--repeat-interval", &c.repeat.interval_ms}};
    bool known = false;
    for (const auto &[name, ms] : timed) {
      const std::size_t n = std::strlen(name);
      std::string value;
      if (arg == name) {
        if (k + 1 >= argc) return wrong(std::string(name) + " needs a number of milliseconds");
        value = argv[++k];
      } else if (arg.compare(0, n, name) == 0 && arg.size() > n && arg[n] == '=') {
        value = arg.substr(n + 1);
      } else {
        continue;
      }
      if (!read_ms(value, *ms))
        return wrong(std::string(name) + " takes a whole number of milliseconds from " +
                     std::to_string(RepeatTiming::kMinMs) + " to " + std::to_string(RepeatTiming::kMaxMs) +
                     ", not \"" + value + "\"");
      known = true;
    }
    if (!known) return wrong("unknown option " + arg);
  }
  return c;
}

}  // namespace hushmark
