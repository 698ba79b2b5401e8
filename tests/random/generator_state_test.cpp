// The state of a generator of its own: taken and given back, it continues the
// stream exactly; it is the published MT19937 state (std::mt19937 reads and
// writes the same 624 words and position); states that cannot be one are
// refused with the reason, leaving the generator as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "zu/diagnostics.h"
#include "zu/generator.h"

namespace {

constexpr int kWords = ZU_GENERATOR_STATE_WORDS;

struct State {
  std::vector<zu_uint32_t> key = std::vector<zu_uint32_t>(kWords);
  int position = -1;
};

State state_of(const zu_generator_t *g) {
  State s;
  zu_generator_get_state(g, s.key.data(), &s.position);
  return s;
}

// The warnings the library gives while one of these lives.
class Warnings {
 public:
  Warnings() {
    zu_get_diagnostic_handler(&previous_, &previous_context_);
    zu_set_diagnostic_handler(
        [](int, const char *message, void *self) { static_cast<Warnings *>(self)->seen.emplace_back(message); },
        this);
  }
  ~Warnings() { zu_set_diagnostic_handler(previous_, previous_context_); }
  std::vector<std::string> seen;

 private:
  zu_diagnostic_handler_t previous_ = nullptr;
  void *previous_context_ = nullptr;
};

// Draws in every form, so that a restored state is held to words, uniform
// and normal variates alike (the normals take a varying number of words).
std::vector<double> mixed_draws(zu_generator_t *g, std::size_t n) {
  std::vector<double> r(3 * n);
  zu_generator_randn(g, r.data(), n);
  zu_generator_rand(g, r.data() + n, n);
  for (std::size_t i = 0; i < n; ++i) r[2 * n + i] = zu_generator_int32(g);
  return r;
}

// Positions at the edges of the vector: fresh from seeding (624), right
// after a regeneration (1), its last word (623), and in between.
TEST(GeneratorState, RestoredContinuesTheStreamExactly) {
  for (std::size_t drawn : {0u, 1u, 623u, 624u, 625u, 1000u, 3000u}) {
    zu_generator_t *g = zu_generator_new(20270103u);
    for (std::size_t i = 0; i < drawn; ++i) zu_generator_int32(g);
    const State saved = state_of(g);
    EXPECT_EQ(saved.position, drawn == 0 ? kWords : int((drawn - 1) % kWords) + 1) << drawn;
    const std::vector<double> expected = mixed_draws(g, 2000);

    zu_generator_t *copy = zu_generator_new(1);
    zu_generator_randn(copy, std::vector<double>(77).data(), 77);  // somewhere else in another stream
    ASSERT_EQ(zu_generator_set_state(copy, saved.key.data(), saved.key.size(), saved.position), 0);
    EXPECT_EQ(mixed_draws(copy, 2000), expected) << drawn;
    zu_generator_delete(copy);
    zu_generator_delete(g);
  }
}

// std::mt19937 prints its state as the 624 words and the position: the same
// pair as this API, so each continues the other's stream.
TEST(GeneratorState, IsThePublishedStateThatStdMt19937Keeps) {
  std::mt19937 peer(5489u);
  for (int i = 0; i < 1000; ++i) peer();
  std::stringstream text;
  text << peer;
  State s;
  for (auto &w : s.key) text >> w;
  text >> s.position;
  ASSERT_TRUE(text);
  zu_generator_t *g = zu_generator_new(0);
  ASSERT_EQ(zu_generator_set_state(g, s.key.data(), s.key.size(), s.position), 0);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(zu_generator_int32(g), peer()) << i;

  // And back: the peer reads the state taken from this generator.
  const State mine = state_of(g);
  std::stringstream back;
  for (zu_uint32_t w : mine.key) back << w << ' ';
  back << mine.position;
  std::mt19937 restored;
  back >> restored;
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(restored(), zu_generator_int32(g)) << i;
  zu_generator_delete(g);
}

TEST(GeneratorState, RefusesWhatCannotBeAStateAndKeepsTheOldOne) {
  State zero;  // zero.key is all zero
  State dead_but_low_bits = zero;
  dead_but_low_bits.key[0] = 0x7fffffffu;  // the regeneration ignores these bits
  State live_top_bit = zero;
  live_top_bit.key[0] = 0x80000000u;  // what seeding by array leaves: a live state
  const std::vector<zu_uint32_t> long_key(kWords + 1, 1u);
  struct Case {
    const char *what;
    const zu_uint32_t *key;
    std::size_t length;
    int position;
    const char *reason;
  } cases[] = {
      {"one word short", long_key.data(), kWords - 1, 0, "a state has 624 words, not 623"},
      {"one word long", long_key.data(), kWords + 1, 0, "a state has 624 words, not 625"},
      {"no key", nullptr, kWords, 0, "a state has 624 words, not none"},
      {"position below", long_key.data(), kWords, -1, "the position -1 is outside 0 .. 624"},
      {"position above", long_key.data(), kWords, kWords + 1, "the position 625 is outside 0 .. 624"},
      {"all zero", zero.key.data(), kWords, 5, "a state whose words are all zero gives nothing but zeros"},
      {"zero but word 0's low bits", dead_but_low_bits.key.data(), kWords, kWords,
       "a state whose words are all zero gives nothing but zeros"},
  };
  for (const Case &c : cases) {
    zu_generator_t *g = zu_generator_new(7);
    zu_generator_t *twin = zu_generator_new(7);
    for (int i = 0; i < 100; ++i) {
      zu_generator_int32(g);
      zu_generator_int32(twin);
    }
    {
      Warnings w;
      EXPECT_EQ(zu_generator_set_state(g, c.key, c.length, c.position), -1) << c.what;
      ASSERT_EQ(w.seen.size(), 1u) << c.what;
      EXPECT_EQ(w.seen[0], std::string("zu_generator_set_state: ") + c.reason) << c.what;
    }
    EXPECT_EQ(zu_generator_words_drawn(g), 100u) << c.what;
    EXPECT_EQ(mixed_draws(g, 700), mixed_draws(twin, 700)) << c.what;
    zu_generator_delete(g);
    zu_generator_delete(twin);
  }
  // The one live bit of word 0 is enough.
  zu_generator_t *g = zu_generator_new(7);
  EXPECT_EQ(zu_generator_set_state(g, live_top_bit.key.data(), kWords, kWords), 0);
  int nonzero = 0;
  for (int i = 0; i < 2 * kWords; ++i) nonzero += zu_generator_int32(g) != 0;
  EXPECT_GT(nonzero, 0);
  zu_generator_delete(g);
}

// The count of words drawn follows every form of draw, restarts at seeding
// and at a restored state, and is the variates' own count: one word per
// uniform variate, at least one per normal.
TEST(GeneratorState, CountsTheWordsDrawn) {
  zu_generator_t *g = zu_generator_new(3);
  EXPECT_EQ(zu_generator_words_drawn(g), 0u);
  std::vector<double> x(5000);
  zu_generator_rand(g, x.data(), 1500);
  EXPECT_EQ(zu_generator_words_drawn(g), 1500u);
  zu_generator_int32(g);
  EXPECT_EQ(zu_generator_words_drawn(g), 1501u);
  zu_generator_randn(g, x.data(), 5000);
  const unsigned long long after_normals = zu_generator_words_drawn(g);
  EXPECT_GE(after_normals, 1501u + 5000u);
  EXPECT_LT(after_normals, 1501u + 5500u);  // the ziggurat's first try succeeds ~99% of the time
  // The count equals the words a twin hands out to reach the same state.
  zu_generator_t *twin = zu_generator_new(3);
  for (unsigned long long i = 0; i < after_normals; ++i) zu_generator_int32(twin);
  EXPECT_EQ(zu_generator_int32(twin), zu_generator_int32(g));

  const State s = state_of(g);
  ASSERT_EQ(zu_generator_set_state(twin, s.key.data(), s.key.size(), s.position), 0);
  EXPECT_EQ(zu_generator_words_drawn(twin), 0u);
  zu_generator_rand(twin, x.data(), 10);
  EXPECT_EQ(zu_generator_words_drawn(twin), 10u);
  zu_generator_seed(g, 3);
  EXPECT_EQ(zu_generator_words_drawn(g), 0u);
  const zu_uint32_t key[] = {1, 2, 3};
  zu_generator_seed_by_array(g, key, 3);
  zu_generator_int32(g);
  EXPECT_EQ(zu_generator_words_drawn(g), 1u);
  zu_generator_delete(twin);
  zu_generator_delete(g);
}

}  // namespace
