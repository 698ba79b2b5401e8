// The 4-state trellis of the rate-1/2 code with generators 5 and 7 (octal
// 5, 7), written out by hand from its shift register, and the pieces the
// decoder tests build on it: the labels of the input 1, 0, 1, 1 from state 0
// are 3, 2, 0, 1.
#pragma once

#include <cmath>
#include <limits>
#include <vector>

#include "support/matrices.hpp"
#include "support/vectors.hpp"
#include "zu/trellis.h"

namespace zu_test {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int N = NULL_INDEX;

// next[l][s]: state s = (most recent bit, oldest bit); input u gives label
// bit 0 = u ^ oldest, bit 1 = u ^ recent ^ oldest, next state (u, recent).
inline IRows code57_trellis() {
  return {{0, 2, N, N}, {N, N, 3, 1}, {N, N, 1, 3}, {2, 0, N, N}};
}
inline std::vector<int> code57_labels() { return {3, 2, 0, 1}; }

// An L x T metric matrix with `hit` at the given label of each step and
// `miss` elsewhere.
inline Rows metrics_at(const std::vector<int> &labels, int L, double hit, double miss) {
  Rows m(L, std::vector<double>(labels.size(), miss));
  for (size_t t = 0; t < labels.size(); t++) m[labels[t]][t] = hit;
  return m;
}

inline std::vector<int> ivalues(ivec v) { return std::vector<int>(v, v + ivec_length(v)); }

// Owns the arguments of one decoder call and releases them.
struct Args {
  mat metrics;
  imat trellis;
  mat weights;
  vec initial;
  vec final;
  ivec positions;
  mat side;
  Args(const Rows &m, const IRows &tr, const Rows &w, const std::vector<double> &init,
       const std::vector<double> &fin, const std::vector<int> &pos = {}, const Rows &sd = {})
      : metrics(make_mat(m, m.empty() ? 0 : idx_t(m[0].size()))),
        trellis(make_imat(tr)),
        weights(make_mat(w)),
        initial(make(init)),
        final(make(fin)),
        positions(make_i(pos)),
        side(make_mat(sd, idx_t(init.size()))) {}
  ~Args() {
    mat_delete(metrics);
    imat_delete(trellis);
    mat_delete(weights);
    vec_delete(initial);
    vec_delete(final);
    ivec_delete(positions);
    mat_delete(side);
  }
  Args(const Args &) = delete;
  Args &operator=(const Args &) = delete;
};

inline Rows filled(int h, int w, double x) { return Rows(h, std::vector<double>(w, x)); }

// The three Viterbi decoders, run on one set of arguments.
enum class Form { log, probability, side };
inline const char *name(Form f) {
  return f == Form::log ? "logviterbi" : f == Form::probability ? "viterbi" : "viterbi_side";
}
inline std::vector<int> decode(Form f, const Args &a) {
  ivec r = f == Form::log           ? logviterbi(a.metrics, a.trellis, a.weights, a.initial, a.final)
           : f == Form::probability ? viterbi(a.metrics, a.trellis, a.weights, a.initial, a.final)
                                    : viterbi_side(a.metrics, a.trellis, a.weights, a.initial, a.positions, a.side);
  std::vector<int> out = ivalues(r);
  ivec_delete(r);
  return out;
}

}  // namespace zu_test
