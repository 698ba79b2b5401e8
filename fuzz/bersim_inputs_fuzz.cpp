// Feeds arbitrary bytes to what bersim reads from outside: the checkpoint
// file and the command line (the code's text among it). Each must refuse
// with a reason or give values within the program's limits.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bersim/checkpoint.hpp"
#include "bersim/options.hpp"
#include "fuzz_support.hpp"

namespace {
std::string checkpoint_path;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::silence_warnings();
  checkpoint_path = "/tmp/bersim_fuzz_checkpoint." + std::to_string(getpid());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);

  // The checkpoint, of a run whose arguments are "A", with frames of 100
  // bits: what it resumes is counts such a run can have.
  if (std::FILE *f = std::fopen(checkpoint_path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    constexpr std::uint64_t kFrameBits = 100;
    const bersim::Stop_rule rule{100000, 50, 0};
    std::vector<bersim::Point_state> points(3);
    std::string why;
    const bersim::Loaded l = bersim::load_checkpoint(checkpoint_path, "A", kFrameBits, rule, points, why);
    fuzz::check(points.size() == 3);
    fuzz::check((l == bersim::Loaded::refused) == !why.empty());
    if (l == bersim::Loaded::resumed)
      for (const bersim::Point_state &p : points)
        fuzz::check(p.counts.bits == p.counts.frames * kFrameBits && p.counts.bit_errors <= p.counts.bits &&
                    p.counts.frame_errors <= p.counts.frames);
    std::remove(checkpoint_path.c_str());
  }

  // The command line: the input's words (split at NUL bytes) as arguments.
  std::vector<std::string> words{"bersim"};
  std::size_t start = 0;
  for (std::size_t i = 0; i <= size && words.size() < 32; ++i)
    if (i == size || data[i] == 0) words.push_back(text.substr(start, i - start)), start = i + 1;
  std::vector<char *> argv;
  for (auto &w : words) argv.push_back(w.data());
  bersim::Options o;
  const std::string e = bersim::parse_options(int(argv.size()), argv.data(), o);
  if (e.empty() && !o.help && !o.version) {
    fuzz::check(bersim::check_code(o.code).empty());
    fuzz::check(o.frame >= 1 && o.rule.max_bits >= std::uint64_t(o.frame));
    fuzz::check(o.ebn0_step > 0 && o.ebn0_from <= o.ebn0_to);
    const std::vector<double> p = bersim::points_of(o);
    fuzz::check(!p.empty() && p.size() <= 10001);
  }
  // And the code's text alone.
  bersim::Code_polynomials code;
  if (bersim::parse_code(text, code).empty() && bersim::check_code(code).empty())
    fuzz::check(!code.generators.empty() && code.generators.size() <= 8 && code.generators[0].size() <= 16);
  return 0;
}
