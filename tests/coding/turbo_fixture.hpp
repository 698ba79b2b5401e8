// What the turbo-code tests share: a code owned by the test, random
// information bits, and the library's encoding of them as plain bytes.
#pragma once

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "zu/turbo.h"
#include "zu/vec_storage.h"

namespace zu_test {

struct CodeFree {
  void operator()(zu_turbo_code_t *c) const { zu_turbo_code_delete(c); }
};
using Turbo_code = std::unique_ptr<zu_turbo_code_t, CodeFree>;

inline std::vector<byte> random_bits(int n, std::mt19937 &rng) {
  std::vector<byte> b(static_cast<std::size_t>(n));
  for (auto &x : b) x = byte(rng() & 1u);
  return b;
}

inline std::vector<byte> encode(const zu_turbo_code_t *c, const std::vector<byte> &info) {
  bvec b = bvec_new(idx_t(info.size()));
  std::copy(info.begin(), info.end(), b);
  bvec e = zu_turbo_encode(c, b);
  std::vector<byte> r(e, e + bvec_length(e));
  bvec_delete(b);
  bvec_delete(e);
  return r;
}

}  // namespace zu_test
