/*
 * Parses the playlist as a stream of words, so line breaks mean no more than spaces. A word reader
 * with a length cap feeds the number and name readers, which turn a bad or absent field into a
 * message; the top-level function then stops at once. Each accepted field is echoed before the
 * next is read, so the console shows how far a faulty playlist got.
 */
#include "hushmark/playlist.hpp"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace hushmark {

namespace {

// Reads the next whitespace-separated word, keeping at most `limit`
// characters; `too_long` tells whether the word went on beyond them (the
// rest of it is skipped). Returns false at the end of the stream.
bool next_word(std::FILE *in, std::size_t limit, std::string &word, bool &too_long) {
  int c;
  do c = std::fgetc(in);
  while (c != EOF && std::isspace(c));
  if (c == EOF) return false;
  word.clear();
  too_long = false;
  // The whitespace character that ends the word is consumed too.
  for (; c != EOF && !std::isspace(c); c = std::fgetc(in)) {
    if (word.size() < limit)
      word.push_back(char(c));
    else
      too_long = true;
  }
  return true;
}

// A whole decimal number in int range, sign allowed.
bool parse_int(const std::string &word, int &value) {
  if (word.empty()) return false;
  char *end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would reject
  // a good number.
  errno = 0;
  long v = std::strtol(word.c_str(), &end, 10);
  // Where long has 64 bits, 3000000000 converts without ERANGE and is caught by the INT_MAX test.
  // A word such as 12x stops at the x and fails the first test.
  if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
    return false;
  value = int(v);
  return true;
}

// Longer than any whole number an int holds, so a longer word is not one.
constexpr std::size_t kNumberWordLimit = 64;

struct Reader {
  std::FILE *in;
  std::string &problem;

  bool number(const std::string &what, int &value) {
    std::string word;
    bool too_long;
    if (!next_word(in, kNumberWordLimit, word, too_long)) {
      problem = what + " is missing (the playlist ends too early)";
      return false;
    }
    // On failure value keeps what it held, since parse_int assigns it last.
    if (too_long || !parse_int(word, value)) {
      problem = what + " is \"" + word + (too_long ? "..." : "") + "\", not a whole number";
      return false;
    }
    return true;
  }

  bool name(const std::string &what, std::string &value) {
    bool too_long;
    if (!next_word(in, kMaxNameLength, value, too_long)) {
      problem = what + " is missing (the playlist ends too early)";
      return false;
    }
    if (too_long) {
      // The message quotes just the first 40 characters, although value holds the first 255.
      problem = what + " \"" + value.substr(0, 40) + "...\" is longer than " + std::to_string(kMaxNameLength) +
                " characters";
      return false;
    }
    return true;
  }
};

}  // namespace

bool read_playlist(std::FILE *in, std::FILE *console, Playlist &playlist, std::string &problem) {
  Reader read{in, problem};
  // Earlier contents are dropped even if reading fails later; after a failure the playlist holds
  // the fields and images completed so far.
  playlist = Playlist{};
  if (!read.number("the curve (first field)", playlist.curve)) return false;
  std::fprintf(console, "curve: %d (1: linear, 2: ^2, 3: sqrt\n", playlist.curve);
  int count;
  if (!read.number("the number of images (second field)", count)) return false;
  // Checked before the loop, so an oversized count reads no image at all.
  if (count < 0 || count > kMaxImages) {
    problem = "the number of images is " + std::to_string(count) + ", outside 0 to " + std::to_string(kMaxImages);
    return false;
  }
  std::fprintf(console, "%d  images\n", count);
  for (int k = 1; k <= count; ++k) {
    const std::string image = "image " + std::to_string(k) + ": ";
    Screen s;
    if (!read.name(image + "the file name", s.name)) return false;
    std::fprintf(console, "%s\n", s.name.c_str());
    if (!read.number(image + "the number of levels", s.nb_levels)) return false;
    std::fprintf(console, "%d\n", s.nb_levels);
    if (!read.number(image + "the subband level", s.level)) return false;
    std::fprintf(console, "%d\n", s.level);
    if (!read.number(image + "the subband orientation", s.orientation)) return false;
    std::fprintf(console, "%d\n", s.orientation);
    // An image is added once its four fields have been read, so a partly read one is not kept.
    playlist.images.push_back(std::move(s));
  }
  return true;
}

}  // namespace hushmark
