// Packing byte vectors eight to a byte and back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zu/random.h"
#include "zu/vec_gen.h"

namespace {

// Checks bvec_pack and bvec_unpack against fixed byte patterns and by round trips over many
// lengths. Fixtures surround or follow the output with 0xEE, so a write past the expected end
// shows up as a changed byte. Vectors are allocated and deleted by each test itself.
bvec make(std::vector<int> bits) {
  bvec v = bvec_new(idx_t(bits.size()));
  for (std::size_t i = 0; i < bits.size(); i++) v[i] = byte(bits[i]);
  return v;
}

TEST(Bits, PackFirstElementInTheHighBit) {
  struct Case {
    std::vector<int> elements;
    std::vector<byte> bytes;
  };
  const Case cases[] = {
      {{1, 0, 1, 1, 0, 0, 0, 1, 1, 1}, {0xB1, 0xC0}},
      {{1}, {0x80}},
      {{0, 0, 0, 0, 0, 0, 0, 1}, {0x01}},
      {{1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1}, {0xFF, 0x55}},
      {{0, 1, 1}, {0x60}},
      // Any element other than 0 packs as a 1 bit.
      {{2, 0, 255, 0, 0, 0, 0, 128, 7}, {0xA1, 0x80}},
  };
  for (const Case &c : cases) {
    bvec v = make(c.elements);
    // Sentinels around the bytes show exactly ceil(L/8) bytes are written,
    // and that the low bits of a partial byte are cleared.
    std::vector<byte> buf(c.bytes.size() + 2, 0xEE);
    bvec_pack(buf.data(), v);
    for (std::size_t k = 0; k < c.bytes.size(); k++) EXPECT_EQ(buf[k], c.bytes[k]) << k;
    EXPECT_EQ(buf[c.bytes.size()], 0xEE);

    bvec back = bvec_new(bvec_length(v));
    // Filling with 0x77 first means an element that bvec_unpack skipped would match neither 0 nor
    // 1.
    std::memset(back, 0x77, std::size_t(bvec_length(v)));
    bvec_unpack(back, c.bytes.data());
    // Packing keeps only whether an element is nonzero, so 2, 255, 128 and 7 all come back as 1.
    for (idx_t i = 0; i < bvec_length(v); i++) EXPECT_EQ(back[i], c.elements[i] != 0) << i;
    bvec_delete(v), bvec_delete(back);
  }
}

TEST(Bits, EmptyVectorWritesNothing) {
  byte buf[2] = {0xEE, 0xEE};
  bvec_pack(buf, bvec_null);
  EXPECT_EQ(buf[0], 0xEE);
  bvec_unpack(bvec_null, buf);
}

TEST(Bits, RoundTripOfEveryLength) {
  zu_seed(3);
  for (idx_t n = 0; n <= 40; n++) {
    bvec v = bvec_new(n);
    for (idx_t i = 0; i < n; i++) v[i] = byte(zu_rand() < 0.5);
    // One byte beyond ceil(n/8) serves as the sentinel: n = 9 gives 2 + 1 bytes, and n = 0 leaves
    // the sentinel alone.
    std::vector<byte> buf(std::size_t(n + 7) / 8 + 1, 0xEE);
    bvec_pack(buf.data(), v);
    EXPECT_EQ(buf.back(), 0xEE) << n;
    bvec w = bvec_new(n);
    bvec_unpack(w, buf.data());
    EXPECT_TRUE(bvec_eq(v, w)) << n;
    bvec_delete(v), bvec_delete(w);
  }
}

TEST(Bits, UnpackMasksEachBit) {
  const byte buf[] = {0xA5, 0xFF};
  bvec v = bvec_new(11);
  bvec_unpack(v, buf);
  // 0xA5 is 10100101 read from the high bit; the last three elements come from the top of 0xFF.
  const int want[] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 1};
  for (int i = 0; i < 11; i++) EXPECT_EQ(v[i], want[i]) << i;
  bvec_delete(v);
}

}  // namespace
