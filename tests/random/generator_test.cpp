// MT19937: the published stream for every seeding, the real conversions and
// the number of words each output consumes.
#include <gtest/gtest.h>

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "zu/random.h"

namespace {

// std::mt19937 implements the same published algorithm and seeding from one
// number, so it is an independent reference for the streams.
std::vector<std::uint32_t> reference_stream(std::uint32_t seed, int n) {
  std::mt19937 ref(seed);
  std::vector<std::uint32_t> out(n);
  for (auto &w : out) w = ref();
  return out;
}

// Exits with 0 when the first outputs are those of seed 5489.
void check_unseeded_stream() {
  const std::uint32_t golden[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
  for (std::uint32_t g : golden) {
    std::uint32_t y = mt19937_rand_int32();
    if (y != g) {
      std::fprintf(stderr, "got %u want %u\n", y, g);
      std::exit(1);
    }
  }
  std::exit(0);
}

TEST(Generator, UnseededStreamIsTheStreamOfSeed5489) {
  // The threadsafe style runs the check in a fresh process, where nothing has
  // seeded the generator yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(check_unseeded_stream(), ::testing::ExitedWithCode(0), "");
}

TEST(Generator, SeededStreamsMatchThePublishedAlgorithm) {
  // Several regenerations, so the wrap of the twist and the 625th word count.
  for (std::uint32_t seed : {0u, 1u, 5489u, 19650218u, 0x80000000u, 0xffffffffu}) {
    SCOPED_TRACE(seed);
    auto want = reference_stream(seed, 3 * 624 + 5);
    mt19937_srand(seed);
    for (std::size_t k = 0; k < want.size(); k++) ASSERT_EQ(mt19937_rand_int32(), want[k]) << k;
  }
}

TEST(Generator, TenThousandthOutputOfTheDefaultSeed) {
  mt19937_srand(5489);
  unsigned y = 0;
  for (int k = 0; k < 10000; k++) y = mt19937_rand_int32();
  EXPECT_EQ(y, 4123659995u);
}

TEST(Generator, SeedingRestartsTheStream) {
  mt19937_srand(7);
  for (int k = 0; k < 1000; k++) mt19937_rand_int32();  // mid-block
  mt19937_srand(5489);
  EXPECT_EQ(mt19937_rand_int32(), 3499211612u);
  EXPECT_EQ(mt19937_rand_int32(), 581869302u);
}

TEST(Generator, ZuSeedTakesTheBitPatternOfTheInt) {
  zu_seed(0);
  EXPECT_EQ(mt19937_rand_int32(), 2357136044u);
  EXPECT_EQ(mt19937_rand_int32(), 2546248239u);
  EXPECT_EQ(mt19937_rand_int32(), 3071714933u);

  for (int seed : {-1, -5489, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(seed);
    auto want = reference_stream(static_cast<std::uint32_t>(seed), 700);
    zu_seed(seed);
    for (std::size_t k = 0; k < want.size(); k++) ASSERT_EQ(mt19937_rand_int32(), want[k]) << k;
  }
}

TEST(Generator, ArraySeedingIsThePublishedInitByArray) {
  // The published test vector of the array seeding (its first ten outputs).
  const zu_uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
  const std::uint32_t golden[] = {1067595299u, 955945823u,  477289528u, 4107218783u,
                                  4228976476u, 3344332714u, 3355579695u, 227628506u,
                                  810200273u,  2591290167u};
  mt19937_srand_by_array(key, 4);
  for (std::uint32_t g : golden) EXPECT_EQ(mt19937_rand_int32(), g);
}

TEST(Generator, ArraySeedingIsNotSeedSeq) {
  // std::seed_seq spreads keys differently; the streams must differ.
  const zu_uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
  std::seed_seq seq(std::begin(key), std::end(key));
  std::mt19937 ref(seq);
  mt19937_srand_by_array(key, 4);
  EXPECT_NE(mt19937_rand_int32(), ref());
}

TEST(Generator, EmptyKeyReadsNoWord) {
  // Nothing may be read through the pointer; the key counts as {0}.
  const zu_uint32_t zero[] = {0};
  mt19937_srand_by_array(zero, 1);
  std::uint32_t want[3] = {mt19937_rand_int32(), mt19937_rand_int32(), mt19937_rand_int32()};
  mt19937_srand_by_array(nullptr, 0);
  for (std::uint32_t w : want) EXPECT_EQ(mt19937_rand_int32(), w);
}

TEST(Generator, LongKeysMixEveryWord) {
  // With more than 624 keys the first mixing loop runs once per key word, so
  // the last words of the key still change the stream.
  std::vector<zu_uint32_t> key(1000);
  for (std::size_t k = 0; k < key.size(); k++) key[k] = zu_uint32_t(k * 2654435761u);
  auto stream = [&] {
    mt19937_srand_by_array(key.data(), zu_uint32_t(key.size()));
    std::vector<std::uint32_t> out(8);
    for (auto &w : out) w = mt19937_rand_int32();
    return out;
  };
  auto base = stream();
  EXPECT_EQ(stream(), base);  // the seeding is a function of the key alone
  key[999] ^= 1;
  EXPECT_NE(stream(), base);
  key[999] ^= 1;
  key[700] += 1;
  EXPECT_NE(stream(), base);
}

TEST(Generator, RealOutputsConvertOneWordEach) {
  // Each conversion is checked on the word the reference hands out at the
  // same place, then the next raw output shows how many words were taken.
  struct Case {
    const char *name;
    double (*draw)(void);
    double (*expect)(std::uint32_t);
  };
  const Case cases[] = {
      {"real1", mt19937_rand_real1, [](std::uint32_t y) { return y * 2.3283064370807974e-10; }},
      {"real2", mt19937_rand_real2, [](std::uint32_t y) { return y / 4294967296.0; }},
      {"real3", mt19937_rand_real3, [](std::uint32_t y) { return (y + 0.5) / 4294967296.0; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto want = reference_stream(99, 2 * 700);
    mt19937_srand(99);
    for (std::size_t k = 0; k < want.size(); k += 2) {
      ASSERT_EQ(c.draw(), c.expect(want[k])) << k;
      ASSERT_EQ(mt19937_rand_int32(), want[k + 1]) << k;
    }
  }
  auto want = reference_stream(99, 2);
  mt19937_srand(99);
  EXPECT_EQ(mt19937_rand_int31(), int(want[0] >> 1));
  EXPECT_EQ(mt19937_rand_int32(), want[1]);
}

TEST(Generator, FirstRealOutputsAfterSeedZero) {
  zu_seed(0);
  EXPECT_DOUBLE_EQ(mt19937_rand_real2(), 0.548813502304256);
  zu_seed(0);
  double r3 = mt19937_rand_real3();
  EXPECT_GT(r3, 0.548813502304256);
  EXPECT_LT(r3, 0.548813502304256 + 1.0 / 4294967296.0);
}

TEST(Generator, Res53TakesTwoWords) {
  mt19937_srand(5489);
  EXPECT_DOUBLE_EQ(mt19937_rand_res53(), 0.8147236863931789);
  auto want = reference_stream(5489, 3);
  EXPECT_EQ(mt19937_rand_int32(), want[2]);
}

int clock_milliseconds() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return int(ts.tv_nsec / 1000000);
}

TEST(Generator, RandomizeSeedsWithTheMillisecondsOfTheClock) {
  int before = clock_milliseconds();
  zu_randomize();
  std::uint32_t first = mt19937_rand_int32();
  int after = clock_milliseconds();
  // The seed is one of the milliseconds read between the two clock readings
  // (the span may wrap past 999).
  bool found = false;
  for (int ms = before;; ms = (ms + 1) % 1000) {
    if (reference_stream(std::uint32_t(ms), 1)[0] == first) found = true;
    if (ms == after) break;
  }
  EXPECT_TRUE(found) << before << ".." << after;
}

}  // namespace
