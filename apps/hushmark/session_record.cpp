/*
 * Writes a session's record as one JSON object per line, and reads it back. On the way out,
 * structs of facts become text through JsonLine, and SessionRecord appends the finished line to a
 * descriptor it owns; create has to succeed before append writes anything. On the way in,
 * read_session_record splits the stream at line feeds and LineParser turns a line into a map of
 * typed values. Lines that do not parse are left out and reported, or marked as cut when the file
 * ends inside them.
 */
#include "hushmark/session_record.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "hushmark/marked_pictures.hpp"
#include "hushmark/session_files.hpp"

namespace hushmark {

const char *const kRecordFolder = "_sessions";

namespace {

// Longer than any line the record writes (the longest names escaped six
// times over are a few kilobytes): a longer one is not read into memory.
constexpr std::size_t kMaxLineBytes = 1 << 16;

// The code point of the UTF-8 sequence at text[at], its length in `bytes`;
// -1 (one byte) where the bytes are not valid UTF-8: a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate or a value past
// U+10FFFF.
long next_code_point(std::string_view text, std::size_t at, std::size_t &bytes) {
  // Where char is signed, a byte such as 0xc3 would be negative and pass for ASCII in the next
  // test; the cast prevents that.
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  bytes = 1;
  if (lead < 0x80) return lead;
  int more;
  long code, least;
  // 0xc0 and 0xc1 could only begin overlong forms of ASCII, so two-byte leads start at 0xc2. The
  // bytes c3 a9 give 0x03, then 0x03 << 6 | 0x29 = 0xe9.
  if (lead >= 0xc2 && lead <= 0xdf) {
    more = 1, code = lead & 0x1f, least = 0x80;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    more = 2, code = lead & 0x0f, least = 0x800;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    more = 3, code = lead & 0x07, least = 0x10000;
  } else {
    return -1;
  }
  // at + more is the index of the sequence's last byte, so the loop below stays inside the text.
  if (at + std::size_t(more) >= text.size()) return -1;
  for (int k = 1; k <= more; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[at + std::size_t(k)]);
    if ((c & 0xc0) != 0x80) return -1;
    code = code << 6 | (c & 0x3f);
  }
  // `least` is the smallest value that needs this many bytes: e0 80 80 decodes to 0, below 0x800,
  // and is refused as overlong.
  if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return -1;
  bytes = std::size_t(more) + 1;
  return code;
}

// Wider than what json_string escapes, as it includes 0x80 to 0x9f. The -1 of an invalid byte
// would count as a control too, so callers test for it first.
bool is_control(long code) { return code < 0x20 || (code >= 0x7f && code <= 0x9f); }

}  // namespace

std::string session_record_path(const std::string &log_path) {
  // The pictures' folder is named after the log the same way.
  const std::string folder = session_pictures_folder(log_path);
  return std::string(kRecordFolder) + "/" + folder.substr(folder.find('/') + 1) + ".jsonl";
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    std::size_t bytes = 1;
    const long code = next_code_point(text, at, bytes);
    if (code < 0) {
      // next_code_point reports one byte for invalid input, so reading resumes at the very next
      // byte and a run of three bad bytes gives three replacements.
      out += "\\ufffd";
    } else if (code == '"' || code == '\\') {
      out += '\\';
      out += char(code);
    } else if (code < 0x20 || code == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04lx", code);
      out += escaped;
    } else {
      out.append(text.substr(at, bytes));
    }
    at += bytes;
  }
  return out + "\"";
}

std::string observer_name_problem(std::string_view name) {
  if (name.empty()) return "is empty";
  if (name.size() > kMaxObserverBytes)
    return "is longer than " + std::to_string(kMaxObserverBytes) + " bytes";
  for (std::size_t at = 0, bytes = 1; at < name.size(); at += bytes) {
    const long code = next_code_point(name, at, bytes);
    if (code < 0) return "is not UTF-8 text";
    if (is_control(code)) return "holds a control character";
  }
  return "";
}

// Writes what precedes a value: the opening brace for the first field, a comma for later ones,
// then the name and colon. The value methods append straight after it. line() adds just the
// closing brace, so an object needs at least one field.
JsonLine &JsonLine::field(const char *name) {
  fields_ += fields_.empty() ? "{" : ",";
  fields_ += json_string(name);
  fields_ += ':';
  return *this;
}

JsonLine &JsonLine::text(const char *name, std::string_view value) {
  field(name).fields_ += json_string(value);
  return *this;
}

JsonLine &JsonLine::integer(const char *name, long long value) {
  field(name).fields_ += std::to_string(value);
  return *this;
}

JsonLine &JsonLine::number(const char *name, double value) {
  if (!std::isfinite(value)) return null(name);
  char digits[32];
  // Without a precision argument, to_chars gives the shortest text that reads back exactly,
  // whatever the locale. The longest double takes 24 characters, so 32 are enough and the error
  // code needs no check.
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  field(name).fields_.append(digits, written.ptr);
  return *this;
}

JsonLine &JsonLine::boolean(const char *name, bool value) {
  field(name).fields_ += value ? "true" : "false";
  return *this;
}

JsonLine &JsonLine::null(const char *name) {
  field(name).fields_ += "null";
  return *this;
}

JsonLine &JsonLine::integers(const char *name, const std::vector<int> &values) {
  field(name).fields_ += '[';
  for (std::size_t k = 0; k < values.size(); ++k) fields_ += (k ? "," : "") + std::to_string(values[k]);
  fields_ += ']';
  return *this;
}

// The action decides first; the key matters for telling the two redraws apart and when there was
// no action. Enter that caused nothing is therefore "refuse", and the digit 0 is "none".
const char *key_effect(Key key, int digit, Action action) {
  switch (action) {
    case Action::quit: return "quit";
    case Action::end_screen: return "begin";
    case Action::accept: return "accept";
    case Action::redraw: return key == Key::letter_o ? "reset" : "step";
    case Action::none: break;
  }
  switch (key) {
    case Key::enter: return "refuse";
    case Key::space: return "unlock";
    case Key::digit: return digit >= 1 && digit <= 9 ? "factor" : "none";
    default: return "none";
  }
}

namespace {

const char *kind_name(ScreenKind kind) {
  switch (kind) {
    case ScreenKind::introduction: return "introduction";
    case ScreenKind::image: return "picture";
    case ScreenKind::closing: return "closing";
  }
  return "";
}

// Writes null for an absent value, so the field is present either way. A 32-bit seed widens to
// long long, which keeps seeds of 2^31 and above positive.
template <class T>
JsonLine &maybe(JsonLine &line, const char *name, const std::optional<T> &value) {
  return value ? line.integer(name, *value) : line.null(name);
}

}  // namespace

std::string session_line(const SessionFacts &f) {
  JsonLine line;
  line.text("event", "session").integer("format", kRecordFormat).text("version", f.version);
  line.text("log", f.log).text("time", f.time);
  if (f.observer)
    line.text("observer", *f.observer);
  else
    line.null("observer");
  line.text("playlist", f.playlist).integer("curve", f.curve).integer("images", std::int64_t(f.order.size()));
  line.integers("order", f.order);
  maybe(line, "shuffle_seed", f.shuffle_seed);
  line.text("start", f.start_seed ? "random" : "fixed");
  maybe(line, "start_seed", f.start_seed);
  line.number("start_low", f.start_low).number("start_high", f.start_high);
  line.integer("repeat_delay_ms", f.repeat.delay_ms).integer("repeat_interval_ms", f.repeat.interval_ms);
  line.integer("refused_flash_ms", f.refused_flash_ms);
  return line.line();
}

std::string screen_line(const ScreenFacts &f) {
  JsonLine line;
  line.text("event", "screen").integer("t_ms", f.t_ms).integer("screen", f.screen).text("kind", kind_name(f.kind));
  line.text("name", f.name).integer("width", f.width).integer("height", f.height);
  // The other screens leave these fields out altogether, so a reader asking for one there gets
  // RecordEvent::number's fallback.
  if (f.kind == ScreenKind::image) {
    line.integer("entry", f.entry).integer("nb_levels", f.nb_levels).integer("level", f.level);
    line.integer("orientation", f.orientation).integer("noise_seed", f.noise_seed);
    line.number("acoef", f.acoef).number("bcoef", f.bcoef);
  }
  return line.line();
}

std::string key_line(const KeyFacts &f) {
  JsonLine line;
  line.text("event", "key").integer("t_ms", f.t_ms).integer("screen", f.screen).text("key", f.key);
  line.boolean("repeat", f.repeat).text("effect", f.effect);
  // Without a state the four fields are missing rather than zero; likewise "kept" is written only
  // together with a picture's path.
  if (f.state) {
    line.number("factor", f.state->step).boolean("unlocked", f.state->inc);
    line.number("acoef", f.state->acoef).number("bcoef", f.state->bcoef);
  }
  if (!f.picture.empty()) line.text("picture", f.picture).boolean("kept", f.kept);
  return line.line();
}

std::string end_line(std::uint32_t t_ms, const char *how) {
  return JsonLine().text("event", "end").integer("t_ms", t_ms).text("how", how).line();
}

SessionRecord::~SessionRecord() {
  if (fd_ >= 0) ::close(fd_);
}

bool SessionRecord::create(const std::string &log_path) {
  path_ = session_record_path(log_path);
  if (!ensure_folder(kRecordFolder)) return false;
  // O_EXCL refuses a record that already exists instead of adding to it, and O_APPEND puts every
  // write at the file's end.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
  return fd_ >= 0;
}

bool SessionRecord::append(const std::string &line) {
  if (failed_ || fd_ < 0) return false;
  ssize_t written;
  do
    written = ::write(fd_, line.data(), line.size());
  while (written < 0 && errno == EINTR);
  // A short write is not continued: it counts as a failure, and failed_ then stops later lines
  // from following the fragment.
  if (written == ssize_t(line.size())) return true;
  if (written >= 0) errno = ENOSPC;  // a short write to a regular file: the disk is full
  failed_ = true;
  return false;
}

// ---- reading ----

const RecordValue *RecordEvent::find(const std::string &name) const {
  const auto at = fields.find(name);
  return at == fields.end() ? nullptr : &at->second;
}

std::string RecordEvent::text(const std::string &name) const {
  const RecordValue *v = find(name);
  // A field of another kind is treated like a missing one; callers that must tell the two apart
  // use find.
  return v && v->kind == RecordValue::Kind::text ? v->string : "";
}

double RecordEvent::number(const std::string &name, double otherwise) const {
  const RecordValue *v = find(name);
  return v && v->kind == RecordValue::Kind::number ? v->value : otherwise;
}

namespace {

// A reader of one record line: an object whose values are strings, numbers,
// true, false, null or arrays of numbers. Every step checks what is left, so
// no input reads past the line.
class LineParser {
 public:
  // Keeps a view, not a copy, so the text has to outlive the parser.
  explicit LineParser(std::string_view text) : s_(text) {}

  // Accepts exactly one object with nothing but blanks after it. A comma must be followed by
  // another name, so {"a":1,} is refused.
  bool object(std::map<std::string, RecordValue> &fields) {
    if (!take('{')) return false;
    if (take('}')) return end();
    do {
      std::string name;
      RecordValue value;
      if (!string(name) || !take(':') || !any(value)) return false;
      // When a name occurs twice, the later value replaces the earlier one.
      fields[name] = std::move(value);
    } while (take(','));
    return take('}') && end();
  }

 private:
  void blanks() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\r')) ++at_;
  }
  // Skips blanks even when the character does not match, but consumes the character only on a
  // match, so a caller can try one after another.
  bool take(char c) {
    blanks();
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool end() {
    blanks();
    return at_ == s_.size();
  }
  bool word(std::string_view w) {
    blanks();
    // at_ is at most the size here, so substr cannot throw; near the end it returns a shorter
    // piece, which fails the comparison.
    if (s_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  // The first character chooses the kind of value. A nested object's brace matches no case,
  // reaches number() and fails there.
  bool any(RecordValue &v) {
    blanks();
    if (at_ >= s_.size()) return false;
    const char c = s_[at_];
    if (c == '"') {
      v.kind = RecordValue::Kind::text;
      return string(v.string);
    }
    if (c == '[') {
      v.kind = RecordValue::Kind::numbers;
      ++at_;
      if (take(']')) return true;
      do {
        double x;
        if (!number(x)) return false;
        v.list.push_back(x);
      } while (take(','));
      return take(']');
    }
    if (word("true") || word("false")) {
      v.kind = RecordValue::Kind::boolean;
      // `c` was read before word() moved on, so it still holds the first letter of the word that
      // matched.
      v.flag = c == 't';
      return true;
    }
    // Sets no kind: object() passes a fresh RecordValue, whose kind is already null.
    if (word("null")) return true;
    v.kind = RecordValue::Kind::number;
    return number(v.value);
  }

  // JSON's number grammar, read by from_chars.
  bool number(double &x) {
    blanks();
    // `end` runs ahead to check the grammar while at_ stays put, so a refused number consumes
    // nothing but blanks.
    std::size_t end = at_;
    if (end < s_.size() && s_[end] == '-') ++end;
    auto digits = [&] {
      const std::size_t from = end;
      while (end < s_.size() && s_[end] >= '0' && s_[end] <= '9') ++end;
      return end > from;
    };
    const std::size_t first = end;
    // `first` lies after the sign, so 0 and -0.5 pass while 07 and -07 are refused for their
    // leading zero.
    if (!digits() || (s_[first] == '0' && end - first > 1)) return false;
    if (end < s_.size() && s_[end] == '.' && (++end, !digits())) return false;
    if (end < s_.size() && (s_[end] == 'e' || s_[end] == 'E')) {
      ++end;
      if (end < s_.size() && (s_[end] == '+' || s_[end] == '-')) ++end;
      if (!digits()) return false;
    }
    // from_chars alone would also take words such as "inf", which the scan above has ruled out. A
    // value outside double's range, such as 1e999, comes back as an error and is refused.
    const auto read = std::from_chars(s_.data() + at_, s_.data() + end, x);
    if (read.ec != std::errc() || read.ptr != s_.data() + end) return false;
    at_ = end;
    return true;
  }

  // Expects a code point up to 0x10ffff that is no surrogate, as string() ensures. Shifts bind
  // tighter than |, so 0xe9 gives 0xc0 | 3 = c3, then 0x80 | 0x29 = a9.
  static void put_utf8(std::string &out, unsigned long code) {
    if (code < 0x80) {
      out += char(code);
    } else if (code < 0x800) {
      out += char(0xc0 | code >> 6), out += char(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
      out += char(0xe0 | code >> 12), out += char(0x80 | (code >> 6 & 0x3f)), out += char(0x80 | (code & 0x3f));
    } else {
      out += char(0xf0 | code >> 18), out += char(0x80 | (code >> 12 & 0x3f));
      out += char(0x80 | (code >> 6 & 0x3f)), out += char(0x80 | (code & 0x3f));
    }
  }

  bool hex4(unsigned long &code) {
    if (s_.size() - at_ < 4) return false;
    const auto read = std::from_chars(s_.data() + at_, s_.data() + at_ + 4, code, 16);
    // from_chars stops at the first character that is no hex digit, so the end pointer shows
    // whether all four were read.
    if (read.ptr != s_.data() + at_ + 4) return false;
    at_ += 4;
    return true;
  }

  bool string(std::string &out) {
    if (!take('"')) return false;
    while (at_ < s_.size()) {
      const char c = s_[at_++];
      if (c == '"') return true;
      // JSON allows control characters in a string only as escapes, so a raw one makes the line
      // invalid.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= s_.size()) return false;
      const char e = s_[at_++];
      const char *simple = std::strchr("\"\\/bfnrt", e);
      // strchr also finds the terminating zero of its list, so a zero byte after the backslash has
      // to be excluded by hand.
      if (e != 0 && simple) {
        // Both lists run in the same order, so the position carries over: 'n' is at index 5 in the
        // first, and index 5 here is the line feed.
        out += "\"\\/\b\f\n\r\t"[simple - "\"\\/bfnrt"];
        continue;
      }
      unsigned long code = 0;
      if (e != 'u' || !hex4(code)) return false;
      if (code >= 0xd800 && code <= 0xdbff) {
        unsigned long low = 0;
        if (s_.substr(at_, 2) != "\\u" || (at_ += 2, !hex4(low)) || low < 0xdc00 || low > 0xdfff) return false;
        code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
      } else if (code >= 0xdc00 && code <= 0xdfff) {
        return false;
      }
      put_utf8(out, code);
    }
    return false;
  }

  std::string_view s_;
  std::size_t at_ = 0;
};

}  // namespace

RecordReading read_session_record(std::FILE *in) {
  RecordReading reading;
  std::string text;
  bool too_long = false;
  for (int line = 1;; ++line) {
    text.clear();
    too_long = false;
    int c;
    // An overlong line is still read to its line feed, with the excess dropped, so the next line
    // starts in the right place and line numbers stay correct. `c` is an int to keep EOF apart
    // from the byte 0xff.
    while ((c = std::getc(in)) != EOF && c != '\n') {
      if (text.size() < kMaxLineBytes)
        text += char(c);
      else
        too_long = true;
    }
    const bool whole = c == '\n';
    // After a final line feed this pass finds nothing and ends the loop; an empty line in the
    // middle has its line feed and is reported as a problem.
    if (!whole && text.empty()) break;
    RecordEvent event;
    event.line = line;
    // Parsing comes before the test for a cut line, so a last line that lacks nothing but its line
    // feed is kept as an event.
    if (!too_long && LineParser(text).object(event.fields)) {
      reading.events.push_back(std::move(event));
    } else if (!whole) {
      reading.cut = true;
    } else {
      reading.problems.push_back(std::to_string(line) + ": " +
                                 (too_long ? "the line is longer than any record line" : "not a record line"));
    }
    if (!whole) break;
  }
  return reading;
}

}  // namespace hushmark
