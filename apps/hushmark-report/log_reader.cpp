#include "hushmark-report/log_reader.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string_view>
#include <tuple>

namespace hushmark_report {

namespace {

// Lines of a stream, read in large blocks. A line longer than kMaxLogLine is
// not kept: its first bytes are, and it is flagged.
class LineReader {
 public:
  explicit LineReader(std::FILE *in) : in_(in) {}

  struct Line {
    std::string text;
    bool ended = false;     // ends with a line feed (a cut log may not)
    bool too_long = false;  // longer than kMaxLogLine
    bool has_nul = false;   // a zero byte: binary data
  };

  // The next line; false at the end of the stream (or on a read error,
  // which `failed` then tells).
  bool next(Line &line) {
    line.text.clear();
    line.ended = line.too_long = line.has_nul = false;
    bool any = false;
    for (;;) {
      if (pos_ == len_ && !fill()) return any;
      any = true;
      const char *start = buffer_ + pos_;
      const void *lf = std::memchr(start, '\n', len_ - pos_);
      const std::size_t n = lf ? std::size_t(static_cast<const char *>(lf) - start) : len_ - pos_;
      if (std::memchr(start, '\0', n)) line.has_nul = true;
      const std::size_t room = kMaxLogLine - std::min(kMaxLogLine, line.text.size());
      line.text.append(start, std::min(n, room));
      if (n > room) line.too_long = true;
      pos_ += n;
      if (lf) {
        ++pos_;
        line.ended = true;
        return true;
      }
    }
  }

  bool failed() const { return failed_; }

 private:
  bool fill() {
    pos_ = 0;
    len_ = std::fread(buffer_, 1, sizeof buffer_, in_);
    if (len_ == 0 && std::ferror(in_)) failed_ = true;
    return len_ > 0;
  }

  std::FILE *in_;
  char buffer_[1 << 16];
  std::size_t pos_ = 0, len_ = 0;
  bool failed_ = false;
};

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A whole decimal number that fits an int (as "%d" prints it).
bool parse_int(std::string_view s, int &value) {
  std::size_t k = s.size() && s[0] == '-' ? 1 : 0;
  if (k == s.size() || s.size() - k > 10) return false;
  long long v = 0;
  for (; k < s.size(); ++k) {
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
    v = v * 10 + (s[k] - '0');
  }
  if (s[0] == '-') v = -v;
  if (v < INT_MIN || v > INT_MAX) return false;
  value = int(v);
  return true;
}

// A coefficient as "%12.12lf" prints it: digits, a point, digits; finite
// and not negative (the observer's keys only multiply and divide).
bool parse_coefficient(std::string_view s, double &value) {
  const std::size_t point = s.find('.');
  if (point == 0 || point == std::string_view::npos || point + 1 == s.size() || s.size() > 400) return false;
  for (std::size_t k = 0; k < s.size(); ++k)
    if (k != point && !std::isdigit(static_cast<unsigned char>(s[k]))) return false;
  value = std::strtod(std::string(s).c_str(), nullptr);
  return std::isfinite(value);
}

// "YYYYMMDD_hh_mm_ss" as "YYYY-MM-DD hh:mm:ss".
bool parse_stamp(std::string_view s, std::string &time) {
  if (s.size() != 17) return false;
  for (std::size_t k = 0; k < s.size(); ++k)
    if (k == 8 || k == 11 || k == 14 ? s[k] != '_' : !std::isdigit(static_cast<unsigned char>(s[k]))) return false;
  time = std::string(s.substr(0, 4)) + "-" + std::string(s.substr(4, 2)) + "-" + std::string(s.substr(6, 2)) + " " +
         std::string(s.substr(9, 2)) + ":" + std::string(s.substr(12, 2)) + ":" + std::string(s.substr(15, 2));
  return true;
}

// A line as a problem quotes it: at most 60 characters, anything that is not
// printable ASCII as \xNN.
std::string quoted(const LineReader::Line &line) {
  std::string q = "\"";
  const std::size_t shown = std::min<std::size_t>(line.text.size(), 60);
  for (std::size_t k = 0; k < shown; ++k) {
    const unsigned char c = static_cast<unsigned char>(line.text[k]);
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      q += char(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      q += hex;
    }
  }
  q += "\"";
  if (shown < line.text.size() || line.too_long) q += "...";
  return q;
}

// A picture's name in a problem: at most 60 characters of it.
std::string shown(const std::string &name) { return name.size() <= 60 ? name : name.substr(0, 60) + "..."; }

// Where a problem is about the line itself rather than its meaning.
const char *flaw_of(const LineReader::Line &line) {
  if (line.has_nul) return "binary data";
  if (line.too_long) return "a line longer than any log line";
  return nullptr;
}

class Reader {
 public:
  Reader(std::FILE *in, const std::string &path, LogSet &set) : lines_(in), path_(path), set_(set) {}

  bool run() {
    Session session;
    session.path = path_;
    if (!header(session)) return false;
    set_.sessions.push_back(session);
    const std::size_t index = set_.sessions.size() - 1;
    bool pending = advance();
    while (pending) {
      if (line_.text.empty() && line_.ended && !flaw_of(line_)) {
        in_junk_ = false;
        pending = advance();
      } else if (starts_with(line_.text, "im: ") && !flaw_of(line_)) {
        in_junk_ = false;
        pending = entry(index);
      } else if (!line_.ended && !flaw_of(line_)) {
        // The last line, unfinished: the start of an entry that was cut.
        pending = cut(number_, "its picture line");
      } else {
        if (!in_junk_) problem(number_, "expected an entry (\"im: NAME, wavSB: [LEVEL,ORIENTATION]\"), found " +
                                            what_is(line_) + "; skipped up to the next entry");
        in_junk_ = true;
        pending = advance();
      }
    }
    finish();
    return true;
  }

 private:
  bool advance() {
    if (!lines_.next(line_)) return false;
    ++number_;
    return true;
  }

  std::string what_is(const LineReader::Line &line) const {
    if (const char *flaw = flaw_of(line)) return flaw;
    return quoted(line);
  }

  void problem(std::size_t line, const std::string &what) {
    if (++count_ <= kMaxProblemsPerFile) set_.problems.push_back({path_, line, what});
  }

  void finish() {
    if (lines_.failed()) problem(number_, "the file could not be read past this line");
    if (count_ > kMaxProblemsPerFile)
      set_.problems.push_back({path_, 0, std::to_string(count_ - kMaxProblemsPerFile) + " more problems not shown"});
  }

  bool not_a_log(std::size_t line, const std::string &what) {
    set_.problems.push_back({path_, line, "not a hushmark log: " + what});
    return false;
  }

  bool header(Session &session) {
    if (!advance()) return not_a_log(0, "the file is empty");
    constexpr std::string_view kCurve = "curve: ", kMeaning = " (1: linear, 2: ^2, 3: sqrt)";
    const std::string &t = line_.text;
    const std::size_t close = t.find(kMeaning);
    if (flaw_of(line_) || !starts_with(t, kCurve) || close == std::string::npos ||
        close + kMeaning.size() != t.size() ||
        !parse_int(std::string_view(t).substr(kCurve.size(), close - kCurve.size()), session.curve))
      return not_a_log(1, "its first line is " + what_is(line_) + ", not \"curve: N (1: linear, 2: ^2, 3: sqrt)\"");
    // A log is created with both header lines at once; without the second
    // it was cut before any picture was accepted. The cut is in the first
    // line when that has no line feed, else in the second.
    const bool first_ended = line_.ended;
    if (!first_ended || !advance() || !line_.ended) {
      set_.problems.push_back({path_, first_ended ? 2u : 1u, "the log is cut short before its time line; no entries"});
      return false;
    }
    if (flaw_of(line_) || !starts_with(line_.text, "time: ") ||
        !parse_stamp(std::string_view(line_.text).substr(6), session.time))
      return not_a_log(2, "its second line is " + what_is(line_) + ", not \"time: YYYYMMDD_hh_mm_ss\"");
    return true;
  }

  // Reads the entry whose "im:" line is the current one. Returns whether a
  // line is pending after it (one the entry did not take).
  bool entry(std::size_t session) {
    Entry e;
    e.session = session;
    e.line = number_;
    const std::string im = line_.text;
    constexpr std::string_view kSubband = ", wavSB: [";
    const std::size_t at = im.rfind(kSubband);
    const std::size_t comma = at == std::string::npos ? at : im.find(',', at + kSubband.size());
    if (!line_.ended) return cut(e.line, "its picture line");
    if (at == std::string::npos || at <= 4 || comma == std::string::npos || im.back() != ']' ||
        !parse_int(std::string_view(im).substr(at + kSubband.size(), comma - at - kSubband.size()), e.level) ||
        !parse_int(std::string_view(im).substr(comma + 1, im.size() - comma - 2), e.orientation)) {
      problem(e.line, "the picture line " + quoted(line_) +
                          " is not \"im: NAME, wavSB: [LEVEL,ORIENTATION]\"; the entry is skipped");
      in_junk_ = true;  // its coefficient lines go with it
      return advance();
    }
    e.picture = im.substr(4, at - 4);
    const struct {
      const char *name;
      double &value;
      std::string &text;
    } coefficients[2] = {{"acoef", e.acoef, e.acoef_text}, {"bcoef", e.bcoef, e.bcoef_text}};
    for (const auto &c : coefficients) {
      if (!advance() || !line_.ended) return cut(e.line, std::string("its ") + c.name + " line");
      const std::string prefix = std::string(c.name) + " : ";
      if (flaw_of(line_) || !starts_with(line_.text, prefix) ||
          !parse_coefficient(std::string_view(line_.text).substr(prefix.size()), c.value)) {
        problem(number_, "the entry of " + shown(e.picture) + " (line " + std::to_string(e.line) + ") has " +
                             what_is(line_) + " where \"" + prefix +
                             "NUMBER\" (a finite number, not negative) should be; the entry is skipped");
        // An "im:" line here begins the next entry; anything else is part
        // of what was just reported.
        in_junk_ = !starts_with(line_.text, "im: ") || flaw_of(line_);
        return in_junk_ ? advance() : true;
      }
      c.text = line_.text.substr(prefix.size());
    }
    set_.entries.push_back(std::move(e));
    return advance();
  }

  bool cut(std::size_t line, const std::string &where) {
    problem(line, "the log is cut short inside this entry (" + where +
                      " is incomplete or missing), as when a session is killed; the entry is skipped");
    return false;
  }

  LineReader lines_;
  const std::string &path_;
  LogSet &set_;
  LineReader::Line line_;
  std::size_t number_ = 0, count_ = 0;
  bool in_junk_ = false;  // inside a run of lines that are no entry, already reported
};

// 2 for "output_YYYYMMDD_hh_mm_ss_02.log" (or "..._ss-2.log"), 1 for
// "output_YYYYMMDD_hh_mm_ss.log" and for names of any other form.
int run_of_second(const std::string &path) {
  const std::string name = std::filesystem::path(path).filename().string();
  constexpr std::string_view kPrefix = "output_", kSuffix = ".log";
  constexpr std::size_t kStamp = 17;
  std::string ignored;
  if (name.size() < kPrefix.size() + kStamp + kSuffix.size() || !starts_with(name, kPrefix) ||
      !parse_stamp(std::string_view(name).substr(kPrefix.size(), kStamp), ignored) ||
      name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
    return 1;
  const std::string_view number =
      std::string_view(name).substr(kPrefix.size() + kStamp, name.size() - kPrefix.size() - kStamp - kSuffix.size());
  int run = 0;
  const bool numbered = number.size() >= 2 && (number[0] == '_' || number[0] == '-') &&
                        std::isdigit(static_cast<unsigned char>(number[1])) && parse_int(number.substr(1), run);
  return numbered ? run : 1;
}

}  // namespace

void order_by_run(LogSet &set) {
  struct Key {
    std::string time, folder;
    int run;
  };
  std::vector<Key> keys;
  for (const Session &s : set.sessions)
    keys.push_back({s.time, std::filesystem::path(s.path).parent_path().string(), run_of_second(s.path)});
  std::vector<std::size_t> order(set.sessions.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::tie(keys[a].time, keys[a].folder, keys[a].run) < std::tie(keys[b].time, keys[b].folder, keys[b].run);
  });
  std::vector<std::size_t> rank(order.size());
  std::vector<Session> sessions;
  for (std::size_t k = 0; k < order.size(); ++k) {
    rank[order[k]] = k;
    sessions.push_back(std::move(set.sessions[order[k]]));
  }
  set.sessions = std::move(sessions);
  for (Entry &e : set.entries) e.session = rank[e.session];
  std::stable_sort(set.entries.begin(), set.entries.end(),
                   [](const Entry &a, const Entry &b) { return a.session < b.session; });
}

bool read_log(std::FILE *in, const std::string &path, LogSet &set) {
  auto reader = std::make_unique<Reader>(in, path, set);
  return reader->run();
}

std::string describe(const Problem &p) {
  return p.line ? p.file + ":" + std::to_string(p.line) + ": " + p.what : p.file + ": " + p.what;
}

}  // namespace hushmark_report
