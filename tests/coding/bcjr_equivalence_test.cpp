// bcjr and bcjr_side against the forward-backward computation written out
// as defined, bit for bit, at every vector level the machine supports. The
// decoders choose their kernels from the shape of the trellis (every state
// with as many branches in and out, or not; shift registers, where states
// a and a + S/2 come from 2a and 2a + 1), so the trellises are drawn class
// by class, with state counts that are and are not multiples of the
// vector width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <string>

#include "coding/bcjr_transcription.hpp"
#include "coding/trellis_fixture.hpp"
#include "support/at_level.hpp"
#include "core/cpu.hpp"

namespace {

using namespace zu_test;

enum class Shape { regular, shift_register, varying };

// d branches out of every state with distinct labels, each slot a
// permutation of the states, so that d branches also enter every state.
IRows regular(std::mt19937 &rng, int L, int S, int d) {
  IRows tr(L, std::vector<int>(S, N));
  std::vector<int> to(S), labels(L);
  std::iota(labels.begin(), labels.end(), 0);
  for (int q = 0; q < d; q++) {
    std::iota(to.begin(), to.end(), 0);
    std::shuffle(to.begin(), to.end(), rng);
    for (int s = 0; s < S; s++) {
      int l;
      do l = int(rng() % L);
      while (tr[l][s] != N);
      tr[l][s] = to[s];
    }
  }
  return tr;
}

// States 2a and 2a + 1 lead to a and a + S/2, by different labels.
IRows shift_register(std::mt19937 &rng, int L, int S) {
  IRows tr(L, std::vector<int>(S, N));
  for (int s = 0; s < S; s++) {
    const int up = int(rng() % L), down = (up + 1 + int(rng() % (L - 1))) % L;
    tr[up][s] = s / 2;
    tr[down][s] = s / 2 + S / 2;
  }
  return tr;
}

struct Problem {
  IRows trellis;
  Rows metrics, weights, side;
  std::vector<double> initial, final;
  std::vector<int> positions;
};

Problem draw(std::mt19937 &rng, Shape shape, int S) {
  Problem p;
  const int d = 2 + int(rng() % 3), L = shape == Shape::shift_register ? 2 + int(rng() % 9) : d + int(rng() % 8);
  p.trellis = shape == Shape::regular          ? regular(rng, L, S, d)
              : shape == Shape::shift_register ? shift_register(rng, L, S)
                                               : [&] {
                                                   IRows tr(L, std::vector<int>(S));
                                                   for (auto &row : tr)
                                                     for (int &x : row) x = rng() % 3 == 0 ? N : int(rng() % S);
                                                   return tr;
                                                 }();
  const int T = int(rng() % 30);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  auto value = [&] { return rng() % 8 == 0 ? 0.0 : u(rng); };
  auto fill = [&](int h, int w) {
    Rows r(h, std::vector<double>(w));
    for (auto &row : r)
      for (double &x : row) x = value();
    return r;
  };
  p.metrics = fill(L, T);
  p.weights = fill(L, S);
  p.initial = fill(1, S)[0];
  p.final = fill(1, S)[0];
  const int rows = T == 0 ? 0 : int(rng() % 4);
  for (int j = 0; j < rows; j++) p.positions.push_back(1 + int(rng() % T));
  std::sort(p.positions.begin(), p.positions.end());
  p.side = fill(rows, S);
  return p;
}

// Equal bits, element by element (NaN columns included).
bool same_bits(mat a, mat b) {
  const Rows x = rows(a), y = rows(b);
  if (x.size() != y.size()) return false;
  for (size_t l = 0; l < x.size(); l++)
    if (x[l].size() != y[l].size() ||
        (!x[l].empty() && std::memcmp(x[l].data(), y[l].data(), x[l].size() * sizeof(double)) != 0))
      return false;
  return true;
}

using BcjrAtLevel = AtLevel;

TEST_P(BcjrAtLevel, EqualsTheDefinitionBitForBit) {
  std::mt19937 rng(31);
  for (Shape shape : {Shape::regular, Shape::shift_register, Shape::varying})
    for (int S : {2, 8, 12, 16, 17, 32, 48, 64, 128}) {
      if (shape == Shape::shift_register && S % 2 != 0) continue;
      for (int round = 0; round < 3; round++) {
        const Problem p = draw(rng, shape, S);
        Args a(p.metrics, p.trellis, p.weights, p.initial, p.final, p.positions, p.side);
        const std::string where = "shape " + std::to_string(int(shape)) + " S=" + std::to_string(S) +
                                  " T=" + std::to_string(mat_width(a.metrics)) + " round " + std::to_string(round);
        mat want = bcjr_transcription(a.metrics, a.trellis, a.weights, a.initial, a.final);
        mat got = bcjr(a.metrics, a.trellis, a.weights, a.initial, a.final);
        EXPECT_TRUE(same_bits(got, want)) << "bcjr " << where;
        mat_delete(want);
        mat_delete(got);
        want = bcjr_transcription(a.metrics, a.trellis, a.weights, a.initial, a.final, a.positions, a.side);
        got = bcjr_side(a.metrics, a.trellis, a.weights, a.initial, a.positions, a.side);
        EXPECT_TRUE(same_bits(got, want)) << "bcjr_side " << where;
        mat_delete(want);
        mat_delete(got);
      }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, BcjrAtLevel, every_level(), level_name);

}  // namespace
