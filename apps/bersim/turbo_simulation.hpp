// bersim's turbo-code simulation: the code and decoder options of --turbo,
// and the frames of a point, keyed as every bersim frame is (frame_key), so
// that a frame's count does not depend on the thread, rank or batch that
// computes it. The decoder takes frames several at a time (as many as its
// vectors have lanes); its results for a frame do not depend on the frames
// beside it (zu/turbo.h), so the batching changes no count.
//
// Eb/N0 counts the K information bits against every bit sent, tail
// included: rate K / (3K + 12) (6144 / 18444 for K = 6144).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "owned.hpp"
#include "zu/turbo.h"

namespace bersim {

struct Turbo_options {
  bool on = false;      // --turbo lte
  int K = 6144;         // --k
  int iterations = 6;   // --iterations
  zu_turbo_algorithm_t algorithm = ZU_TURBO_MAX_LOG;  // --algorithm max-log|log-map
  double scaling = -1;  // --scaling; below 0: 0.75 for max-log, 1 for log-MAP
  // --arithmetic float|int16|double; unset (-1): 16 bits for max-log, whose
  // quantisation costs less than 0.02 dB at BER 1e-4 and which decodes
  // twice as fast, floats for log-MAP.
  int arithmetic = -1;
  int crc = 0;          // --crc 24a|24b: ZU_TURBO_STOP_CRC24A or _CRC24B
  bool early_stop = false;  // --early-stop
  int puncture = 1;     // --rate 1/3 (1) or 1/2 (2)

  double scaling_used() const { return scaling >= 0 ? scaling : algorithm == ZU_TURBO_LOG_MAP ? 1.0 : 0.75; }
  zu_turbo_arithmetic_t arithmetic_used() const {
    if (arithmetic >= 0) return zu_turbo_arithmetic_t(arithmetic);
    return algorithm == ZU_TURBO_LOG_MAP ? ZU_TURBO_FLOAT : ZU_TURBO_INT16;
  }
};

// Reads one --turbo option (arg its name, value its text) into t: true
// when arg is one of them, with `error` empty or the line that says what is
// wrong.
bool parse_turbo_option(const std::string &arg, const std::string &value, Turbo_options &t, std::string &error);
// The names of the turbo options that take a value.
bool is_turbo_option(const std::string &arg);
// What is wrong with the options as a whole (K not an LTE size, a CRC
// longer than the block), or an empty string.
std::string check_turbo(const Turbo_options &t);
// The options in the notation they are read in.
std::string turbo_text(const Turbo_options &t);

// The code of the options: K information bits in n bits sent.
class Turbo_code {
 public:
  explicit Turbo_code(const Turbo_options &t);  // t must pass check_turbo
  const zu_turbo_code_t *get() const { return code_.get(); }
  const Turbo_options &options() const { return t_; }
  double rate() const { return double(zu_turbo_code_k(get())) / double(zu_turbo_code_n(get())); }

 private:
  Turbo_options t_;
  Owned_turbo_code code_;
};

// What one worker reuses for every batch: the decoder and the frames of a
// batch. The constructor throws std::bad_alloc when they cannot be made.
class Turbo_worker {
 public:
  explicit Turbo_worker(const Turbo_code &code);
  int lanes() const { return lanes_; }
  // What a worker holds for the frames of a batch.
  static double bytes_needed(const Turbo_code &code);

  // The bit errors of frames[0 .. count-1] (count <= lanes()) of the point
  // at ebn0_db into errors: random information bits (the last 24 the CRC of
  // the others with --crc), the turbo encoder, BPSK over Gaussian noise of
  // sigma and the decoder; each frame's stream keyed by (seed, frame,
  // point). Throws std::bad_alloc when the decoder finds no memory.
  void run(std::uint32_t seed, double ebn0_db, double sigma, const std::uint64_t *frames, int count,
           std::uint32_t *errors);

 private:
  const Turbo_code &code_;
  Owned_turbo_decoder decoder_;
  Owned_generator rng_;
  int K_, N_, lanes_;
  Owned_bvec bits_;  // one frame's information bits
  std::vector<unsigned char> info_, decoded_;
  std::vector<double> llr_;
};

// run_frames (simulation.hpp) for turbo workers: the frames first ..
// first + count - 1 with (i - first) % stride == offset, a worker taking up
// to lanes() of them at a time.
void run_turbo_frames(std::vector<Turbo_worker *> &workers, std::uint32_t seed, double ebn0_db, double sigma,
                      std::uint64_t first, std::uint64_t count, unsigned offset, unsigned stride,
                      std::vector<std::uint32_t> &errors);

}  // namespace bersim
