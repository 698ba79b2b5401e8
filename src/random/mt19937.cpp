// MT19937: seeding from a number, an array or the clock; regeneration of the
// state; the integer and real outputs.
#include "mt19937.hpp"

#include <time.h>

#include "zu/random.h"

namespace zu {

constinit Generator generator{{}, {}, 1, 0, nullptr, 0};

namespace {

// The upper bit of u joined to the lower 31 bits of v, shifted, and the twist
// matrix applied when v is odd.
inline std::uint32_t twist(std::uint32_t u, std::uint32_t v) {
  return (((u & mt::kUpperMask) | (v & mt::kLowerMask)) >> 1) ^ ((0u - (v & 1u)) & mt::kMatrixA);
}

inline std::uint32_t temper(std::uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

}  // namespace

void seed_with(Generator &g, std::uint32_t seed) {
  std::uint32_t *s = g.state;
  s[0] = seed;
  for (int i = 1; i < mt::N; i++) s[i] = 1812433253u * (s[i - 1] ^ (s[i - 1] >> 30)) + std::uint32_t(i);
  g.left = 1;
  g.initf = 1;
  g.regenerations = 0;
}

void next_state(Generator &g) {
  if (!g.initf) seed_with(g, mt::kDefaultSeed);
  std::uint32_t *s = g.state;
  // Loops without a wrap test inside, so that they vectorise: the first part
  // reads only words this pass has not reached yet, the second reads words
  // 227 places behind, already updated. The first part is split at a
  // multiple of four so that no loop needs a scalar remainder.
  int j = 0;
  for (; j < 224; j++) s[j] = s[j + mt::M] ^ twist(s[j], s[j + 1]);
  for (; j < mt::N - mt::M; j++) s[j] = s[j + mt::M] ^ twist(s[j], s[j + 1]);
  for (; j < mt::N - 1; j++) s[j] = s[j + mt::M - mt::N] ^ twist(s[j], s[j + 1]);
  s[mt::N - 1] = s[mt::M - 1] ^ twist(s[mt::N - 1], s[0]);
  for (j = 0; j < mt::N; j++) g.out[j] = temper(s[j]);
  g.left = mt::N;
  g.next = g.out;
  ++g.regenerations;
}

void seed_by_array(Generator &g, const std::uint32_t *key, std::uint32_t key_length) {
  seed_with(g, 19650218u);
  std::uint32_t *s = g.state;
  int i = 1;
  std::uint32_t j = 0;
  std::uint32_t k = key_length > std::uint32_t(mt::N) ? key_length : std::uint32_t(mt::N);
  for (; k; k--) {
    // An empty key has no word to read: it mixes in 0, as the one-word key {0}.
    std::uint32_t word = key_length ? key[j] : 0u;
    s[i] = (s[i] ^ ((s[i - 1] ^ (s[i - 1] >> 30)) * 1664525u)) + word + j;
    i++;
    j++;
    if (i >= mt::N) {
      s[0] = s[mt::N - 1];
      i = 1;
    }
    if (j >= key_length) j = 0;
  }
  for (k = mt::N - 1; k; k--) {
    s[i] = (s[i] ^ ((s[i - 1] ^ (s[i - 1] >> 30)) * 1566083941u)) - std::uint32_t(i);
    i++;
    if (i >= mt::N) {
      s[0] = s[mt::N - 1];
      i = 1;
    }
  }
  s[0] = 0x80000000u;
  g.left = 1;
  g.initf = 1;
}

void restore(Generator &g, const std::uint32_t *key, int position) {
  for (int j = 0; j < mt::N; j++) g.state[j] = key[j];
  // The words of the current vector not handed out yet are its tempered
  // words from `position` on, as next_state would have left them.
  for (int j = 0; j < mt::N; j++) g.out[j] = temper(g.state[j]);
  g.next = g.out + position;
  g.left = mt::N + 1 - position;
  g.initf = 1;
  g.regenerations = 0;
}

}  // namespace zu

extern "C" {

void mt19937_srand(zu_uint32_t seed) { zu::seed_with(zu::generator, seed); }

void mt19937_srand_by_array(const zu_uint32_t *init_key, zu_uint32_t key_length) {
  zu::seed_by_array(zu::generator, init_key, key_length);
}

unsigned int mt19937_rand_int32(void) { return zu::rand_int32(); }

int mt19937_rand_int31(void) { return int(zu::rand_int32() >> 1); }

double mt19937_rand_real1(void) { return double(zu::rand_int32()) * (1.0 / 4294967295.0); }

double mt19937_rand_real2(void) { return zu::rand_real2(); }

double mt19937_rand_real3(void) { return zu::rand_real3(); }

double mt19937_rand_res53(void) {
  std::uint32_t a = zu::rand_int32() >> 5;
  std::uint32_t b = zu::rand_int32() >> 6;
  return (double(a) * 67108864.0 + double(b)) * (1.0 / 9007199254740992.0);
}

void zu_seed(int seed) { zu::seed_with(zu::generator, static_cast<std::uint32_t>(seed)); }

// The seed is the milliseconds field of the local wall-clock time. Time zone
// offsets are whole seconds, so that field is the same in local time and in
// UTC: the realtime clock's nanoseconds give it without a calendar conversion.
void zu_randomize(void) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  zu_seed(int(ts.tv_nsec / 1000000));
}

}  // extern "C"
