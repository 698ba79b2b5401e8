// The 24-bit CRCs against polynomial long division written out here: the
// generators taken term by term from their exponents, the data times D^24
// reduced by subtracting (xor) the generator under every leading 1, the
// remainder what is left of the last 24 coefficients. The blocks are of
// lengths around the register's width and of LTE code blocks, and their
// bytes are any value (every non-zero byte is a 1 bit).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "zu/crc.h"

namespace {

// The exponents of each generator's terms.
const std::vector<int> kExponents[2] = {
    {24, 23, 18, 17, 14, 11, 10, 7, 6, 5, 4, 3, 1, 0},  // CRC24A
    {24, 23, 6, 5, 1, 0},                               // CRC24B
};

// The remainder's coefficients of D^23 .. D^0 of data(D) D^24 modulo the
// generator, the data's first bit the highest power.
std::vector<int> long_division(const std::vector<byte> &data, zu_crc24_t kind) {
  std::vector<int> dividend(data.size() + 24, 0);  // dividend[i]: the coefficient of D^(n + 23 - i)
  for (std::size_t i = 0; i < data.size(); i++) dividend[i] = data[i] != 0;
  for (std::size_t i = 0; i < data.size(); i++)
    if (dividend[i])
      for (int e : kExponents[kind]) dividend[i + std::size_t(24 - e)] ^= 1;
  return std::vector<int>(dividend.end() - 24, dividend.end());
}

long as_number(const std::vector<int> &remainder) {
  long r = 0;
  for (int c : remainder) r = 2 * r + c;
  return r;
}

TEST(Crc24, EveryBlockIsItsLongDivision) {
  std::mt19937 rng(36212);
  for (zu_crc24_t kind : {ZU_CRC24A, ZU_CRC24B})
    for (std::size_t n : {0, 1, 2, 7, 8, 23, 24, 25, 40, 63, 1000, 6120}) {
      SCOPED_TRACE((kind == ZU_CRC24A ? "CRC24A, " : "CRC24B, ") + std::to_string(n) + " bits");
      std::vector<byte> data(n);
      for (byte &b : data) b = rng() % 2 ? byte(1 + rng() % 255) : 0;
      const std::vector<int> want = long_division(data, kind);
      EXPECT_EQ(zu_crc24(data.data(), n, kind), as_number(want));
      if (n == 0) continue;
      bvec b = bvec_new(idx_t(n));
      for (std::size_t i = 0; i < n; i++) b[i] = data[i];
      bvec block = zu_crc24_attach(b, kind);
      ASSERT_NE(block, nullptr);
      ASSERT_EQ(bvec_length(block), idx_t(n + 24));
      for (std::size_t i = 0; i < n; i++) ASSERT_EQ(block[i], data[i] != 0) << i;
      for (int j = 0; j < 24; j++) EXPECT_EQ(block[n + std::size_t(j)], want[std::size_t(j)]) << "parity bit " << j;
      EXPECT_EQ(zu_crc24_check(block, n + 24, kind), 1);
      // A generator with a constant term divides no single error
      // D^i, and none of 24 or fewer adjacent bits: each is caught.
      for (std::size_t i : {std::size_t(0), n / 2, n + 23}) {
        block[i] ^= 1;
        EXPECT_EQ(zu_crc24_check(block, n + 24, kind), 0) << "bit " << i << " flipped";
        block[i] ^= 1;
      }
      const std::size_t burst = std::min<std::size_t>(24, n + 24);
      for (std::size_t i = 0; i < burst; i++) block[n + 24 - burst + i] ^= byte(i == 0 || i + 1 == burst || rng() % 2);
      EXPECT_EQ(zu_crc24_check(block, n + 24, kind), 0) << "a burst of " << burst << " bits";
      bvec_delete(block);
      bvec_delete(b);
    }
}

}  // namespace
