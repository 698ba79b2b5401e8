/*
 * Turns the argument list into one CommandLine in a single pass from left to right. A table pairs
 * each option that needs a value with a callable that checks the value and writes it straight into
 * the result being built. The readers and callables share one convention: an empty string means
 * the value was taken, other text says what is wrong. The first problem ends the pass, and the
 * caller then gets a fresh CommandLine without the settings read so far.
 */
#include "hushmark/command_line.hpp"

#include <charconv>
#include <cstring>
#include <functional>

#include "hushmark/session_record.hpp"

namespace hushmark {

namespace {

// Milliseconds from `text`, whole and within [least, most]; false otherwise.
bool read_ms(const std::string &text, int least, int most, int &ms) {
  int value = 0;
  const char *end = text.data() + text.size();
  const auto [stop, failed] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "400ms" yields 400 with `stop` short
  // of the end and is refused. `ms` is written only after every check, so a refused text leaves it
  // as it was.
  if (text.empty() || failed != std::errc() || stop != end) return false;
  if (value < least || value > most) return false;
  ms = value;
  return true;
}

// A seed from `text`: a whole number from 0 to 2^32 - 1.
std::string read_seed(const char *name, const std::string &text, std::optional<std::uint32_t> &seed) {
  std::uint32_t value = 0;
  const char *end = text.data() + text.size();
  const auto [stop, failed] = std::from_chars(text.data(), end, value);
  // For an unsigned type from_chars accepts no minus sign, so "-1" fails instead of wrapping
  // round; 4294967296 fails as out of range.
  if (text.empty() || failed != std::errc() || stop != end)
    return std::string(name) + " takes a seed, a whole number from 0 to 4294967295, not \"" + text + "\"";
  seed = value;
  return "";
}

// "LOW:HIGH", both coefficients a key can reach, LOW not above HIGH.
std::string read_range(const std::string &text, StartRange &range) {
  const std::string problem = "--start-range takes LOW:HIGH, two coefficients from 1e-12 to 1e6 with LOW not above "
                              "HIGH, not \"" + text + "\"";
  // Splits at the first colon. A second one stays in the right-hand part, where the parse stops
  // before the end and the text is refused.
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return problem;
  double ends[2];
  const std::string parts[2] = {text.substr(0, colon), text.substr(colon + 1)};
  for (int k = 0; k < 2; ++k) {
    const char *begin = parts[k].data(), *end = begin + parts[k].size();
    const auto [stop, failed] = std::from_chars(begin, end, ends[k]);
    if (parts[k].empty() || failed != std::errc() || stop != end) return problem;
    // Negated on purpose: from_chars reads "nan", which fails both comparisons and so is refused
    // here.
    if (!(ends[k] >= KeyState::kMinCoef && ends[k] <= KeyState::kMaxCoef)) return problem;
  }
  if (ends[0] > ends[1]) return problem;
  range = {ends[0], ends[1]};
  return "";
}

CommandLine asked(CommandLine::Ask ask) {
  CommandLine c;
  c.ask = ask;
  return c;
}

CommandLine wrong(std::string problem) {
  CommandLine c = asked(CommandLine::Ask::wrong);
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

// The callable keeps `name` as a pointer and `ms` by reference, so both must outlive it; the table
// passes string literals and fields of its own `c`.
std::function<std::string(const std::string &)> milliseconds(const char *name, int &ms,
                                                             int least = RepeatTiming::kMinMs,
                                                             int most = RepeatTiming::kMaxMs) {
  return [name, &ms, least, most](const std::string &value) -> std::string {
    if (read_ms(value, least, most, ms)) return "";
    return std::string(name) + " takes a whole number of milliseconds from " + std::to_string(least) + " to " +
           std::to_string(most) + ", not \"" + value + "\"";
  };
}

}  // namespace

CommandLine parse_command_line(int argc, const char *const argv[]) {
  CommandLine c;
  // These callables refer to `c` itself, so they are valid only while this function runs.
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
      {"--refused-flash", "a number of milliseconds",
       milliseconds("--refused-flash", c.refused_flash_ms, 0, Signs::kMaxFlashMs)},
      {"--shuffle", "a seed", [&c](const std::string &value) { return read_seed("--shuffle", value, c.shuffle_seed); }},
      {"--start-range", "LOW:HIGH",
       [&c](const std::string &value) {
         c.random_start = true;
         return read_range(value, c.start_range);
       }},
  };
  // A flag rather than a test of c.playlist: an empty argument counts as a playlist too, and a
  // second one after it must still be refused.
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
    if (arg == "--help" || arg == "-h") return asked(CommandLine::Ask::help);
    if (arg == "--version") return asked(CommandLine::Ask::version);
    // The seed only after "=": a word after the option is the playlist.
    if (arg == "--random-start" || arg.rfind("--random-start=", 0) == 0) {
      c.random_start = true;
      // Equal length means no "=SEED" part: start_seed stays unset.
      if (arg.size() == std::strlen("--random-start")) continue;
      // 15 is the length of "--random-start=". Nothing after the "=" gives an empty text, which
      // read_seed refuses.
      if (const std::string problem = read_seed("--random-start", arg.substr(15), c.start_seed); !problem.empty())
        return wrong(problem);
      continue;
    }
    bool known = false;
    for (const Valued &option : valued) {
      const std::size_t n = std::strlen(option.name);
      std::string value;
      if (arg == option.name) {
        if (k + 1 >= argc) return wrong(std::string(option.name) + " needs " + option.needs);
        // Takes the next word whatever it looks like: in "--shuffle --help" the seed is "--help",
        // and is refused.
        value = argv[++k];
      } else if (arg.compare(0, n, option.name) == 0 && arg.size() > n && arg[n] == '=') {
        // For "--repeat-delay=300", n is 14 and the value starts at 15. An empty value reaches the
        // callable, which decides.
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
