// bersim's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frames.hpp"
#include "link.hpp"
#include "simulation.hpp"
#include "turbo_simulation.hpp"

namespace bersim {

struct Options {
  Code_polynomials code;
  Link link;
  double ebn0_from = 1.0, ebn0_to = 6.0, ebn0_step = 1.0;
  Stop_rule rule;
  int frame = 10000;
  std::uint32_t seed = 1;
  unsigned threads = 0;  // 0: one per core
  std::string csv, plot, checkpoint;
  std::string frames;  // the file of --frames, or empty
  std::uint64_t frames_per_point = 1;
  Bit_order bit_order = Bit_order::library;
  bool progress = false;
  bool help = false, version = false;
  // --turbo and its options: a turbo code in place of --code, frames of
  // --k bits.
  Turbo_options turbo;
};

// Reads argv into o: an empty string, or the one line that says what is
// wrong. Every value is checked here, before any work.
std::string parse_options(int argc, char **argv, Options &o);

// The Eb/N0 of every point: from + i * step up to `to` (and a rounding
// error beyond it).
std::vector<double> points_of(const Options &o);

// The options that define the counts, as one line: a checkpoint belongs to
// the run whose line it holds.
std::string result_arguments(const Options &o);
// The line a bersim before the choice of link (decoder, modulation, ...)
// wrote for the same counts: for the link it had (and gives the same counts
// for, frame by frame), the line without the link's options; otherwise
// empty. Its checkpoints are resumed.
std::string former_result_arguments(const Options &o);

extern const char *const kUsage;

}  // namespace bersim
