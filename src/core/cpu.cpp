#include "core/cpu.hpp"

#include "zu/diagnostics.h"
#include "zu/simd.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace zu::cpu {
namespace {

Level detect() {
#if ZU_X86_KERNELS
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return Level::avx512;
  if (__builtin_cpu_supports("avx2")) return Level::avx2;
  return Level::sse2;
#else
  return Level::scalar;
#endif
}

// ZU_SIMD names the widest level to use, spelled exactly as name() spells
// it; unset or empty, it caps nothing. Any other value caps nothing either,
// but whoever set it meant some cap ("AVX2", "avx2 "), so it is reported,
// once, as the value is read once.
Level from_environment() {
  const char *v = std::getenv("ZU_SIMD");
  if (!v || *v == '\0') return Level::avx512;
  for (Level l : {Level::scalar, Level::sse2, Level::avx2, Level::avx512})
    if (std::strcmp(v, name(l)) == 0) return l;
  zu_warning("ZU_SIMD=\"%s\" names no level (scalar, sse2, avx2 or avx512): nothing is capped", v);
  return Level::avx512;
}

std::atomic<int> cap{int(Level::avx512)};

}  // namespace

Level supported() {
  static const Level machine = detect();
  return machine;
}

Level level() {
  static const Level environment = from_environment();
  // Relaxed order is enough: the cap is a lone number that publishes no other data.
  return std::min({supported(), environment, Level(cap.load(std::memory_order_relaxed))});
}

void limit(Level l) { cap.store(int(l), std::memory_order_relaxed); }

const char *name(Level l) {
  switch (l) {
    case Level::scalar: return "scalar";
    case Level::sse2: return "sse2";
    case Level::avx2: return "avx2";
    case Level::avx512: return "avx512";
  }
  return "?";
}

}  // namespace zu::cpu

// The public numbers are the levels' own.
static_assert(int(zu::cpu::Level::scalar) == ZU_SIMD_SCALAR && int(zu::cpu::Level::sse2) == ZU_SIMD_SSE2 &&
              int(zu::cpu::Level::avx2) == ZU_SIMD_AVX2 && int(zu::cpu::Level::avx512) == ZU_SIMD_AVX512);

extern "C" int zu_simd_level(void) { return int(zu::cpu::level()); }
