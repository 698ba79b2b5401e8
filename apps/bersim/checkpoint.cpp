// Saving, checking and reading bersim's checkpoint, and its lock.
#include "checkpoint.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace bersim {

namespace {

const char *const kMagic = "bersim checkpoint 2";
const char *const kMagicPrefix = "bersim checkpoint ";
const char *const kChecksumWord = "fnv1a64 ";

// FNV-1a, 64 bits: any one changed byte changes it (each step is a
// bijection of the state), and it needs no library.
std::uint64_t fnv1a64(const char *data, std::size_t size) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ull;
  return h;
}

std::string checksum_line(const std::string &content) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%016" PRIx64 "\n", kChecksumWord, fnv1a64(content.data(), content.size()));
  return buf;
}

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

std::vector<std::string> words_of(const std::string &line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Plain decimal digits only: a stream or strtoull would read "-1" as 2^64 - 1.
bool parse_decimal(const std::string &text, std::uint64_t &out) {
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  out = std::strtoull(text.c_str(), nullptr, 10);
  return errno == 0;
}

// The squares as save_checkpoint prints them (%.17g of a whole number).
bool parse_squares(const std::string &text, double &out) {
  if (text.empty() || text.find_first_not_of("0123456789.e+") != std::string::npos) return false;
  char *end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return *end == '\0' && std::isfinite(out) && out >= 0 && out == std::floor(out);
}

// Empty, or why the counts of a point cannot come from a run with frames
// of frame_bits bits and this rule.
std::string impossible_counts(const Point_state &p, std::uint64_t frame_bits, const Stop_rule &rule) {
  const Counts &c = p.counts;
  const long double errors = c.bit_errors, squares = c.bit_error_squares;
  if (c.frames > UINT64_MAX / frame_bits || c.bits != c.frames * frame_bits)
    return std::to_string(c.bits) + " bits are not " + std::to_string(c.frames) + " frames of " +
           std::to_string(frame_bits) + " bits";
  if (c.frame_errors > c.frames) return "more frame errors than frames";
  if (c.bit_errors > c.bits) return "more bit errors than bits";
  if (c.frame_errors > c.bit_errors) return "more frame errors than bit errors";
  if ((c.frame_errors > 0) != (c.bit_errors > 0)) return "bit errors without frame errors";
  // Each frame's errors e lie in [0, frame_bits], so e <= e^2 <= frame_bits
  // e; over the error frames, (sum e)^2 <= frame errors x sum e^2.
  const long double slack = 1 + 1e-12L;
  if (squares < errors || squares > errors * (long double)frame_bits * slack ||
      errors * errors > squares * (long double)c.frame_errors * slack)
    return "bit error squares that no frames give";
  if (p.done != finished(c, frame_bits, rule))
    return p.done ? "marked finished before its stopping rule" : "not marked finished at its stopping rule";
  return "";
}

}  // namespace

std::size_t checkpoint_size_limit(const std::string &arguments, std::size_t points) {
  // A point line: "point", an index and five counts of at most 20 digits
  // (the squares at most 23 characters), the flag and the spaces.
  constexpr std::size_t kPointLine = 6 + 21 * 5 + 24 + 3;
  return 64 + arguments.size() + points * kPointLine;
}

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

std::string check_replaceable(const std::string &path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0)
      return "it is read-only";
  } else if (errno != ENOENT) {
    return std::strerror(errno);
  }
  return check_writable(path);
}

std::string save_checkpoint(const std::string &path, const std::string &arguments,
                            const std::vector<Point_state> &points) {
  std::string out = std::string(kMagic) + "\narguments " + arguments + "\n";
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Counts &c = points[i].counts;
    char line[192];
    std::snprintf(line, sizeof line, "point %zu %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64 " %.17g %d\n", i,
                  c.bits, c.bit_errors, c.frames, c.frame_errors, c.bit_error_squares, points[i].done ? 1 : 0);
    out += line;
  }
  out += "end\n";
  out += checksum_line(out);
  const std::string tmp = temporary_name(path);
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return std::strerror(errno);
  const bool ok = write_all(fd, out) && fsync(fd) == 0;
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

Loaded load_checkpoint(const std::string &path, const std::string &arguments, std::uint64_t frame_bits,
                       const Stop_rule &rule, std::vector<Point_state> &points, std::string &why,
                       const std::string &former) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never
  // come; with it, open returns at once and fstat tells what was opened.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Loaded::none;
    why = std::string("cannot be read: ") + std::strerror(errno);
    return Loaded::refused;
  }
  const std::size_t limit = checkpoint_size_limit(arguments, points.size());
  struct stat st;
  std::string content;
  if (fstat(fd, &st) != 0) {
    why = std::string("cannot be read: ") + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    why = "is not a regular file";
  } else if (std::uint64_t(st.st_size) > limit) {
    why = "is not a bersim checkpoint: " + std::to_string(st.st_size) + " bytes, more than a checkpoint of " +
          std::to_string(points.size()) + " points can hold";
  } else {
    // Read at most one byte beyond the limit: a file that grows while it is
    // read is still refused without reading all of it.
    content.resize(limit + 1);
    std::size_t got = 0;
    while (got < content.size()) {
      const ssize_t r = read(fd, content.data() + got, content.size() - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) why = std::string("cannot be read: ") + std::strerror(errno);
      if (r <= 0) break;
      got += std::size_t(r);
    }
    content.resize(got);
    if (why.empty() && got > limit)
      why = "is not a bersim checkpoint: more than a checkpoint of " + std::to_string(points.size()) +
            " points can hold";
  }
  close(fd);
  if (!why.empty()) return Loaded::refused;

  const auto refuse = [&](const std::string &text) {
    why = text;
    return Loaded::refused;
  };
  const std::string magic_prefix = kMagicPrefix;
  if (content.size() < magic_prefix.size() && magic_prefix.compare(0, content.size(), content) == 0)
    return refuse("is damaged: cut short after " + std::to_string(content.size()) + " bytes");
  if (content.compare(0, magic_prefix.size(), magic_prefix) != 0) return refuse("is not a bersim checkpoint");
  const std::string first = content.substr(0, content.find('\n'));
  if (first == "bersim checkpoint 1")
    return refuse("was written by an older bersim (format 1: no checksum, no spread of the frames' errors); "
                  "finish it with that bersim, or remove it to start anew");
  if (first != kMagic && first.find_first_not_of("0123456789", magic_prefix.size()) == std::string::npos &&
      first.size() > magic_prefix.size())
    return refuse("has format " + first.substr(magic_prefix.size()) + ", which this bersim does not read");

  // The checksum line closes the file; what it covers is everything before.
  const std::size_t last = content.size() >= 2 ? content.rfind('\n', content.size() - 2) : std::string::npos;
  if (content.empty() || content.back() != '\n' || last == std::string::npos ||
      content.compare(last + 1, std::strlen(kChecksumWord), kChecksumWord) != 0)
    return refuse("is damaged: it does not end with its checksum line (cut short?)");
  const std::string body = content.substr(0, last + 1);
  if (content.substr(last + 1) != checksum_line(body))
    return refuse("is damaged: its checksum does not match its content");

  std::istringstream in(body);
  std::string line;
  std::getline(in, line);
  if (line != kMagic) return refuse("is damaged: its first line is \"" + line.substr(0, 80) + "\"");
  if (!std::getline(in, line) || line.rfind("arguments ", 0) != 0)
    return refuse("is damaged: no arguments line");
  if (const std::string own = line.substr(10); own != arguments && (former.empty() || own != former))
    return refuse("belongs to other arguments (" + own + ")");

  std::vector<Point_state> read(points.size());
  std::vector<bool> seen(points.size());
  std::size_t count = 0;
  bool ended = false;
  while (std::getline(in, line)) {
    if (ended) return refuse("is damaged: a line after its end line");
    if (line == "end") {
      ended = true;
      continue;
    }
    const std::vector<std::string> w = words_of(line);
    std::uint64_t index = 0, done = 2;
    Point_state p;
    if (w.size() != 8 || w[0] != "point" || !parse_decimal(w[1], index) || !parse_decimal(w[2], p.counts.bits) ||
        !parse_decimal(w[3], p.counts.bit_errors) || !parse_decimal(w[4], p.counts.frames) ||
        !parse_decimal(w[5], p.counts.frame_errors) || !parse_squares(w[6], p.counts.bit_error_squares) ||
        !parse_decimal(w[7], done) || done > 1 || index >= read.size() || seen[index])
      return refuse("is damaged: line \"" + line.substr(0, 80) + "\"");
    p.done = done == 1;
    if (const std::string e = impossible_counts(p, frame_bits, rule); !e.empty())
      return refuse("is damaged: point " + std::to_string(index) + ": " + e);
    read[index] = p;
    seen[index] = true;
    count += 1;
  }
  if (!ended || count != read.size())
    return refuse("is damaged: " + std::to_string(count) + " of its " + std::to_string(read.size()) +
                  " points are listed");
  // Points are run in order: one that is not finished has none after it.
  for (std::size_t i = 0; i + 1 < read.size(); ++i)
    if (!read[i].done && read[i + 1].counts.frames > 0)
      return refuse("is damaged: point " + std::to_string(i + 1) + " has counts before point " +
                    std::to_string(i) + " is finished");
  points = read;
  return Loaded::resumed;
}

std::string Checkpoint_lock::acquire(const std::string &checkpoint) {
  name_ = checkpoint + ".lock";
  for (;;) {
    fd_ = open(name_.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    // The lock file cannot be made where the checkpoint could not be either.
    if (fd_ < 0) return "cannot be written: " + name_ + ": " + std::strerror(errno);
    struct stat held, named;
    if (fstat(fd_, &held) != 0 || !S_ISREG(held.st_mode)) {
      close(fd_), fd_ = -1;
      return "cannot be locked: " + name_ + " is not a regular file";
    }
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const int e = errno;
      char pid[32] = "";
      const ssize_t n = pread(fd_, pid, sizeof pid - 1, 0);
      pid[n > 0 ? n : 0] = '\0';
      close(fd_), fd_ = -1;
      if (e != EWOULDBLOCK) return "cannot be locked: " + std::string(std::strerror(e));
      const std::string holder = std::string(pid).substr(0, std::string(pid).find('\n'));
      return "is in use by another bersim run" + (holder.empty() ? "" : " (process " + holder + ")");
    }
    // The run that held the lock removes the file when it lets go: a file
    // locked after that is no longer the one the name leads to, so try the
    // new one.
    if (stat(name_.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) break;
    close(fd_), fd_ = -1;
  }
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd_, 0) != 0 || pwrite(fd_, pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
    // The lock holds without the process number; only the message misses it.
  }
  return "";
}

Checkpoint_lock::~Checkpoint_lock() {
  if (fd_ < 0) return;
  unlink(name_.c_str());
  close(fd_);
}

}  // namespace bersim
