// The record of one session: who observed, what each picture was, and every
// key the observer pressed, with its time and the coefficients after it. The
// log (session_files.hpp) keeps its fixed format and stays the authority on
// what was accepted; the record says how the session got there and what the
// report needs to measure it again (the number of levels, the size, the
// noise seed).
//
// It is a JSON Lines file, one JSON object per line, named after the log in a
// folder of its own:
//   _sessions/<log name without ".log">.jsonl
// (not in _output/, where every file is read as a log). Every line has an
// "event"; the first is "session", then a "screen" for every screen as it is
// shown, a "key" for every key pressed or repeated on it, and "end" when the
// program ends on its own. docs/hushmark.md lists every field.
//
// Every line is written whole with one write(2) to a file opened for
// appending, as soon as its event happens: a killed program loses nothing
// written, and a power cut at most the line being written. A reader takes a
// last line without its line feed for a cut one and leaves it out
// (read_session_record). Once a write fails, nothing more is appended, so the
// record never holds a broken line followed by whole ones.
//
// Text from outside (the observer's name, the playlist's picture names) is
// written as JSON strings: quotes, backslashes and control characters are
// escaped, and a byte that is not part of valid UTF-8 becomes U+FFFD (the
// log keeps a picture's name as given), so no name can end a string, a line
// or the object early.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hushmark/keys.hpp"

namespace hushmark {

extern const char *const kRecordFolder;  // "_sessions"
constexpr int kRecordFormat = 1;         // the "format" of the session line
constexpr std::size_t kMaxObserverBytes = 200;

// "_sessions/output_20260105_08_00_00.jsonl" for the log
// "_output/output_20260105_08_00_00.log".
std::string session_record_path(const std::string &log_path);

// `text` as a JSON string, quotes included.
std::string json_string(std::string_view text);

// Empty when `name` can be an observer's name: 1 to kMaxObserverBytes bytes
// of UTF-8 without control characters. Otherwise what is wrong with it.
std::string observer_name_problem(std::string_view name);

// One JSON object on one line, built field by field in the order given.
class JsonLine {
 public:
  JsonLine &text(const char *name, std::string_view value);
  JsonLine &integer(const char *name, long long value);
  // The shortest decimal form that reads back as the same double; a value
  // that is not finite is written as null (JSON has no such number).
  JsonLine &number(const char *name, double value);
  JsonLine &boolean(const char *name, bool value);
  JsonLine &null(const char *name);
  JsonLine &integers(const char *name, const std::vector<int> &values);
  // The object and its line feed.
  std::string line() const { return fields_ + "}\n"; }

 private:
  JsonLine &field(const char *name);
  std::string fields_;
};

// What the session line holds besides the log's own header.
struct SessionFacts {
  std::string version;   // hushmark's version
  std::string log;       // the log's path, relative to the experiment folder
  std::string time;      // the log's time stamp, YYYYMMDD_hh_mm_ss
  std::optional<std::string> observer;
  std::string playlist;  // the playlist's path as given
  int curve = 0;
  std::vector<int> order;  // playlist entries (1 = first) in the order shown
  std::optional<std::uint32_t> shuffle_seed;
  std::optional<std::uint32_t> start_seed;  // set when the starts are random
  double start_low = 0, start_high = 0;     // their range
  RepeatTiming repeat;
  int refused_flash_ms = 0;
};

// A screen as it appears.
struct ScreenFacts {
  std::uint32_t t_ms = 0;  // milliseconds since the window opened
  int screen = 0;          // 0 the introduction, 1 to N the pictures, N + 1 the closing screen
  ScreenKind kind = ScreenKind::image;
  int entry = 0;  // the picture's place in the playlist (1 = first); 0 off pictures
  std::string name;
  int width = 0, height = 0;
  int nb_levels = 0, level = 0, orientation = 0;
  std::uint32_t noise_seed = 0;
  double acoef = 0, bcoef = 0;  // where the coefficients start
};

// One key pressed, or repeated while held, and the state it left.
struct KeyFacts {
  std::uint32_t t_ms = 0;
  int screen = 0;
  std::string key;  // SDL's name of the key: "up", "return", "space", "o", "5", "left shift", ...
  bool repeat = false;
  const char *effect = "";  // key_effect()
  const KeyState *state = nullptr;
  std::string picture;  // for an accepted picture: where it was kept
  bool kept = false;    // ... and whether it could be
};

// What a key did, in the record's words: "step" (an arrow moved a
// coefficient, or held it at the end of its range), "reset" (o), "factor" (a
// digit 1 to 9), "unlock" (Space), "accept", "refuse" (Enter that was not
// taken), "begin" (Enter on the introduction), "quit" (Escape) or "none".
const char *key_effect(Key key, int digit, Action action);

std::string session_line(const SessionFacts &facts);
std::string screen_line(const ScreenFacts &facts);
std::string key_line(const KeyFacts &facts);
// "finished" after the closing screen, "escape", or "failed" (said on stderr).
std::string end_line(std::uint32_t t_ms, const char *how);

// The open record of a running session.
class SessionRecord {
 public:
  SessionRecord() = default;
  ~SessionRecord();
  SessionRecord(const SessionRecord &) = delete;
  SessionRecord &operator=(const SessionRecord &) = delete;

  // Creates the record of the session whose log is `log_path` (a new file;
  // kRecordFolder is made when missing). False, errno set, when it cannot.
  bool create(const std::string &log_path);
  // Appends one line (one write). False when it, or an earlier one, failed.
  bool append(const std::string &line);
  const std::string &path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool failed_ = false;
};

// A value of a record line: the JSON the record writes (no nested objects).
struct RecordValue {
  enum class Kind { null, boolean, number, text, numbers };
  Kind kind = Kind::null;
  bool flag = false;
  double value = 0;
  std::string string;
  std::vector<double> list;
};

// One line of a record: its line number and its fields by name.
struct RecordEvent {
  int line = 0;
  std::map<std::string, RecordValue> fields;

  const RecordValue *find(const std::string &name) const;
  std::string event() const { return text("event"); }
  // The field's text, or "" when it is absent or not a string.
  std::string text(const std::string &name) const;
  // The field's number, or `otherwise` when it is absent or not a number.
  double number(const std::string &name, double otherwise = 0) const;
};

struct RecordReading {
  std::vector<RecordEvent> events;  // every whole line, in order
  bool cut = false;                 // the last line was cut short (left out)
  std::vector<std::string> problems;  // "LINE: what is wrong" for lines that cannot be read (left out)
};

// Reads a record. A line that is not one JSON object of the record's kinds
// of values is a problem, except a last line without its line feed, which is
// taken as cut short. Lines longer than any record line are skipped unread.
RecordReading read_session_record(std::FILE *in);

}  // namespace hushmark
