// Saving and reading bersim's checkpoint.
#include "checkpoint.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace bersim {

namespace {

// Saves the counts of a run's points as text and reads them back. Saving builds the whole text in
// memory, writes it under a temporary name and renames it into place. Loading parses into a
// scratch vector and copies it to the caller once the closing end line is seen, so a refused file
// leaves the caller's points unchanged. The arguments line ties the two together and must match
// character for character.
const char *kMagic = "bersim checkpoint 1";

// A temporary name in the folder of path (rename only replaces atomically
// within one file system).
std::string temporary_name(const std::string &path) { return path + ".tmp." + std::to_string(getpid()); }

// write may take just part of the buffer, so each turn goes on from the bytes already done. An
// interrupted call is retried; a return of 0 counts as failure, or the loop could spin for ever.
bool write_all(int fd, const std::string &s) {
  std::size_t done = 0;
  while (done < s.size()) {
    ssize_t w = write(fd, s.data() + done, s.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += std::size_t(w);
  }
  return true;
}

}  // namespace

// O_EXCL makes the trial fail rather than open and then remove a file that already has the
// temporary name. The file at path is not opened, so an earlier checkpoint keeps its contents.
std::string check_writable(const std::string &path) {
  const std::string tmp = temporary_name(path);
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return std::strerror(errno);
  close(fd);
  unlink(tmp.c_str());
  return "";
}

std::string save_checkpoint(const std::string &path, const std::string &arguments,
                            const std::vector<Point_state> &points) {
  std::ostringstream out;
  out << kMagic << "\narguments " << arguments << "\n";
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Counts &c = points[i].counts;
    out << "point " << i << ' ' << c.bits << ' ' << c.bit_errors << ' ' << c.frames << ' ' << c.frame_errors << ' '
        << (points[i].done ? 1 : 0) << "\n";
  }
  out << "end\n";
  const std::string tmp = temporary_name(path);
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return std::strerror(errno);
  // The data must reach the disk before the rename below; otherwise a crash could leave the new
  // name on an incomplete file.
  const bool ok = write_all(fd, out.str()) && fsync(fd) == 0;
  const int err = errno;
  if (close(fd) != 0 || !ok) {
    unlink(tmp.c_str());
    return std::strerror(ok ? errno : err);
  }
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    unlink(tmp.c_str());
    return std::strerror(e);
  }
  return "";
}

Loaded load_checkpoint(const std::string &path, const std::string &arguments, std::vector<Point_state> &points,
                       std::string &why) {
  std::ifstream in(path);
  if (!in) {
    // The stream does not say why it failed to open. Just a missing file means a fresh start; one
    // that exists but cannot be opened is refused, so the run does not replace it.
    if (access(path.c_str(), F_OK) != 0 && errno == ENOENT) return Loaded::none;
    why = "cannot be read";
    return Loaded::refused;
  }
  std::string line;
  if (!std::getline(in, line) || line != kMagic) {
    why = "is not a bersim checkpoint";
    return Loaded::refused;
  }
  if (!std::getline(in, line) || line.rfind("arguments ", 0) != 0) {
    why = "is not a complete bersim checkpoint";
    return Loaded::refused;
  }
  // 10 is the length of "arguments " with its space.
  if (line.substr(10) != arguments) {
    why = "belongs to other arguments (" + line.substr(10) + ")";
    return Loaded::refused;
  }
  std::vector<Point_state> read(points.size());
  std::vector<bool> seen(points.size());
  bool ended = false;
  while (std::getline(in, line)) {
    if (line == "end") {
      ended = true;
      break;
    }
    // Counts are plain decimal digits: a stream would read "-1" as 2^64 - 1.
    if (line.find_first_not_of("point 0123456789") != std::string::npos) {
      why = "has a damaged line: " + line.substr(0, 80);
      return Loaded::refused;
    }
    std::istringstream ls(line);
    std::string word;
    std::size_t i;
    int done;
    Point_state p;
    // The index is checked against the run's points before it is used on seen and read, and a
    // second line for the same point is refused.
    if (!(ls >> word >> i >> p.counts.bits >> p.counts.bit_errors >> p.counts.frames >> p.counts.frame_errors >>
          done) ||
        word != "point" || i >= read.size() || seen[i] || (done != 0 && done != 1)) {
      why = "has a damaged line: " + line.substr(0, 80);
      return Loaded::refused;
    }
    p.done = done;
    read[i] = p;
    seen[i] = true;
  }
  if (!ended) {
    why = "is not a complete bersim checkpoint";
    return Loaded::refused;
  }
  points = read;
  return Loaded::resumed;
}

}  // namespace bersim
