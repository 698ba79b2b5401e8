// Turbo codes: the code object with its interleaver and puncturing, and
// the encoder. The decoder is in turbo_decode.cpp.
#include <algorithm>
#include <cstdint>
#include <new>

#include "coding/puncture_pattern.hpp"
#include "coding/turbo.hpp"
#include "zu/diagnostics.h"
#include "zu/generator.h"
#include "zu/vec_storage.h"

namespace zu::turbo {

namespace {

// The positions of the full frame that hold a bit and that keeps(d, k)
// sends (column k of stream d), in order, become the code's sent and
// source. The code is unchanged when memory runs out (std::bad_alloc).
template <class Keeps> void send_kept(zu_turbo_code_t *code, Keeps keeps) {
  const int K = code->K, M = code->memory, columns = K + tail_columns(M);
  std::vector<std::int32_t> sent, source(std::size_t(3) * columns, -1);
  sent.reserve(std::size_t(3) * K + std::size_t(4) * M);
  for (int d = 0; d < 3; d++)
    for (int k = 0; k < columns; k++) {
      if (!holds_bit(K, M, d, k) || !keeps(d, k)) continue;
      source[std::size_t(stream(K, d, M) + k)] = std::int32_t(sent.size());
      sent.push_back(stream(K, d, M) + k);
    }
  code->sent.swap(sent);
  code->source.swap(source);
}

zu_turbo_code_t *make(const char *me, int K) {
  if (K < 1 || K > ZU_TURBO_MAX_K) {
    zu_warning("%s: K = %d is not in 1 .. %d", me, K, ZU_TURBO_MAX_K);
    return nullptr;
  }
  auto *code = new (std::nothrow) zu_turbo_code_t;
  if (!code) {
    zu_warning("%s: out of memory", me);
    return nullptr;
  }
  try {
    code->K = K;
    code->pi.resize(std::size_t(K));
    send_everything(code);
  } catch (const std::bad_alloc &) {
    delete code;
    zu_warning("%s: out of memory for K = %d", me, K);
    return nullptr;
  }
  return code;
}

// Eight steps of the constituent at once: from state s with the inputs u
// (the first in bit 7), step[s][u] holds the state after them (bits 8 ..
// 10) and the eight parity bits (the first in bit 7).
struct Eight_steps {
  std::uint16_t step[states][256];
  constexpr Eight_steps() : step{} {
    for (int s0 = 0; s0 < states; s0++)
      for (int u = 0; u < 256; u++) {
        int s = s0, z = 0;
        for (int i = 7; i >= 0; i--) {
          const int b = (u >> i) & 1;
          z = (z << 1) | parity_bit(s, b);
          s = next_state(s, b);
        }
        step[s0][u] = std::uint16_t((s << 8) | z);
      }
  }
};
constexpr Eight_steps eight{};

// One constituent over its K inputs (bit i of the encoder is info[order[i]],
// or info[i] without order) and its 3 tail steps: systematic bits x, parity
// bits z, tail[0 .. 5] = x_K z_K x_K+1 z_K+1 x_K+2 z_K+2. Whole bytes of
// inputs go through the table of eight steps, the rest a step at a time.
void constituent(const byte *info, const std::int32_t *order, int K, byte *z, byte *tail) {
  int s = 0, i = 0;
  for (; i + 8 <= K; i += 8) {
    int u = 0;
    for (int j = 0; j < 8; j++) u = (u << 1) | (info[order ? order[i + j] : i + j] != 0);
    const int r = eight.step[s][u];
    for (int j = 0; j < 8; j++) z[i + j] = byte((r >> (7 - j)) & 1);
    s = r >> 8;
  }
  for (; i < K; i++) {
    const int u = info[order ? order[i] : i] != 0;
    z[i] = byte(parity_bit(s, u));
    s = next_state(s, u);
  }
  for (int j = 0; j < 3; j++) {
    const int u = feedback_bit(s, 0);  // the input that makes the feedback bit 0
    tail[2 * j] = byte(u);
    tail[2 * j + 1] = byte(parity_bit(s, u));
    s = next_state(s, u);
  }
}

}  // namespace

// Every position of the full frame that holds a bit: what an unpunctured
// code sends.
void send_everything(zu_turbo_code_t *code) {
  send_kept(code, [](int, int) { return true; });
}

}  // namespace zu::turbo

using namespace zu::turbo;

extern "C" {

int zu_lte_qpp_parameters(int K, int *f1, int *f2) {
  const Qpp *end = lte_qpp_table + lte_qpp_sizes;
  const Qpp *q = std::lower_bound(lte_qpp_table, end, K, [](const Qpp &a, int k) { return a.K < k; });
  if (q == end || q->K != K) return 0;
  if (f1) *f1 = q->f1;
  if (f2) *f2 = q->f2;
  return int(q - lte_qpp_table) + 1;
}

int zu_lte_block_size(int i) { return i >= 1 && i <= lte_qpp_sizes ? lte_qpp_table[i - 1].K : 0; }

zu_turbo_code_t *zu_turbo_code_new_lte(int K) {
  int f1 = 0, f2 = 0;
  if (!zu_lte_qpp_parameters(K, &f1, &f2)) {
    zu_warning("zu_turbo_code_new_lte: K = %d is not an LTE block size (40 .. 6144, table 5.1.3-3)", K);
    return nullptr;
  }
  zu_turbo_code_t *code = make("zu_turbo_code_new_lte", K);
  if (!code) return nullptr;
  for (std::int64_t i = 0; i < K; i++) code->pi[std::size_t(i)] = std::int32_t((f1 * i + f2 * i * i) % K);
  return code;
}

zu_turbo_code_t *zu_turbo_code_new_random(int K, zu_uint32_t seed) {
  zu_turbo_code_t *code = make("zu_turbo_code_new_random", K);
  if (!code) return nullptr;
  zu_generator_t *g = zu_generator_new(seed);
  if (!g) {
    zu_turbo_code_delete(code);
    zu_warning("zu_turbo_code_new_random: out of memory");
    return nullptr;
  }
  for (int i = 0; i < K; i++) code->pi[std::size_t(i)] = i;
  // Fisher-Yates: position i takes one of the positions 0 .. i, drawn
  // without bias by rejecting the words above the last whole multiple.
  for (int i = K - 1; i > 0; i--) {
    const std::uint64_t range = std::uint64_t(i) + 1, limit = (std::uint64_t(1) << 32) / range * range;
    std::uint64_t w;
    do w = zu_generator_int32(g);
    while (w >= limit);
    std::swap(code->pi[std::size_t(i)], code->pi[std::size_t(w % range)]);
  }
  zu_generator_delete(g);
  return code;
}

zu_turbo_code_t *zu_turbo_code_new_permutation(ivec permutation) {
  const char *me = "zu_turbo_code_new_permutation";
  if (!permutation) {
    zu_warning("%s: no permutation", me);
    return nullptr;
  }
  const int K = ivec_length(permutation);
  zu_turbo_code_t *code = make(me, K);
  if (!code) return nullptr;
  std::vector<bool> seen(std::size_t(K), false);
  for (int i = 0; i < K; i++) {
    const int p = permutation[i];
    if (p < 0 || p >= K || seen[std::size_t(p)]) {
      zu_warning("%s: element %d (%d) is %s", me, i, p, p < 0 || p >= K ? "not in 0 .. K-1" : "repeated");
      zu_turbo_code_delete(code);
      return nullptr;
    }
    seen[std::size_t(p)] = true;
    code->pi[std::size_t(i)] = p;
  }
  return code;
}

void zu_turbo_code_delete(zu_turbo_code_t *code) { delete code; }

int zu_turbo_code_k(const zu_turbo_code_t *code) { return code ? code->K : 0; }
int zu_turbo_code_n(const zu_turbo_code_t *code) { return code ? int(code->sent.size()) : 0; }

ivec zu_turbo_code_interleaver(const zu_turbo_code_t *code) {
  if (!code) return nullptr;
  ivec v = ivec_new(code->K);
  if (v) std::copy(code->pi.begin(), code->pi.end(), v);
  return v;
}

int zu_turbo_code_set_puncturing(zu_turbo_code_t *code, imat pattern) {
  const char *me = "zu_turbo_code_set_puncturing";
  if (!code) {
    zu_warning("%s: no code", me);
    return -1;
  }
  if (!pattern) {
    try {
      send_everything(code);
    } catch (const std::bad_alloc &) {
      zu_warning("%s: out of memory", me);
      return -1;
    }
    return 0;
  }
  zu::coding::Pattern p;
  if (!zu::coding::read_pattern(me, pattern, p)) return -1;
  if (p.n != 2) {
    zu_warning("%s: the pattern has %d rows, not 2 (one per parity stream)", me, p.n);
    return -1;
  }
  // The systematic stream and the tails are always sent; the pattern's row
  // d - 1 punctures parity stream d.
  const int K = code->K;
  try {
    send_kept(code, [&](int d, int k) { return d == 0 || k >= K || p.rows[d - 1][k % p.P] != 0; });
  } catch (const std::bad_alloc &) {
    zu_warning("%s: out of memory", me);
    return -1;
  }
  return 0;
}

bvec zu_turbo_encode(const zu_turbo_code_t *code, bvec info) {
  if (!code || !info || bvec_length(info) != code->K) {
    zu_warning("zu_turbo_encode: %s", !code ? "no code" : "the information bits are not K bits");
    return nullptr;
  }
  const int K = code->K, M = code->memory;
  std::vector<byte> full(std::size_t(3) * (K + tail_columns(M))), tail(std::size_t(4) * M);
  for (int k = 0; k < K; k++) full[std::size_t(k)] = info[k] != 0;
  byte *z1 = &full[std::size_t(stream(K, 1, M))], *z2 = &full[std::size_t(stream(K, 2, M))];
  if (code->general) {
    general_constituent(code, info, nullptr, z1, tail.data());
    general_constituent(code, info, code->pi.data(), z2, tail.data() + 2 * M);
  } else {
    constituent(info, nullptr, K, z1, tail.data());
    constituent(info, code->pi.data(), K, z2, tail.data() + 6);
  }
  for (int j = 0; j < 4 * M; j++) full[std::size_t(tail_position(K, j, M))] = tail[std::size_t(j)];
  bvec out = bvec_new(idx_t(code->sent.size()));
  if (!out) return nullptr;
  for (std::size_t i = 0; i < code->sent.size(); i++) out[i] = full[std::size_t(code->sent[i])];
  return out;
}

}  // extern "C"
