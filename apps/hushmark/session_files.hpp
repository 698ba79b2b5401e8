// The files one run of the experiment writes, relative to the working
// directory:
//   _output/output_YYYYMMDD_hh_mm_ss.log   the log, named after the start time
//   _marked/<log name>/marked_sb...   each accepted picture (marked_pictures.hpp)
//   dwt_<image>.tim, _sb/sb_<image>_<level>_4.tim     the analysis dumps
// where <image> is the last component of the playlist's name (a name with a
// folder part is loaded from that path, but its outputs stay in these
// folders).
//
// The log is the result of the experiment: it is created new, never over an
// earlier run's, and flushed after every entry, so a killed process loses
// nothing that was accepted. A run started in the same second as earlier ones
// gets "output_..._ss_02.log", then "_03", up to "_99": '_' sorts after the
// '.' of ".log" and two digits sort among themselves, so a listing by name
// shows the logs in the order the runs started.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

namespace hushmark {

extern const char *const kOutputFolders[3];  // "_output", "_marked", "_sb"

// Creates `folder` unless it exists; false (errno set) when it cannot.
bool ensure_folder(const char *folder);

// The last component of a playlist name: "images/lena.bmp" gives "lena.bmp".
std::string base_name(const std::string &name);

// "%4.4d%2.2d%2.2d_%2.2d_%2.2d_%2.2d" of the local time `t`.
std::string time_stamp(const std::tm &t);

// Runs of one second that can each have a log of their own.
constexpr int kMaxLogsPerSecond = 99;

std::string transform_dump_path(const std::string &image);

// Creates the log for a run started at `t` and writes its two header lines:
//   "curve: %d (1: linear, 2: ^2, 3: sqrt)\n"  "time: <stamp>\n"
// Returns the open log and its path, or nullptr (errno set: EEXIST when
// kMaxLogsPerSecond runs of that second have their logs) when no log can be
// created.
std::FILE *create_log(const std::tm &t, int curve, std::string &path);

// Appends one accepted image:
//   "im: %s, wavSB: [%d,%d]\n" "acoef : %12.12lf\nbcoef : %12.12lf\n\n"
// and flushes it to the file. Returns false when it could not be written.
bool log_accepted(std::FILE *log, const std::string &name, int level, int orientation, double acoef,
                  double bcoef);

}  // namespace hushmark
