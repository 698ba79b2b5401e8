// Generators with their own state: the process-wide generator's stream for
// the same seed, word for word and variate for variate, without touching it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zu/generator.h"
#include "zu/random.h"

namespace {

// Checks that a generator object reproduces the process-wide stream and leaves that stream
// undisturbed. The first two tests record reference words, normals and uniforms through the global
// functions, then replay them through a separate generator, by integer seed and by key array. Both
// sides are reseeded before each kind of draw, since every draw advances the state and the
// comparisons must start at the same stream position. The last test interleaves the two sources.
TEST(OwnGenerator, GivesTheProcessWideStreamForTheSameSeed) {
  for (zu_uint32_t seed : {0u, 5489u, 4294967295u, 20261215u}) {
    const std::size_t n = 5000;  // several state regenerations, ziggurat tails
    std::vector<zu_uint32_t> words(n);
    std::vector<double> normals(n), uniforms(n);
    mt19937_srand(seed);
    for (auto &w : words) w = mt19937_rand_int32();
    mt19937_srand(seed);
    for (auto &x : normals) x = zu_randn();
    mt19937_srand(seed);
    for (auto &x : uniforms) x = zu_rand();

    zu_generator_t *g = zu_generator_new(seed);
    ASSERT_NE(g, nullptr);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(zu_generator_int32(g), words[i]) << i;
    std::vector<double> got(n);
    zu_generator_seed(g, seed);
    zu_generator_randn(g, got.data(), n);
    // memcmp compares the doubles bit for bit, so a last-digit rounding difference fails, as would
    // 0.0 against -0.0.
    EXPECT_EQ(std::memcmp(got.data(), normals.data(), n * sizeof(double)), 0);
    zu_generator_seed(g, seed);
    zu_generator_rand(g, got.data(), n);
    EXPECT_EQ(std::memcmp(got.data(), uniforms.data(), n * sizeof(double)), 0);
    zu_generator_delete(g);
  }
}

// Keys of the forms a simulation derives per frame, the empty key, and one
// longer than the state (more mixing steps than 624).
TEST(OwnGenerator, GivesTheProcessWideStreamForTheSameKey) {
  std::vector<std::vector<zu_uint32_t>> keys = {
      {}, {0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {4294967295u, 123456789u, 7u, 3u}, std::vector<zu_uint32_t>(700)};
  // The cast keeps the product modulo 2^32: i = 2 gives 5308871522, stored as 1013904226.
  for (std::size_t i = 0; i < keys.back().size(); ++i) keys.back()[i] = zu_uint32_t(i * 2654435761u);
  for (const auto &key : keys) {
    const std::size_t n = 1500;
    const zu_uint32_t length = zu_uint32_t(key.size());
    std::vector<zu_uint32_t> words(n);
    std::vector<double> normals(n), uniforms(n), got(n);
    mt19937_srand_by_array(key.data(), length);
    for (auto &w : words) w = mt19937_rand_int32();
    mt19937_srand_by_array(key.data(), length);
    for (auto &x : normals) x = zu_randn();
    mt19937_srand_by_array(key.data(), length);
    for (auto &x : uniforms) x = zu_rand();

    zu_generator_t *g = zu_generator_new(0);
    // Keying must fully replace the state left by seed 0, or the words below would differ from the
    // reference.
    zu_generator_seed_by_array(g, key.data(), length);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(zu_generator_int32(g), words[i]) << length << " " << i;
    zu_generator_seed_by_array(g, key.data(), length);
    zu_generator_randn(g, got.data(), n);
    EXPECT_EQ(std::memcmp(got.data(), normals.data(), n * sizeof(double)), 0) << length;
    zu_generator_seed_by_array(g, key.data(), length);
    zu_generator_rand(g, got.data(), n);
    EXPECT_EQ(std::memcmp(got.data(), uniforms.data(), n * sizeof(double)), 0) << length;
    zu_generator_delete(g);
  }
  // Frames next to each other get unrelated streams.
  const zu_uint32_t a[] = {1, 0, 0, 0}, b[] = {1, 1, 0, 0};
  zu_generator_t *ga = zu_generator_new(0), *gb = zu_generator_new(0);
  zu_generator_seed_by_array(ga, a, 4);
  zu_generator_seed_by_array(gb, b, 4);
  int same = 0;
  for (int i = 0; i < 1000; ++i) same += zu_generator_int32(ga) == zu_generator_int32(gb);
  // Unrelated 32-bit words agree at a given position with probability 2^-32, so even one match in
  // 1000 is unlikely; the bound tolerates two.
  EXPECT_LT(same, 3);
  zu_generator_delete(ga);
  zu_generator_delete(gb);
}

TEST(OwnGenerator, LeavesTheProcessWideStreamAlone) {
  zu_seed(11);
  std::vector<double> expected(20);
  for (auto &x : expected) x = zu_randn();
  zu_seed(11);
  std::vector<double> got(20);
  for (int i = 0; i < 10; ++i) got[std::size_t(i)] = zu_randn();
  // The generator takes the same seed halfway through the global draws: if the state were shared,
  // the remaining ten normals would not continue the sequence in expected.
  zu_generator_t *g = zu_generator_new(11);
  std::vector<double> scratch(3000);
  zu_generator_randn(g, scratch.data(), scratch.size());
  zu_generator_delete(g);
  for (int i = 10; i < 20; ++i) got[std::size_t(i)] = zu_randn();
  EXPECT_EQ(got, expected);
  // Deleting a null generator must simply return; a crash here fails the test.
  zu_generator_delete(nullptr);
}

}  // namespace
