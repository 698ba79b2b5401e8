// The process-wide MT19937 generator: its state and the inline draw that
// every variate of the library is built on.
//
// The state is regenerated 624 words at a time, as published; right after a
// regeneration the whole block is tempered into `out` in one loop the
// compiler vectorises, so a draw is a decrement, a load and a pointer step.
// The stream is word for word the published one: only the moment at which
// the tempering of each word is computed moves.
#pragma once

#include <cstdint>

namespace zu {

namespace mt {
constexpr int N = 624;
constexpr int M = 397;
constexpr std::uint32_t kMatrixA = 0x9908b0dfu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7fffffffu;
constexpr std::uint32_t kDefaultSeed = 5489u;
}  // namespace mt

struct Generator {
  alignas(64) std::uint32_t state[mt::N];  // the MT19937 state vector
  alignas(64) std::uint32_t out[mt::N];    // the tempered words of `state`
  int left;                   // words still available before a regeneration, plus one
  int initf;                  // 1 once seeded
  const std::uint32_t *next;  // next tempered word to hand out
  std::uint64_t regenerations;  // of `state` since the last seeding (counts the words drawn)
};

// The one generator of the process (zero state, left = 1, not seeded).
extern Generator generator;

// Regenerates the state of g (seeding with 5489 first when nobody has
// seeded), tempers it into `out` and points `next` at its first word.
void next_state(Generator &g);
inline void next_state() { next_state(generator); }

// The position of g's next word in `state`, as the published generator
// keeps it (0 .. N; N: the next draw regenerates first).
inline int position(const Generator &g) { return mt::N + 1 - g.left; }

// Seeds g from one number (the published init_genrand).
void seed_with(Generator &g, std::uint32_t seed);
// Seeds g from key_length words of key (the published init_by_array; an
// empty key mixes in the one word 0).
void seed_by_array(Generator &g, const std::uint32_t *key, std::uint32_t key_length);

// Gives g the state vector key[0 .. N-1] with `position` (0 .. N) words of
// it handed out, as position() reports it.
void restore(Generator &g, const std::uint32_t *key, int position);

// One tempered 32-bit output of g's stream.
inline std::uint32_t rand_int32(Generator &g) {
  if (--g.left == 0) next_state(g);
  return *g.next++;
}
inline std::uint32_t rand_int32() { return rand_int32(generator); }

// The conversions of a 32-bit output to the real outputs.
constexpr double kTwoPowMinus32 = 1.0 / 4294967296.0;
inline double to_real2(std::uint32_t y) { return double(y) * kTwoPowMinus32; }
inline double to_real3(std::uint32_t y) { return (double(y) + 0.5) * kTwoPowMinus32; }

inline double rand_real2() { return to_real2(rand_int32()); }
inline double rand_real3() { return to_real3(rand_int32()); }

}  // namespace zu
