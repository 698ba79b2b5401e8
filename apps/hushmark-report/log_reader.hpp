// Reading the logs hushmark writes, one per observer session:
//   curve: %d (1: linear, 2: ^2, 3: sqrt)
//   time: YYYYMMDD_hh_mm_ss
// then for every accepted picture
//   im: NAME, wavSB: [LEVEL,ORIENTATION]
//   acoef : %12.12lf
//   bcoef : %12.12lf
//   (an empty line)
//
// A log is taken as it is found: a session that was killed, or a copy that
// was cut, ends anywhere. Every entry whose three lines are whole counts; an
// entry that is cut short, or that cannot be read, is skipped with one
// problem naming its line, and reading goes on at the next "im:" line. A file
// whose first two lines are not a log's header is no log: one problem, and
// nothing of it is taken.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace hushmark_report {

struct Entry {
  std::size_t session = 0;  // index of the log in LogSet::sessions
  std::size_t line = 0;     // line of its "im:" line, from 1
  std::string picture;      // the name as the playlist gave it
  int level = 0, orientation = 0;
  double acoef = 0, bcoef = 0;
  std::string acoef_text, bcoef_text;  // the numbers as the log prints them
};

struct Session {
  std::string path;  // as the command line or the folder listing named it
  int curve = 0;
  std::string time;  // "YYYY-MM-DD hh:mm:ss", from the log's time line
  std::string folder;  // where its pictures are, set by the caller ("" for the working directory)
};

// One line for the reader: `line` 0 when it concerns the whole file.
struct Problem {
  std::string file;
  std::size_t line = 0;
  std::string what;
};

struct LogSet {
  std::vector<Session> sessions;
  std::vector<Entry> entries;
  std::vector<Problem> problems;
};

// Longer lines cannot come from hushmark (names have at most 255 characters,
// and a coefficient line holds at most some 330), so they are not kept.
constexpr std::size_t kMaxLogLine = 4096;
// More problems than this in one file are counted, not listed.
constexpr std::size_t kMaxProblemsPerFile = 20;

// Reads one log from `in` under the name `path`. Adds a session and its
// entries to `set` when the header is a log's; adds the problems in any case.
// Returns false when the file is no log.
bool read_log(std::FILE *in, const std::string &path, LogSet &set);

// Puts the sessions in the order they ran, and the entries in their sessions'
// order (each session's in the order of its log): by the time in the log,
// then, for logs of one folder started in the same second, by the number
// hushmark gives the later ones' names ("output_..._ss_02.log", or
// "output_..._ss-2.log" as earlier versions named them). A name of another
// form counts as the first of its second; what is left equal stays in reading
// order. Entry::session follows its session.
void order_by_run(LogSet &set);

// "problem: FILE:LINE: WHAT" ("FILE: WHAT" for line 0).
std::string describe(const Problem &p);

}  // namespace hushmark_report
