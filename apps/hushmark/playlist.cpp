/*
 * Reads the playlist field by field and refuses the first one that is missing, malformed or out of
 * range. Characters become words in next_word, words become checked values in Reader, and
 * read_playlist asks for the fields in file order and collects the screens. Reader carries the
 * line count through all of this, so that a message can name the line of the field at fault. The
 * checks that need a picture's size wait for entry_fits_picture, which uses the line numbers
 * stored in each Screen.
 */
#include "hushmark/playlist.hpp"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "hushmark/marking.hpp"

namespace hushmark {

namespace {

// Reads the next whitespace-separated word, keeping at most `limit`
// characters; `too_long` tells whether the word went on beyond them (the
// rest of it is skipped). `line` counts the line breaks passed and `at` is
// the line the word stands on. Returns false at the end of the stream.
bool next_word(std::FILE *in, std::size_t limit, std::string &word, bool &too_long, int &line, int &at) {
  // An int, because EOF has to stay distinct from every character value.
  int c;
  while ((c = std::fgetc(in)) != EOF && std::isspace(c))
    if (c == '\n') ++line;
  if (c == EOF) return false;
  at = line;
  word.clear();
  too_long = false;
  for (; c != EOF && !std::isspace(c); c = std::fgetc(in)) {
    if (word.size() < limit)
      word.push_back(char(c));
    else
      too_long = true;
  }
  // The line break that ends a word is already consumed, so it is counted here; `at` was taken
  // earlier and still names the word's own line.
  if (c == '\n') ++line;
  return true;
}

// A whole decimal number in int range, sign allowed.
bool parse_int(const std::string &word, int &value) {
  // Without this test an empty word would pass as 0, since strtol would stop at once on the
  // terminating null.
  if (word.empty()) return false;
  char *end = nullptr;
  errno = 0;
  long v = std::strtol(word.c_str(), &end, 10);
  // A word such as "12x" stops strtol at the x and is refused. ERANGE catches what overflows a
  // long, and the int limits catch the rest where long is wider than int.
  if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
    return false;
  value = int(v);
  return true;
}

// Longer than any whole number an int holds, so a longer word is not one.
constexpr std::size_t kNumberWordLimit = 64;

std::string at_line(int line, const std::string &text) { return std::to_string(line) + ": " + text; }

// Each method returns false after writing `problem`, so callers can simply pass the failure up.
struct Reader {
  std::FILE *in;
  std::string &problem;
  int line = 1;       // the line the reading has reached
  int word_line = 1;  // the line of the last word read

  bool word(const std::string &what, std::size_t limit, std::string &value, bool &too_long) {
    if (next_word(in, limit, value, too_long, line, word_line)) return true;
    // next_word sets the word's line only when it finds a word, so at the end of the stream this
    // is still the line of the last word read, or 1 if there was none.
    problem = at_line(word_line, what + " is missing (the playlist ends too early)");
    return false;
  }

  bool number(const std::string &what, int &value) {
    std::string text;
    bool too_long;
    if (!word(what, kNumberWordLimit, text, too_long)) return false;
    // A cut word is refused even if the part that was kept would parse as a number.
    if (too_long || !parse_int(text, value)) {
      problem = at_line(word_line, what + " is \"" + text + (too_long ? "..." : "") + "\", not a whole number");
      return false;
    }
    return true;
  }

  // A number from `low` to `high`; `why` tells where the range comes from.
  bool number_within(const std::string &what, int low, int high, const std::string &why, int &value) {
    // The number is stored before its range is checked, so `value` may hold an out-of-range number
    // when this returns false.
    if (!number(what, value)) return false;
    if (value >= low && value <= high) return true;
    problem = at_line(word_line, what + " is " + std::to_string(value) + ", outside " + std::to_string(low) +
                                     " to " + std::to_string(high) + why);
    return false;
  }

  bool name(const std::string &what, std::string &value) {
    bool too_long;
    if (!word(what, kMaxNameLength, value, too_long)) return false;
    if (too_long) {
      // Quotes just the first 40 characters, to keep the message short.
      problem = at_line(word_line, what + " \"" + value.substr(0, 40) + "...\" is longer than " +
                                       std::to_string(kMaxNameLength) + " characters");
      return false;
    }
    return true;
  }
};

}  // namespace

bool read_playlist(std::FILE *in, std::FILE *console, Playlist &playlist, std::string &problem) {
  Reader read{in, problem};
  // This clears the path as well, so a caller has to set it after this call.
  playlist = Playlist{};
  if (!read.number_within("the curve (first field)", 1, kCurves, " (1 linear, 2 square, 3 square root)",
                          playlist.curve))
    return false;
  std::fprintf(console, "curve: %d (1: linear, 2: ^2, 3: sqrt\n", playlist.curve);
  int count;
  if (!read.number("the number of images (second field)", count)) return false;
  // Checked before any image is read, which bounds the loop below. A count of 0 is accepted and
  // gives an empty list.
  if (count < 0 || count > kMaxImages) {
    problem = at_line(read.word_line, "the number of images is " + std::to_string(count) + ", outside 0 to " +
                                          std::to_string(kMaxImages));
    return false;
  }
  std::fprintf(console, "%d  images\n", count);
  for (int k = 1; k <= count; ++k) {
    const std::string image = "image " + std::to_string(k) + ": ";
    Screen s;
    if (!read.name(image + "the file name", s.name)) return false;
    std::fprintf(console, "%s\n", s.name.c_str());
    if (!read.number_within(image + "the number of levels", 1, kMaxLevels,
                            " (no picture hushmark takes has more)", s.nb_levels))
      return false;
    // Has to be saved now, because reading the next field overwrites word_line.
    s.levels_line = read.word_line;
    std::fprintf(console, "%d\n", s.nb_levels);
    // The upper limit is the number of levels just read: with 3 levels, a subband level of 4 is
    // refused.
    if (!read.number_within(image + "the subband level", 1, s.nb_levels, " (1 to the number of levels)", s.level))
      return false;
    s.level_line = read.word_line;
    std::fprintf(console, "%d\n", s.level);
    if (!read.number_within(image + "the subband orientation", 1, kOrientations,
                            " (1 top right, 2 bottom right, 3 bottom left, 4 top left)", s.orientation))
      return false;
    std::fprintf(console, "%d\n", s.orientation);
    // Reached only when all four fields are good, so the list holds complete entries even when a
    // later image fails.
    playlist.images.push_back(std::move(s));
  }
  return true;
}

bool entry_fits_picture(const Screen &entry, int width, int height, std::string &problem) {
  const std::string picture =
      entry.name + " is " + std::to_string(width) + " x " + std::to_string(height) + " pixels: ";
  // The longer side decides: 640 x 480 halves from 640 through 320, 160, 80, 40, 20, 10, 5, 3 and
  // 2 to 1, which is 10 levels.
  const int levels = picture_levels(width, height);
  if (entry.nb_levels > levels) {
    problem = at_line(entry.levels_line, picture + "its transform has " + std::to_string(levels) +
                                             " levels at most, not " + std::to_string(entry.nb_levels));
    return false;
  }
  // A level can suit the longer side and still leave the shorter one nothing to split: at height 3
  // and level 3, H1 and H0 are both 1, so orientations 2 and 3 have no rows.
  if (subband_rect(width, height, entry.level, entry.orientation).empty()) {
    problem = at_line(entry.level_line, picture + "its subband (" + std::to_string(entry.level) + "," +
                                            std::to_string(entry.orientation) + ") holds no coefficient");
    return false;
  }
  return true;
}

}  // namespace hushmark
