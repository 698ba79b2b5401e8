// bersim's checkpoint: the counts of every point, saved after every batch
// so that a run killed at any moment resumes where the file says.
//
// The file is text, format 2:
//   bersim checkpoint 2
//   arguments <the arguments that define the results>
//   point <index> <bits> <bit errors> <frames> <frame errors> <bit error squares> <0 or 1: finished>
//   ...
//   end
//   fnv1a64 <16 hex digits: FNV-1a 64 of every byte before this line>
// It is replaced whole: written to a temporary file in the same folder,
// flushed to the disk, then renamed over the old one, so a reader finds the
// old counts or the new ones, never a mixture. The counts of a point are
// those of its first `frames` frames in frame order, which is all a run
// needs to continue it.
//
// A file is only taken when its checksum matches and its counts are ones a
// run can have written (see load_checkpoint); anything else is refused as
// damaged, so a changed digit never passes for results. Format 1 (no
// checksum, no squares) is refused: without the squares the intervals of
// its points cannot be computed.
#pragma once

#include <string>
#include <vector>

#include "simulation.hpp"

namespace bersim {

struct Point_state {
  Counts counts;
  bool done = false;
};

// Empty string, or why the checkpoint at path may not be replaced: an
// existing file that is not a regular file or is read-only (even for root,
// who could write it: its mode says it is not to be changed), or a folder
// where no temporary file can be made beside it.
std::string check_replaceable(const std::string &path);

// Empty string, or why `path` cannot be written (tried by creating and
// removing a temporary file beside it).
std::string check_writable(const std::string &path);

// Replaces the checkpoint at path; empty string, or what failed.
std::string save_checkpoint(const std::string &path, const std::string &arguments,
                            const std::vector<Point_state> &points);

enum class Loaded { none, resumed, refused };
// Reads the checkpoint at path into points (sized to the run's points),
// frames of frame_bits data bits stopped by rule. none: there is no file;
// refused: `why` says what is wrong (not a regular file, too large for so
// many points, not a checkpoint, an older format, damaged: cut short, a
// checksum that does not match, counts no run can reach, or a checkpoint
// of other arguments). Never waits: a FIFO or a device is refused at once.
// A checkpoint whose arguments line is `former` (when not empty: the line
// an earlier bersim wrote for the same counts) is taken too.
Loaded load_checkpoint(const std::string &path, const std::string &arguments, std::uint64_t frame_bits,
                       const Stop_rule &rule, std::vector<Point_state> &points, std::string &why,
                       const std::string &former = "");

// The largest checkpoint of `points` points and that arguments line: a file
// beyond it is not one (and is not read further).
std::size_t checkpoint_size_limit(const std::string &arguments, std::size_t points);

// Keeps other bersim runs off one checkpoint for as long as it lives: an
// exclusive flock on "<checkpoint>.lock" beside it. The kernel releases the
// lock when the process ends, however it ends, so a run killed by SIGKILL
// leaves no stale lock; the lock file is removed when the lock is released
// normally.
class Checkpoint_lock {
 public:
  Checkpoint_lock() = default;
  ~Checkpoint_lock();
  Checkpoint_lock(const Checkpoint_lock &) = delete;
  Checkpoint_lock &operator=(const Checkpoint_lock &) = delete;
  // Empty string, or why the lock cannot be had ("is in use by another
  // bersim run (process P)", or the system's error on the lock file).
  std::string acquire(const std::string &checkpoint);

 private:
  std::string name_;
  int fd_ = -1;
};

}  // namespace bersim
