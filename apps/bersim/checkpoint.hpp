// bersim's checkpoint: the counts of every point, saved after every batch
// so that a run killed at any moment resumes where the file says.
//
// The file is text:
//   bersim checkpoint 1
//   arguments <the arguments that define the results>
//   point <index> <bits> <bit errors> <frames> <frame errors> <0 or 1: finished>
//   ...
//   end
// It is replaced whole: written to a temporary file in the same folder,
// flushed to the disk, then renamed over the old one, so a reader finds the
// old counts or the new ones, never a mixture. The counts of a point are
// those of its first `frames` frames in frame order, which is all a run
// needs to continue it.
#pragma once

#include <string>
#include <vector>

#include "simulation.hpp"

namespace bersim {

struct Point_state {
  Counts counts;
  bool done = false;
};

// Empty string, or why `path` cannot be written (tried by creating and
// removing a temporary file beside it).
std::string check_writable(const std::string &path);

// Replaces the checkpoint at path; empty string, or what failed.
std::string save_checkpoint(const std::string &path, const std::string &arguments,
                            const std::vector<Point_state> &points);

enum class Loaded { none, resumed, refused };
// Reads the checkpoint at path into points (sized to the run's points).
// none: there is no file; refused: the file is not a complete checkpoint or
// belongs to other arguments, `why` says which.
Loaded load_checkpoint(const std::string &path, const std::string &arguments, std::vector<Point_state> &points,
                       std::string &why);

}  // namespace bersim
