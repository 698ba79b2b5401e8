// bersim's turbo-code simulation: its options, the frames of a batch and
// the workers that share a batch.
#include "turbo_simulation.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "simulation.hpp"
#include "worker_team.hpp"
#include "zu/crc.h"
#include "zu/mat_storage.h"
#include "zu/vec_storage.h"

namespace bersim {

namespace {

// Takes decimal digits alone, so a sign, a space or a point is refused. The limit of nine
// characters keeps strtol from overflowing even a 32-bit long. out is also set when the number is
// out of range, so it counts only after true.
bool whole(const std::string &text, long lo, long hi, long &out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) return false;
  out = std::strtol(text.c_str(), nullptr, 10);
  return out >= lo && out <= hi;
}

}  // namespace

bool is_turbo_option(const std::string &arg) {
  // --early-stop is absent because it takes no value, though parse_turbo_option accepts it.
  for (const char *k : {"--turbo", "--k", "--iterations", "--algorithm", "--scaling", "--arithmetic", "--crc", "--rate"})
    if (arg == k) return true;
  return false;
}

bool parse_turbo_option(const std::string &arg, const std::string &value, Turbo_options &t, std::string &error) {
  // A known option with a bad value still returns true: error is then filled and t keeps its
  // earlier setting. False means only that the name is not a turbo option.
  error.clear();
  long n = 0;
  if (arg == "--early-stop") t.early_stop = true;
  else if (arg == "--turbo") {
    if (value == "lte") t.on = true;
    else error = "--turbo takes lte (the LTE code), not \"" + value + "\"";
  } else if (arg == "--k") {
    // Only the range is tested here. A K between two block sizes, such as 41, passes and is
    // refused later by check_turbo.
    if (whole(value, 1, ZU_TURBO_MAX_K, n)) t.K = int(n);
    else error = "--k takes an LTE block size (40 .. 6144), not \"" + value + "\"";
  } else if (arg == "--iterations") {
    if (whole(value, 1, 1000, n)) t.iterations = int(n);
    else error = "--iterations takes a number from 1 to 1000, not \"" + value + "\"";
  } else if (arg == "--algorithm") {
    if (value == "max-log") t.algorithm = ZU_TURBO_MAX_LOG;
    else if (value == "log-map") t.algorithm = ZU_TURBO_LOG_MAP;
    else error = "--algorithm takes max-log or log-map, not \"" + value + "\"";
  } else if (arg == "--scaling") {
    char *end = nullptr;
    errno = 0;
    const double s = value.empty() ? NAN : std::strtod(value.c_str(), &end);
    // An empty value leaves end null, which is tested before *end is read. Trailing text such as
    // "0.75x" leaves *end nonzero, errno catches a number out of double's range, and NaN fails s >
    // 0.
    if (!errno && end && !*end && s > 0 && s <= 2) t.scaling = s;
    else error = "--scaling takes a factor above 0 and at most 2, not \"" + value + "\"";
  } else if (arg == "--arithmetic") {
    if (value == "float") t.arithmetic = ZU_TURBO_FLOAT;
    else if (value == "int16") t.arithmetic = ZU_TURBO_INT16;
    else if (value == "double") t.arithmetic = ZU_TURBO_DOUBLE;
    else error = "--arithmetic takes float, int16 or double, not \"" + value + "\"";
  } else if (arg == "--crc") {
    if (value == "24a") t.crc = ZU_TURBO_STOP_CRC24A;
    else if (value == "24b") t.crc = ZU_TURBO_STOP_CRC24B;
    else error = "--crc takes 24a or 24b, not \"" + value + "\"";
  } else if (arg == "--rate") {
    if (value == "1/3") t.puncture = 1;
    else if (value == "1/2") t.puncture = 2;
    else error = "--rate takes 1/3 or 1/2, not \"" + value + "\"";
  } else {
    return false;
  }
  return true;
}

std::string check_turbo(const Turbo_options &t) {
  if (!zu_lte_qpp_parameters(t.K, nullptr, nullptr))
    return "--k " + std::to_string(t.K) + " is not an LTE block size (40 .. 6144, TS 36.212 table 5.1.3-3)";
  // Tests the resolved arithmetic: log-map with none given becomes float and passes, so only an
  // explicit int16 is refused.
  if (t.arithmetic_used() == ZU_TURBO_INT16 && t.algorithm == ZU_TURBO_LOG_MAP)
    return "--algorithm log-map needs --arithmetic float or double";
  return "";
}

std::string turbo_text(const Turbo_options &t) {
  char buf[256];
  // Defaults appear as the values they resolve to, so an unset scaling with max-log prints 0.75.
  // Seventeen significant digits let the same double be read back.
  std::snprintf(buf, sizeof buf, "--turbo lte --k %d --iterations %d --algorithm %s --scaling %.17g --arithmetic %s%s%s --rate %s",
                t.K, t.iterations, t.algorithm == ZU_TURBO_LOG_MAP ? "log-map" : "max-log", t.scaling_used(),
                t.arithmetic_used() == ZU_TURBO_INT16    ? "int16"
                : t.arithmetic_used() == ZU_TURBO_DOUBLE ? "double"
                                                         : "float",
                t.crc == ZU_TURBO_STOP_CRC24A ? " --crc 24a" : t.crc == ZU_TURBO_STOP_CRC24B ? " --crc 24b" : "",
                t.early_stop ? " --early-stop" : "", t.puncture == 2 ? "1/2" : "1/3");
  return buf;
}

Turbo_code::Turbo_code(const Turbo_options &t) : t_(t), code_(zu_turbo_code_new_lte(t.K)) {
  if (!code_) throw std::bad_alloc();  // check_turbo let K through: only memory can be missing
  // For K = 6144 this sends 12300 bits instead of 18444. With puncture 1 no pattern is set.
  if (t.puncture == 2) {
    // z_k for even k, z'_k for odd k: rate K / (2K + 12).
    const Owned_imat pattern(imat_new_zeros(2, 2));
    if (!pattern) throw std::bad_alloc();
    pattern.get()[0][0] = pattern.get()[1][1] = 1;
    zu_turbo_code_set_puncturing(code_.get(), pattern.get());
  }
}

// Keeps a reference to code, which must therefore outlive the worker.
Turbo_worker::Turbo_worker(const Turbo_code &code)
    : code_(code), K_(zu_turbo_code_k(code.get())), N_(zu_turbo_code_n(code.get())) {
  const Turbo_options &t = code.options();
  zu_turbo_options_t o = zu_turbo_options_default();
  o.iterations = t.iterations;
  o.algorithm = t.algorithm;
  o.arithmetic = t.arithmetic_used();
  o.scaling = t.scaling_used();
  o.stop = t.crc | (t.early_stop ? ZU_TURBO_STOP_AGREE : 0);
  decoder_.reset(zu_turbo_decoder_new(code.get(), &o));
  rng_.reset(zu_generator_new(0));
  bits_.reset(bvec_new(K_));
  if (!decoder_ || !rng_ || !bits_) throw std::bad_alloc();
  lanes_ = zu_turbo_decoder_lanes(decoder_.get());
  // The buffers hold one row per lane: frame f starts at f * K_ in info_ and decoded_, and at f *
  // N_ in llr_.
  info_.resize(std::size_t(lanes_) * std::size_t(K_));
  decoded_.resize(info_.size());
  llr_.resize(std::size_t(lanes_) * std::size_t(N_));
}

double Turbo_worker::bytes_needed(const Turbo_code &code) {
  // 32 frames side by side at most: their LLRs (8 bytes a bit sent), the
  // decoder's rows (about 1.1 KiB a bit per group) and the bits.
  const double K = zu_turbo_code_k(code.get()), N = zu_turbo_code_n(code.get());
  // For K = 6144 and N = 18444 this is 5114880 + 7077888 = 12192768 bytes, about 12 MB per worker.
  // The 2 K are the sent and decoded bits, a byte each.
  return 32.0 * (8.0 * N + 2.0 * K) + 1152.0 * K;
}

void Turbo_worker::run(std::uint32_t seed, double ebn0_db, double sigma, const std::uint64_t *frames, int count,
                       std::uint32_t *errors) {
  // With a CRC, K = 6144 leaves 6120 random bits; the CRC fills the last 24.
  const int data = code_.options().crc ? K_ - 24 : K_;
  const zu_crc24_t kind = code_.options().crc == ZU_TURBO_STOP_CRC24B ? ZU_CRC24B : ZU_CRC24A;
  const double scale = 2.0 / (sigma * sigma);
  zu_generator_t *rng = rng_.get();
  const bvec b = bits_.get();
  for (int f = 0; f < count; ++f) {
    // The data bits as bersim's other frames draw them; then, with --crc,
    // their CRC.
    draw_frame_bits(rng, seed, ebn0_db, frames[f], b, data);
    if (data < K_) {
      const long p = zu_crc24(b, std::size_t(data), kind);
      // The CRC goes in highest bit first: j = 0 takes bit 23 of p.
      for (int j = 0; j < 24; ++j) b[data + j] = byte((p >> (23 - j)) & 1);
    }
    // b is overwritten by the next frame, so the bits are kept here for the comparison after
    // decoding.
    std::copy(b, b + K_, info_.begin() + std::ptrdiff_t(f) * K_);
    const Owned_bvec sent(zu_turbo_encode(code_.get(), b));
    if (!sent) throw std::bad_alloc();
    double *llr = &llr_[std::size_t(f) * std::size_t(N_)];
    // The row first holds unit Gaussian samples, which the next loop turns into LLRs in place.
    // They come from the generator that drew the bits, so the order of the draws is part of a
    // frame's result.
    zu_generator_randn(rng, llr, std::size_t(N_));
    // Bit 0 is sent as +1 and bit 1 as -1, so a positive LLR favours 0. With sigma = 1, a sent 1
    // and a sample of 0.5 give 2 * (-1 + 0.5) = -1.
    for (int j = 0; j < N_; ++j) llr[j] = scale * ((1.0 - 2.0 * sent.get()[j]) + sigma * llr[j]);
  }
  if (zu_turbo_decoder_run(decoder_.get(), llr_.data(), count, decoded_.data(), nullptr, nullptr) != 0)
    throw std::bad_alloc();  // the LLRs are numbers: only memory can be missing
  for (int f = 0; f < count; ++f) {
    std::uint32_t e = 0;
    const std::size_t at = std::size_t(f) * std::size_t(K_);
    // Compares all K_ bits, so wrong CRC bits count as errors too.
    for (int i = 0; i < K_; ++i) e += decoded_[at + std::size_t(i)] != info_[at + std::size_t(i)];
    errors[f] = e;
  }
}

void run_turbo_frames(std::vector<Turbo_worker *> &workers, std::uint32_t seed, double ebn0_db, double sigma,
                      std::uint64_t first, std::uint64_t count, unsigned offset, unsigned stride,
                      std::vector<std::uint32_t> &errors) {
  // Indexed by number within the batch. Only this rank's entries are written below; the others
  // keep what they held, or 0 if newly added.
  errors.resize(std::size_t(count));
  Frame_claims claims(count, offset, stride);
  // workers must not be empty, since run_team runs workers[0] on the calling thread.
  run_team(
      workers,
      [&](Turbo_worker *w) {
        std::vector<std::uint64_t> index(std::size_t(w->lanes())), frames(index.size());
        std::vector<std::uint32_t> found(index.size());
        // With count 12, offset 1, stride 2 and 4 lanes, the first claim gets 1, 3, 5, 7 and the
        // second 9, 11. After stop() the next claim returns 0, but a batch already claimed is
        // still finished.
        for (int n; (n = claims.claim(index.data(), w->lanes())) > 0;) {
          for (int i = 0; i < n; ++i) frames[std::size_t(i)] = first + index[std::size_t(i)];
          w->run(seed, ebn0_db, sigma, frames.data(), n, found.data());
          // No lock is needed: each index is claimed by one worker, so threads write different
          // elements, and errors is not resized while they run.
          for (int i = 0; i < n; ++i) errors[std::size_t(index[std::size_t(i)])] = found[std::size_t(i)];
        }
      },
      [&] { claims.stop(); });
}

}  // namespace bersim
