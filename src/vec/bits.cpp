// Packing a byte vector of truth values eight to a byte, first element in
// the most significant bit, and back.
#include "core/storage.hpp"
#include "zu/vec_gen.h"

extern "C" {

void bvec_pack(byte *buf, bvec v) {
  idx_t n = zu::length(v);
  idx_t full = n / 8;
  for (idx_t g = 0; g < full; g++) {
    const byte *e = v + 8 * g;
    unsigned b = 0;
    for (int j = 0; j < 8; j++) b |= unsigned(e[j] != 0) << (7 - j);
    buf[g] = byte(b);
  }
  if (n % 8) {
    const byte *e = v + 8 * full;
    unsigned b = 0;
    for (int j = 0; j < n % 8; j++) b |= unsigned(e[j] != 0) << (7 - j);
    buf[full] = byte(b);
  }
}

void bvec_unpack(bvec v, const byte *buf) {
  idx_t n = zu::length(v);
  for (idx_t i = 0; i < n; i++) v[i] = byte((buf[i / 8] >> (7 - i % 8)) & 1u);
}

}  // extern "C"
