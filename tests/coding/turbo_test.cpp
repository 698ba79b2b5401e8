// Turbo codes: the LTE interleaver against the standard's table and its
// formula, the encoder against a block worked by hand and against a plain
// shift register written here, the CRCs against polynomial arithmetic, and
// the decoder against the general soft-in soft-out decoder (zu/siso.h) run
// on the constituent code, half-iteration by half-iteration.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/diagnostic_lines.hpp"
#include "zu/crc.h"
#include "zu/mat_storage.h"
#include "zu/siso.h"
#include "coding/turbo_fixture.hpp"
#include "zu/turbo.h"

namespace {

using zu_test::warning_line;

using Code = zu_test::Turbo_code;
using zu_test::encode;
using zu_test::random_bits;

std::vector<int> interleaver(const zu_turbo_code_t *c) {
  ivec v = zu_turbo_code_interleaver(c);
  std::vector<int> r(v, v + ivec_length(v));
  ivec_delete(v);
  return r;
}

// The constituent encoder as a shift register: r[0] holds the input's
// feedback bit of one step ago (D), r[1] of two (D^2), r[2] of three
// (D^3); feedback 1 + D^2 + D^3, parity 1 + D + D^3. Returns the parity
// bits of the inputs, then the tail (x, z) pairs of the three steps that
// feed the register its own feedback, and the register after them.
struct Register {
  int r[3] = {0, 0, 0};
  int step(int u) {
    const int w = u ^ r[1] ^ r[2], z = w ^ r[0] ^ r[2];
    r[2] = r[1], r[1] = r[0], r[0] = w;
    return z;
  }
};

TEST(LteInterleaver, TableIsTheStandardsAndEveryInterleaverIsAPermutation) {
  std::ifstream csv(std::string(ZU_SOURCE_DIR) + "/tests/coding/lte_qpp.csv");
  ASSERT_TRUE(csv) << "tests/coding/lte_qpp.csv (table 5.1.3-3 of TS 36.212)";
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line, "i,K,f1,f2");
  int rows = 0;
  while (std::getline(csv, line)) {
    std::istringstream s(line);
    int i, K, f1, f2;
    char c;
    ASSERT_TRUE(s >> i >> c >> K >> c >> f1 >> c >> f2) << line;
    rows++;
    int g1 = -1, g2 = -1;
    EXPECT_EQ(zu_lte_qpp_parameters(K, &g1, &g2), i) << K;
    EXPECT_EQ(g1, f1) << K;
    EXPECT_EQ(g2, f2) << K;
    EXPECT_EQ(zu_lte_block_size(i), K);
    Code code(zu_turbo_code_new_lte(K));
    ASSERT_TRUE(code);
    std::vector<int> pi = interleaver(code.get());
    for (int x = 0; x < K; x++) ASSERT_EQ(pi[x], int((std::int64_t(f1) * x + std::int64_t(f2) * x * x) % K));
    std::sort(pi.begin(), pi.end());
    std::vector<int> all(static_cast<std::size_t>(K));
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(pi, all) << "K = " << K << " is not a permutation";
    EXPECT_EQ(zu_turbo_code_n(code.get()), 3 * K + 12);
  }
  EXPECT_EQ(rows, 188);
  EXPECT_EQ(zu_lte_qpp_parameters(41, nullptr, nullptr), 0);
  EXPECT_EQ(zu_lte_block_size(0), 0);
  EXPECT_EQ(zu_lte_block_size(189), 0);
}

TEST(LteInterleaver, FirstEntriesWorkedByHand) {
  // (3 x + 10 x^2) mod 40: 0, 13, 46 mod 40, 99 mod 40, 172 mod 40, ...
  Code k40(zu_turbo_code_new_lte(40));
  std::vector<int> a = interleaver(k40.get());
  EXPECT_EQ(std::vector<int>(a.begin(), a.begin() + 8), (std::vector<int>{0, 13, 6, 19, 12, 25, 18, 31}));
  // (263 x + 480 x^2) mod 6144: 0, 743, 2446, 5109, 8732 - 6144, 13315 - 12288, ...
  Code k6144(zu_turbo_code_new_lte(6144));
  std::vector<int> b = interleaver(k6144.get());
  EXPECT_EQ(std::vector<int>(b.begin(), b.begin() + 6), (std::vector<int>{0, 743, 2446, 5109, 2588, 1027}));
}

TEST(TurboEncoder, ShortBlockWorkedByHand) {
  // Info 10110010 through the permutation 3 0 6 1 7 2 5 4 (the second
  // encoder's input 00111010). First register: parity 11010011, ending in
  // state (0, 1, 0), tail x = 1 1 0, z = 0 1 0. Second: parity 10110000,
  // state (1, 0, 1), tail x = 0 1 0, z = 1 1 0. The streams d0 | d1 | d2
  // with the tail laid out column by column.
  std::vector<int> p = {3, 0, 6, 1, 7, 2, 5, 4};
  ivec perm = ivec_new(8);
  std::copy(p.begin(), p.end(), perm);
  Code code(zu_turbo_code_new_permutation(perm));
  ivec_delete(perm);
  ASSERT_TRUE(code);
  std::vector<byte> got = encode(code.get(), {1, 0, 1, 1, 0, 0, 1, 0});
  std::string s;
  for (byte b : got) s += char('0' + b);
  EXPECT_EQ(s, "101100101101" "110100110010" "101100001010");
}

// Every size class: the bits against the shift register above, and each
// encoder's tail, read back from the frame, leaves its register at zero.
TEST(TurboEncoder, MatchesShiftRegistersAndTerminatesBothEncoders) {
  std::mt19937 rng(32);
  for (int K : {40, 1024, 6144}) {
    Code code(zu_turbo_code_new_lte(K));
    const std::vector<int> pi = interleaver(code.get());
    const std::vector<byte> info = random_bits(K, rng), frame = encode(code.get(), info);
    ASSERT_EQ(frame.size(), std::size_t(3 * K + 12));
    auto d = [&](int stream, int k) { return int(frame[std::size_t(stream * (K + 4) + k)]); };
    Register first, second;
    for (int k = 0; k < K; k++) {
      ASSERT_EQ(d(0, k), info[k]);
      ASSERT_EQ(d(1, k), first.step(info[k])) << k;
      ASSERT_EQ(d(2, k), second.step(info[pi[k]])) << k;
    }
    // Tail bit j of the 12 sits in stream j % 3 at K + j / 3.
    auto tail = [&](int j) { return d(j % 3, K + j / 3); };
    for (int step = 0; step < 3; step++) {
      EXPECT_EQ(tail(2 * step), first.r[1] ^ first.r[2]) << "the tail input is the feedback";
      EXPECT_EQ(tail(2 * step + 1), first.step(tail(2 * step)));
      EXPECT_EQ(tail(6 + 2 * step + 1), second.step(tail(6 + 2 * step)));
    }
    EXPECT_THAT(first.r, testing::ElementsAre(0, 0, 0));
    EXPECT_THAT(second.r, testing::ElementsAre(0, 0, 0));
  }
}

TEST(TurboCode, RandomInterleaverIsASeededPermutation) {
  Code a(zu_turbo_code_new_random(1000, 7)), b(zu_turbo_code_new_random(1000, 7)), c(zu_turbo_code_new_random(1000, 8));
  std::vector<int> pa = interleaver(a.get());
  EXPECT_EQ(pa, interleaver(b.get()));
  EXPECT_NE(pa, interleaver(c.get()));
  int fixed = 0;
  for (int i = 0; i < 1000; i++) fixed += pa[i] == i;
  EXPECT_LT(fixed, 8) << "a random permutation fixes about one point";
  std::sort(pa.begin(), pa.end());
  for (int i = 0; i < 1000; i++) ASSERT_EQ(pa[i], i);
}

TEST(TurboCode, RefusesWhatIsNoCode) {
  struct Case {
    std::vector<int> perm;
    const char *message;
  };
  for (const Case &c : std::vector<Case>{{{0, 2, 2}, "element 2 (2) is repeated"},
                                         {{0, 3, 1}, "element 1 (3) is not in 0 .. K-1"},
                                         {{}, "K = 0 is not in 1 .. 1048576"}}) {
    ivec p = ivec_new(idx_t(c.perm.size()));
    std::copy(c.perm.begin(), c.perm.end(), p);
    testing::internal::CaptureStderr();
    EXPECT_EQ(zu_turbo_code_new_permutation(p), nullptr);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::MatchesRegex(warning_line("zu_turbo_code_new_permutation", c.message)));
    ivec_delete(p);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(zu_turbo_code_new_lte(41), nullptr);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("K = 41 is not an LTE block size"));
  // A pattern of three rows (one per coded bit of a step, as a rate-1/3
  // convolutional code's) is no parity pattern: the code stays as it was.
  Code code(zu_turbo_code_new_lte(40));
  imat three = imat_new_zeros(3, 2);
  three[0][0] = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(zu_turbo_code_set_puncturing(code.get(), three), -1);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::MatchesRegex(warning_line("zu_turbo_code_set_puncturing",
                                                 "the pattern has 3 rows, not 2 (one per parity stream)")));
  EXPECT_EQ(zu_turbo_code_n(code.get()), 132);
  imat_delete(three);
}

// CRC parity bits are the remainder of bits(D) D^24: one 1 bit gives D^24
// mod g, the generator without its top term; 1 followed by a 0 gives D^25
// mod g, the generator shifted once and reduced by itself when it
// overflows (0x864CFB << 1 has bit 24 set: xor 0x864CFB back in).
TEST(Crc24, RemaindersOfPowersAndBlocksThatCheck) {
  const byte one[] = {1}, one_zero[] = {1, 0};
  EXPECT_EQ(zu_crc24(one, 1, ZU_CRC24A), 0x864CFB);
  EXPECT_EQ(zu_crc24(one, 1, ZU_CRC24B), 0x800063);
  EXPECT_EQ(zu_crc24(one_zero, 2, ZU_CRC24A), ((0x864CFB << 1) & 0xFFFFFF) ^ 0x864CFB);
  EXPECT_EQ(zu_crc24(one_zero, 2, ZU_CRC24B), ((0x800063 << 1) & 0xFFFFFF) ^ 0x800063);
  std::mt19937 rng(24);
  std::vector<byte> data = random_bits(1000, rng);
  bvec b = bvec_new(1000);
  std::copy(data.begin(), data.end(), b);
  for (zu_crc24_t kind : {ZU_CRC24A, ZU_CRC24B}) {
    bvec block = zu_crc24_attach(b, kind);
    ASSERT_EQ(bvec_length(block), 1024);
    EXPECT_EQ(zu_crc24_check(block, 1024, kind), 1);
    block[500] ^= 1;
    EXPECT_EQ(zu_crc24_check(block, 1024, kind), 0);
    bvec_delete(block);
  }
  bvec_delete(b);
}

// A frame sent as BPSK over Gaussian noise: its LLRs 2 y / sigma^2.
std::vector<double> noisy_llrs(const std::vector<byte> &frame, double sigma, std::mt19937 &rng) {
  std::normal_distribution<double> noise(0.0, sigma);
  std::vector<double> l(frame.size());
  for (std::size_t i = 0; i < frame.size(); i++) l[i] = 2 * ((frame[i] ? -1.0 : 1.0) + noise(rng)) / (sigma * sigma);
  return l;
}

struct Decoded {
  std::vector<byte> bits;
  std::vector<double> posterior;
  std::vector<int> halves;
};
Decoded decode(const zu_turbo_code_t *c, const std::vector<double> &llrs, const zu_turbo_options_t &o) {
  const int K = zu_turbo_code_k(c), frames = int(llrs.size() / std::size_t(zu_turbo_code_n(c)));
  Decoded d{std::vector<byte>(std::size_t(frames) * K), std::vector<double>(std::size_t(frames) * K),
            std::vector<int>(std::size_t(frames))};
  zu_turbo_decoder_t *dec = zu_turbo_decoder_new(c, &o);
  EXPECT_TRUE(dec);
  EXPECT_EQ(zu_turbo_decoder_run(dec, llrs.data(), frames, d.bits.data(), d.posterior.data(), d.halves.data()), 0);
  zu_turbo_decoder_delete(dec);
  return d;
}

// One iteration of the turbo decoder is two zu_siso_decode calls on the
// constituent code (generators 15 (parity) and 13 (systematic) over
// feedback 13, so that each step's coded bits are systematic then parity)
// with the tail as three more terminated steps: the first on the frame's
// own order with no a-priori LLRs, the second on the interleaved bits with
// the first's extrinsic LLRs (less the systematic channel LLR), scaled, as
// a-priori LLRs. Its a-posteriori LLRs are the turbo decoder's.
TEST(TurboDecoder, OneIterationIsTwoGeneralSoftInSoftOutDecodes) {
  imat g = imat_new(1, 2);
  g[0][0] = 015;
  g[0][1] = 013;
  zu_convolutional_code_t *rsc = zu_convolutional_code_new(g, 013);
  imat_delete(g);
  std::mt19937 rng(5);
  for (zu_turbo_algorithm_t algorithm : {ZU_TURBO_LOG_MAP, ZU_TURBO_MAX_LOG}) {
    for (int K : {40, 200, 3000}) {  // 3000: the forward metrics recomputed by blocks
      Code code(K == 40 ? zu_turbo_code_new_lte(K) : zu_turbo_code_new_random(K, 3));
      const std::vector<int> pi = interleaver(code.get());
      const std::vector<double> llr = noisy_llrs(encode(code.get(), random_bits(K, rng)), 1.1, rng);
      zu_turbo_options_t o = zu_turbo_options_default();
      o.iterations = 1;
      o.arithmetic = ZU_TURBO_DOUBLE;
      o.algorithm = algorithm;
      o.scaling = 0.6;
      const Decoded turbo = decode(code.get(), llr, o);
      auto d = [&](int stream, int k) { return llr[std::size_t(stream * (K + 4) + k)]; };
      auto tail = [&](int j) { return d(j % 3, K + j / 3); };
      const zu_siso_algorithm_t a = algorithm == ZU_TURBO_LOG_MAP ? ZU_SISO_LOG_MAP : ZU_SISO_MAX_LOG_MAP;

      vec ch = vec_new(2 * (K + 3)), ap = vec_new(K + 3);
      for (int k = 0; k < K; k++) ch[2 * k] = d(0, k), ch[2 * k + 1] = d(1, k);
      for (int j = 0; j < 6; j++) ch[2 * K + j] = tail(j);
      zu_siso_llrs_t first;
      ASSERT_EQ(zu_siso_decode(rsc, ch, nullptr, a, ZU_SISO_TERMINATED, ZU_SISO_INFORMATION, &first), 0);
      for (int k = 0; k < K; k++) {
        ch[2 * k] = d(0, pi[k]), ch[2 * k + 1] = d(2, k);
        ap[k] = o.scaling * (first.extrinsic[pi[k]] - d(0, pi[k]));
      }
      for (int j = 0; j < 6; j++) ch[2 * K + j] = tail(6 + j);
      for (int t = K; t < K + 3; t++) ap[t] = 0;
      zu_siso_llrs_t second;
      ASSERT_EQ(zu_siso_decode(rsc, ch, ap, a, ZU_SISO_TERMINATED, ZU_SISO_INFORMATION, &second), 0);
      for (int k = 0; k < K; k++)
        ASSERT_NEAR(turbo.posterior[std::size_t(pi[k])], second.posterior[k], 1e-10 * (1 + std::fabs(second.posterior[k])))
            << "K = " << K << " step " << k;
      EXPECT_EQ(turbo.halves[0], 2);
      zu_siso_llrs_delete(&first);
      zu_siso_llrs_delete(&second);
      vec_delete(ch);
      vec_delete(ap);
    }
  }
  zu_convolutional_code_delete(rsc);
}

// Noiseless frames (LLRs +-4) decode to their bits in every arithmetic and
// with puncturing; with AGREE the decisions of the first two
// half-iterations already agree.
TEST(TurboDecoder, NoiselessFramesDecode) {
  std::mt19937 rng(9);
  for (int period : {0, 2}) {
    Code code(zu_turbo_code_new_lte(1024));
    imat pattern = imat_new_zeros(2, 2);
    pattern[0][0] = pattern[1][1] = 1;  // z_k for even k, z'_k for odd k
    ASSERT_EQ(zu_turbo_code_set_puncturing(code.get(), period ? pattern : nullptr), 0);
    imat_delete(pattern);
    EXPECT_EQ(zu_turbo_code_n(code.get()), period ? 2 * 1024 + 12 : 3 * 1024 + 12);
    std::vector<byte> info;
    std::vector<double> llr;
    for (int f = 0; f < 3; f++) {
      const std::vector<byte> bits = random_bits(1024, rng);
      info.insert(info.end(), bits.begin(), bits.end());
      for (byte b : encode(code.get(), bits)) llr.push_back(b ? -4.0 : 4.0);
    }
    for (zu_turbo_arithmetic_t ar : {ZU_TURBO_DOUBLE, ZU_TURBO_FLOAT, ZU_TURBO_INT16}) {
      zu_turbo_options_t o = zu_turbo_options_default();
      o.arithmetic = ar;
      o.stop = ZU_TURBO_STOP_AGREE;
      const Decoded d = decode(code.get(), llr, o);
      EXPECT_EQ(d.bits, info) << "arithmetic " << ar << ", period " << period;
      EXPECT_THAT(d.halves, testing::Each(2));
    }
  }
}

// A CRC24B block decodes and stops as soon as its decisions check; the
// same frame without early stopping runs every iteration.
TEST(TurboDecoder, StopsOnTheCrc) {
  std::mt19937 rng(11);
  Code code(zu_turbo_code_new_lte(512));
  std::vector<byte> data = random_bits(512 - 24, rng);
  bvec b = bvec_new(512 - 24);
  std::copy(data.begin(), data.end(), b);
  bvec block = zu_crc24_attach(b, ZU_CRC24B);
  const std::vector<byte> info(block, block + 512);
  bvec_delete(b);
  bvec_delete(block);
  const std::vector<double> llr = noisy_llrs(encode(code.get(), info), 0.8, rng);
  zu_turbo_options_t o = zu_turbo_options_default();
  o.iterations = 8;
  const Decoded all = decode(code.get(), llr, o);
  o.stop = ZU_TURBO_STOP_CRC24B;
  const Decoded crc = decode(code.get(), llr, o);
  EXPECT_EQ(all.bits, info);
  EXPECT_EQ(crc.bits, info);
  EXPECT_EQ(all.halves[0], 16);
  EXPECT_LT(crc.halves[0], 16);
}

TEST(TurboDecoder, RefusesOptionsOutOfRange) {
  Code code(zu_turbo_code_new_random(24, 1));
  struct Case {
    void (*change)(zu_turbo_options_t &);
    const char *message;
  };
  const Case cases[] = {
      {[](zu_turbo_options_t &o) { o.iterations = 0; }, "iterations must be at least 1"},
      {[](zu_turbo_options_t &o) { o.scaling = 0; }, "the scaling factor must be positive and finite"},
      {[](zu_turbo_options_t &o) { o.scaling = NAN; }, "the scaling factor must be positive and finite"},
      {[](zu_turbo_options_t &o) { o.arithmetic = ZU_TURBO_INT16, o.scaling = 2.5; },
       "the scaling factor must be at most 2 in 16 bits"},
      {[](zu_turbo_options_t &o) { o.arithmetic = ZU_TURBO_INT16, o.algorithm = ZU_TURBO_LOG_MAP; },
       "log-MAP needs floating point"},
      {[](zu_turbo_options_t &o) { o.stop = ZU_TURBO_STOP_CRC24A; }, "a CRC stop needs K > 24 (the last 24 bits are the CRC)"},
      {[](zu_turbo_options_t &o) { o.stop = 8; }, "unknown stop rule"},
  };
  for (const Case &c : cases) {
    zu_turbo_options_t o = zu_turbo_options_default();
    c.change(o);
    testing::internal::CaptureStderr();
    EXPECT_EQ(zu_turbo_decoder_new(code.get(), &o), nullptr);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::MatchesRegex(warning_line("zu_turbo_decoder_new", c.message)));
  }
  zu_turbo_decoder_t *d = zu_turbo_decoder_new(code.get(), nullptr);
  std::vector<double> llr(std::size_t(zu_turbo_code_n(code.get())), 1.0);
  llr[7] = NAN;
  std::vector<byte> bits(24);
  testing::internal::CaptureStderr();
  EXPECT_EQ(zu_turbo_decoder_run(d, llr.data(), 1, bits.data(), nullptr, nullptr), -1);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::MatchesRegex(warning_line("zu_turbo_decoder_run", "LLR 7 is NaN")));
  zu_turbo_decoder_delete(d);
}

}  // namespace
