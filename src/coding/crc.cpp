// The 24-bit CRCs of LTE, a bit at a time: the blocks are bits one per
// byte, and the register shifts in each bit as the polynomial division
// does, the first bit the highest power.
#include "zu/crc.h"

#include <cstdint>

#include "zu/diagnostics.h"

namespace {

// The generators without their D^24 term.
constexpr std::uint32_t generator[2] = {0x864CFBu, 0x800063u};

// The remainder of bits(D) D^24 divided by the generator.
std::uint32_t remainder(const byte *bits, size_t n, std::uint32_t g) {
  std::uint32_t r = 0;
  for (size_t i = 0; i < n; i++) {
    const std::uint32_t top = ((r >> 23) & 1u) ^ (bits[i] != 0);
    r = ((r << 1) & 0xFFFFFFu) ^ (top ? g : 0u);
  }
  return r;
}

bool known(zu_crc24_t kind) { return kind == ZU_CRC24A || kind == ZU_CRC24B; }

}  // namespace

extern "C" {

long zu_crc24(const byte *bits, size_t n, zu_crc24_t kind) {
  if (!known(kind) || (!bits && n > 0)) {
    zu_warning("zu_crc24: %s", known(kind) ? "no bits" : "unknown CRC (ZU_CRC24A or ZU_CRC24B)");
    return -1;
  }
  return long(remainder(bits, n, generator[kind]));
}

bvec zu_crc24_attach(bvec bits, zu_crc24_t kind) {
  if (!known(kind) || !bits) {
    zu_warning("zu_crc24_attach: %s", known(kind) ? "no bits" : "unknown CRC (ZU_CRC24A or ZU_CRC24B)");
    return nullptr;
  }
  const idx_t n = bvec_length(bits);
  if (n > idx_t(0x7FFFFFFF - 24)) {
    zu_warning("zu_crc24_attach: %d bits and their CRC do not fit in one vector", int(n));
    return nullptr;
  }
  bvec out = bvec_new(n + 24);
  if (!out) return nullptr;
  for (idx_t i = 0; i < n; i++) out[i] = bits[i] != 0;
  const std::uint32_t p = remainder(bits, size_t(n), generator[kind]);
  for (int j = 0; j < 24; j++) out[n + j] = byte((p >> (23 - j)) & 1u);
  return out;
}

int zu_crc24_check(const byte *bits, size_t n, zu_crc24_t kind) {
  if (!known(kind)) {
    zu_warning("zu_crc24_check: unknown CRC (ZU_CRC24A or ZU_CRC24B)");
    return -1;
  }
  if (n < 24 || !bits) return 0;
  return remainder(bits, n, generator[kind]) == 0;
}

}  // extern "C"
