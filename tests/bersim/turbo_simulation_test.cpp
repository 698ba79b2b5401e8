// bersim's turbo simulation: frames whose counts depend only on their key,
// whichever workers, ranks and vector level (and so how many frames the
// decoder takes at once) compute them; the options of --turbo and their
// defaults; the rate Eb/N0 counts with.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "bersim/parsed_options.hpp"
#include "bersim/three_ranks.hpp"
#include "bersim/turbo_simulation.hpp"
#include "core/cpu.hpp"
#include "zu/channel.h"

namespace {

using namespace bersim;

using bersim_test::parsed;

// Frames of K = 40 at 1 dB: many with errors, many without.
TEST(BersimTurbo, FramesDependOnlyOnTheirKeyWhateverWorkersRanksAndLanes) {
  Turbo_options t;
  t.on = true, t.K = 40, t.early_stop = true;
  const Turbo_code code(t);
  const double ebn0 = 1.0, sigma = zu_awgn_sigma(ebn0, code.rate());
  // Each frame alone, on the scalar kernel: one frame per decoder call.
  zu::cpu::limit(zu::cpu::Level::scalar);
  Turbo_worker alone(code);
  std::vector<std::uint32_t> expected(70);
  for (std::uint64_t i = 0; i < 70; ++i) {
    const std::uint64_t frame = 500 + i;
    alone.run(3, ebn0, sigma, &frame, 1, &expected[i]);
  }
  zu::cpu::limit(zu::cpu::Level::avx512);
  ASSERT_GT(std::accumulate(expected.begin(), expected.end(), 0u), 0u);
  ASSERT_GT(std::count(expected.begin(), expected.end(), 0u), 0);

  std::vector<std::unique_ptr<Turbo_worker>> own;
  std::vector<Turbo_worker *> ws;
  for (int i = 0; i < 3; ++i) own.push_back(std::make_unique<Turbo_worker>(code)), ws.push_back(own.back().get());
  std::vector<std::uint32_t> got;
  run_turbo_frames(ws, 3, ebn0, sigma, 500, 70, 0, 1, got);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(bersim_test::on_three_ranks(ws, run_turbo_frames, 3, ebn0, sigma, 500, 70), expected);
  run_turbo_frames(ws, 4, ebn0, sigma, 500, 70, 0, 1, got);
  EXPECT_NE(got, expected) << "another seed is another stream";
}

TEST(BersimTurbo, OptionsAndTheirDefaults) {
  std::string e;
  Options o = parsed({"--turbo", "lte", "--k", "6144", "--iterations", "8", "--algorithm", "log-map", "--scaling",
                      "0.5", "--crc", "24a", "--early-stop"},
                     e);
  ASSERT_EQ(e, "");
  EXPECT_TRUE(o.turbo.on);
  EXPECT_EQ(o.frame, 6144);
  EXPECT_EQ(o.turbo.iterations, 8);
  EXPECT_EQ(o.turbo.arithmetic_used(), ZU_TURBO_FLOAT);
  EXPECT_EQ(o.turbo.crc, ZU_TURBO_STOP_CRC24A);
  EXPECT_EQ(o.rule.max_frame_errors, 100u);
  EXPECT_EQ(o.rule.max_bits, 1000000000u);
  EXPECT_EQ(result_arguments(o).rfind("--turbo lte --k 6144 --iterations 8 --algorithm log-map --scaling 0.5 "
                                      "--arithmetic float --crc 24a --early-stop --rate 1/3",
                                      0),
            0u)
      << result_arguments(o);
  o = parsed({"--turbo", "lte", "--k", "40", "--frame-errors", "7"}, e);
  ASSERT_EQ(e, "");
  EXPECT_EQ(o.turbo.arithmetic_used(), ZU_TURBO_INT16);
  EXPECT_EQ(o.turbo.scaling_used(), 0.75);
  EXPECT_EQ(o.rule.max_frame_errors, 7u);
  EXPECT_EQ(Turbo_code(o.turbo).rate(), 40.0 / 132.0);
  o = parsed({"--turbo", "lte", "--k", "6144", "--rate", "1/2"}, e);
  EXPECT_EQ(Turbo_code(o.turbo).rate(), 6144.0 / (2 * 6144 + 12));

  const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
      {{"--turbo", "lte", "--k", "41"}, "--k 41 is not an LTE block size (40 .. 6144, TS 36.212 table 5.1.3-3)"},
      {{"--turbo", "ccsds"}, "--turbo takes lte (the LTE code), not \"ccsds\""},
      {{"--turbo", "lte", "--code", "133,171"}, "--code and --turbo exclude each other"},
      {{"--turbo", "lte", "--modulation", "qpsk"}, "--modulation and --turbo exclude each other"},
      {{"--iterations", "6"}, "--iterations needs --turbo lte"},
      {{"--early-stop"}, "--early-stop needs --turbo lte"},
      {{"--turbo", "lte", "--algorithm", "log-map", "--arithmetic", "int16"},
       "--algorithm log-map needs --arithmetic float or double"},
      {{"--turbo", "lte", "--scaling", "0"}, "--scaling takes a factor above 0 and at most 2, not \"0\""},
      {{"--turbo", "lte", "--crc", "16"}, "--crc takes 24a or 24b, not \"16\""},
  };
  for (const auto &[args, message] : refused) {
    parsed(args, e);
    EXPECT_EQ(e, message);
  }
}

}  // namespace
