/*
 * Names and creates the files of a run. create_log turns the start time into a name, claims the
 * first free one and writes the header; log_accepted then appends to the stream it returned.
 * create_log does not make _output, so that folder has to exist before it is called.
 */
#include "hushmark/session_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace hushmark {

const char *const kOutputFolders[3] = {"_output", "_marked", "_sb"};

bool ensure_folder(const char *folder) {
  if (::mkdir(folder, 0777) == 0) return true;
  // EEXIST is also what mkdir gives for a plain file of that name, so the stat below tells a
  // usable folder from one.
  if (errno != EEXIST) return false;
  struct stat st;
  if (::stat(folder, &st) == 0 && S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

std::string base_name(const std::string &name) {
  const std::size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string time_stamp(const std::tm &t) {
  char text[64];
  std::snprintf(text, sizeof text, "%4.4d%2.2d%2.2d_%2.2d_%2.2d_%2.2d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

std::string transform_dump_path(const std::string &image) { return "dwt_" + image + ".tim"; }

std::FILE *create_log(const std::tm &t, int curve, std::string &path) {
  const std::string stem = "_output/output_" + time_stamp(t);
  int fd = -1;
  // O_EXCL makes the test for a free name and its creation one step, so two runs cannot claim the
  // same log. The first try has no suffix, the second gets "_02"; an error other than EEXIST, such
  // as a missing folder, ends the search at once.
  for (int n = 1; fd < 0 && n <= kMaxLogsPerSecond; ++n) {
    char suffix[8] = "";
    if (n > 1) std::snprintf(suffix, sizeof suffix, "_%02d", n);
    path = stem + suffix + ".log";
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return nullptr;
  }
  if (fd < 0) return nullptr;
  std::FILE *log = ::fdopen(fd, "w");
  if (!log) {
    ::close(fd);
    return nullptr;
  }
  std::fprintf(log, "curve: %d (1: linear, 2: ^2, 3: sqrt)\n", curve);
  std::fprintf(log, "time: %s\n", time_stamp(t).c_str());
  if (std::fflush(log) != 0) {
    std::fclose(log);
    return nullptr;
  }
  return log;
}

bool log_accepted(std::FILE *log, const std::string &name, int level, int orientation, double acoef,
                  double bcoef) {
  std::fprintf(log, "im: %s, wavSB: [%d,%d]\n", name.c_str(), level, orientation);
  std::fprintf(log, "acoef : %12.12lf\nbcoef : %12.12lf\n\n", acoef, bcoef);
  return std::fflush(log) == 0 && !std::ferror(log);
}

}  // namespace hushmark
