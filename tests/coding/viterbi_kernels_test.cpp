// The fast paths of logviterbi (regular trellises, two states at a time,
// all-equal weights per label) against the recursion written out in its
// defining form: every branch pushed into its target, states then labels
// in increasing order, a strict comparison. Codes of 2 to 64 states with
// one and two input bits give in-degrees 2 and 4; integer metrics make
// ties frequent; weights are all zero (uniform) or random (not).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "coding/trellis_fixture.hpp"
#include "zu/convcode.h"

namespace {

using namespace zu_test;

std::vector<int> reference_logviterbi(mat metrics, imat trellis, mat weights, vec initial, vec final) {
  const int L = mat_height(weights), S = mat_width(weights), T = mat_width(metrics);
  std::vector<double> delta(initial, initial + S), next(S);
  std::vector<std::vector<int>> label(T + 1, std::vector<int>(S, N)), from(T + 1, std::vector<int>(S, N));
  for (int t = 1; t <= T; t++) {
    std::fill(next.begin(), next.end(), -kInf);
    for (int s = 0; s < S; s++)
      for (int l = 0; l < L; l++) {
        const int to = trellis[l][s];
        if (to == N) continue;
        const double c = delta[s] + (weights[l][s] + metrics[l][t - 1]);
        if (c > next[to]) {
          next[to] = c;
          label[t][to] = l;
          from[t][to] = s;
        }
      }
    delta.swap(next);
  }
  int b = -1;
  double best = -kInf;
  for (int s = 0; s < S; s++)
    if (delta[s] + final[s] > best) {
      best = delta[s] + final[s];
      b = s;
    }
  std::vector<int> r(T, N);
  if (b < 0) return r;
  for (int t = T - 1; t >= 0; t--) {
    r[t] = label[t + 1][b];
    b = from[t + 1][b];
  }
  return r;
}

TEST(LogViterbiKernels, MatchTheDefiningRecursion) {
  std::mt19937 rng(17);
  const IRows codes[] = {{{2, 3}}, {{5, 7}}, {{13, 15}}, {{91, 121}}, {{7, 5}, {1, 3}}, {{23, 35}, {5, 13}}};
  for (const IRows &g : codes)
    for (bool uniform : {true, false})
      for (int T : {0, 1, 7, 200}) {
        imat gm = make_imat(g);
        auto *code = zu_convolutional_code_t_instanciate(
            static_cast<zu_convolutional_code_t *>(std::malloc(sizeof(zu_convolutional_code_t))), 0, gm, 0);
        imat_delete(gm);
        mat m = mat_new(code->nb_outputs, T), w = mat_new_zeros(code->nb_outputs, code->nb_states);
        for (int l = 0; l < code->nb_outputs; l++) {
          for (int t = 0; t < T; t++) m[l][t] = -double(rng() % 4);
          if (!uniform)
            for (int s = 0; s < code->nb_states; s++) w[l][s] = -double(rng() % 3);
        }
        ivec got = logviterbi(m, code->next_state, w, code->start_metrics, code->end_metrics);
        EXPECT_EQ(ivalues(got), reference_logviterbi(m, code->next_state, w, code->start_metrics, code->end_metrics))
            << "states " << code->nb_states << " k " << code->k << " uniform " << uniform << " T " << T;
        ivec_delete(got);
        mat_delete(m);
        mat_delete(w);
        code->super.destructor(&code->super);
      }
}

}  // namespace
