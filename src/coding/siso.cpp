// Soft-in soft-out decoding of convolutional codes in the log domain: the
// forward-backward recursions over the code's own trellis, with max* (log-
// MAP) or max (max-log-MAP) combining the paths.
//
// The branch metric of input u with label c at step t is ga[u] + gc[c], the
// a-priori part over the k input bits and the channel part over the n coded
// bits, each tabulated once per step. The forward metrics of every step are
// kept; the backward ones are computed step by step from the end, and each
// step's LLRs come from alpha, the branch and beta as soon as beta is known.
// Forward metrics are shifted by their largest value at every step, so they
// stay near 0 over frames of any length (the LLRs are differences and do
// not change).
#include "zu/siso.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "zu/diagnostics.h"
#include "zu/vec_storage.h"

namespace zu::siso {
namespace {

constexpr double kImpossible = -std::numeric_limits<double>::infinity();

struct Max_log {
  static double combine(double a, double b) { return a > b ? a : b; }
};

// max*(a, b) = ln(e^a + e^b), written so that neither exponential can
// overflow; an impossible side leaves the other as it is.
struct Log_map {
  static double combine(double a, double b) {
    if (a == kImpossible) return b;
    if (b == kImpossible) return a;
    double m = a > b ? a : b;
    return m + std::log1p(std::exp(-std::fabs(a - b)));
  }
};

// The trellis as branches: from state s, input u goes to next[s * U + u]
// with label label[s * U + u]. The encoder's own step functions give them,
// so inputs that share a label from one state stay distinct branches.
struct Trellis {
  int k, n;
  idx_t S, U, C;
  std::vector<idx_t> next, label;

  explicit Trellis(zu_convolutional_code_t *code)
      : k(code->k), n(code->n), S(code->nb_states), U(code->nb_inputs), C(code->nb_outputs) {
    next.resize(std::size_t(S) * U);
    label.resize(std::size_t(S) * U);
    for (idx_t s = 0; s < S; s++)
      for (idx_t u = 0; u < U; u++) {
        next[std::size_t(s) * U + u] = zu_convolutional_code_trellis_next(code, s, u);
        label[std::size_t(s) * U + u] = zu_convolutional_code_trellis_label(code, s, u);
      }
  }
};

// table[v] = the log-probability of the bits of v, over the `bits` bits of
// the step (bit j, j = 0 first, being bit bits-1-j of v), each taken
// relative to its more likely value: 0 for a bit that agrees with the sign
// of its LLR, -|LLR| for one that does not. That is the gamma of the
// header less a constant of the step, and never adds +infinity to
// -infinity when bits are known for sure. Built a bit at a time: entry v of
// the table of the first j bits becomes entries 2v (bit 0) and 2v + 1.
void bit_log_probabilities(const double *llr, int bits, double *table) {
  table[0] = 0.0;
  for (int j = 0; j < bits; j++) {
    const double L = llr ? llr[j] : 0.0;
    const double zero = L >= 0 ? 0.0 : L, one = L <= 0 ? 0.0 : -L;  // NaN stays NaN
    for (idx_t v = (idx_t(1) << j) - 1; v >= 0; v--) {
      table[2 * v + 1] = table[v] + one;
      table[2 * v] = table[v] + zero;
    }
  }
}

template <class Op>
void run(const Trellis &tr, const double *channel, const double *apriori, idx_t T, bool terminated, int outputs,
         double *posterior, double *coded_posterior) {
  const idx_t S = tr.S, U = tr.U, C = tr.C;
  const int k = tr.k, n = tr.n;
  std::vector<double> alpha(std::size_t(T + 1) * S, kImpossible), beta(S), beta_next(S);
  std::vector<double> ga(U), gc(C);
  alpha[0] = 0.0;

  for (idx_t t = 0; t < T; t++) {
    bit_log_probabilities(apriori ? apriori + std::int64_t(t) * k : nullptr, k, ga.data());
    bit_log_probabilities(channel + std::int64_t(t) * n, n, gc.data());
    const double *a = &alpha[std::size_t(t) * S];
    double *a_next = &alpha[std::size_t(t + 1) * S];
    for (idx_t s = 0; s < S; s++) {
      if (a[s] == kImpossible) continue;
      for (idx_t u = 0; u < U; u++) {
        const std::size_t b = std::size_t(s) * U + u;
        const idx_t to = tr.next[b];
        a_next[to] = Op::combine(a_next[to], a[s] + ga[u] + gc[tr.label[b]]);
      }
    }
    double top = kImpossible;
    for (idx_t s = 0; s < S; s++) top = a_next[s] > top ? a_next[s] : top;
    if (top != kImpossible)
      for (idx_t s = 0; s < S; s++) a_next[s] -= top;
  }

  for (idx_t s = 0; s < S; s++) beta_next[s] = terminated && s != 0 ? kImpossible : 0.0;
  std::vector<double> acc0(std::size_t(k + n)), acc1(std::size_t(k + n));
  for (idx_t t = T - 1; t >= 0; t--) {
    bit_log_probabilities(apriori ? apriori + std::int64_t(t) * k : nullptr, k, ga.data());
    bit_log_probabilities(channel + std::int64_t(t) * n, n, gc.data());
    const double *a = &alpha[std::size_t(t) * S];
    std::fill(acc0.begin(), acc0.end(), kImpossible);
    std::fill(acc1.begin(), acc1.end(), kImpossible);
    for (idx_t s = 0; s < S; s++) {
      double bs = kImpossible;
      for (idx_t u = 0; u < U; u++) {
        const std::size_t b = std::size_t(s) * U + u;
        const idx_t c = tr.label[b];
        const double g = ga[u] + gc[c], after = g + beta_next[tr.next[b]];
        bs = Op::combine(bs, after);
        if (a[s] == kImpossible || after == kImpossible) continue;
        const double m = a[s] + after;
        if (outputs & ZU_SISO_INFORMATION)
          for (int i = 0; i < k; i++) {
            double &acc = (u >> (k - 1 - i)) & 1 ? acc1[i] : acc0[i];
            acc = Op::combine(acc, m);
          }
        if (outputs & ZU_SISO_CODED)
          for (int j = 0; j < n; j++) {
            double &acc = (c >> (n - 1 - j)) & 1 ? acc1[k + j] : acc0[k + j];
            acc = Op::combine(acc, m);
          }
      }
      beta[s] = bs;
    }
    if (outputs & ZU_SISO_INFORMATION)
      for (int i = 0; i < k; i++) posterior[std::int64_t(t) * k + i] = acc0[i] - acc1[i];
    if (outputs & ZU_SISO_CODED)
      for (int j = 0; j < n; j++) coded_posterior[std::int64_t(t) * n + j] = acc0[k + j] - acc1[k + j];
    double top = kImpossible;
    for (idx_t s = 0; s < S; s++) top = beta[s] > top ? beta[s] : top;
    if (top != kImpossible)
      for (idx_t s = 0; s < S; s++) beta[s] -= top;
    beta.swap(beta_next);
  }
}

}  // namespace
}  // namespace zu::siso

extern "C" {

void zu_siso_llrs_delete(zu_siso_llrs_t *llrs) {
  if (!llrs) return;
  vec_delete(llrs->posterior);
  vec_delete(llrs->extrinsic);
  vec_delete(llrs->coded_posterior);
  vec_delete(llrs->coded_extrinsic);
  *llrs = zu_siso_llrs_t{nullptr, nullptr, nullptr, nullptr};
}

int zu_siso_decode(zu_convolutional_code_t *code, vec channel, vec apriori, zu_siso_algorithm_t algorithm,
                   zu_siso_ending_t ending, int outputs, zu_siso_llrs_t *out) {
  const char *me = "zu_siso_decode";
  if (!out) {
    zu_warning("%s: no place for the outputs", me);
    return -1;
  }
  *out = zu_siso_llrs_t{nullptr, nullptr, nullptr, nullptr};
  if (!code || !channel) {
    zu_warning("%s: the code and the channel LLRs must be given", me);
    return -1;
  }
  const int k = code->k, n = code->n;
  const idx_t length = vec_length(channel);
  if (length % n != 0) {
    zu_warning("%s: %d channel LLRs are not whole steps of %d coded bits", me, int(length), n);
    return -1;
  }
  const idx_t T = length / n;
  if (apriori && std::int64_t(vec_length(apriori)) != std::int64_t(T) * k) {
    zu_warning("%s: %d a-priori LLRs for %d steps of %d information bits", me, int(vec_length(apriori)), int(T), k);
    return -1;
  }
  if (algorithm != ZU_SISO_LOG_MAP && algorithm != ZU_SISO_MAX_LOG_MAP) {
    zu_warning("%s: %d is not an algorithm (ZU_SISO_LOG_MAP or ZU_SISO_MAX_LOG_MAP)", me, int(algorithm));
    return -1;
  }
  if (ending != ZU_SISO_OPEN && ending != ZU_SISO_TERMINATED) {
    zu_warning("%s: %d is not an ending (ZU_SISO_OPEN or ZU_SISO_TERMINATED)", me, int(ending));
    return -1;
  }
  if (!(outputs & (ZU_SISO_INFORMATION | ZU_SISO_CODED)) || (outputs & ~(ZU_SISO_INFORMATION | ZU_SISO_CODED))) {
    zu_warning("%s: outputs %d ask for neither ZU_SISO_INFORMATION nor ZU_SISO_CODED alone", me, outputs);
    return -1;
  }
  if (std::int64_t(T) * k > std::numeric_limits<idx_t>::max()) {
    zu_warning("%s: %d steps of %d information bits do not fit in one vector", me, int(T), k);
    return -1;
  }
  zu_siso_llrs_t r{nullptr, nullptr, nullptr, nullptr};
  bool made = true;
  if (outputs & ZU_SISO_INFORMATION) {
    r.posterior = vec_new(T * k);
    r.extrinsic = vec_new(T * k);
    made = made && r.posterior && r.extrinsic;
  }
  if (outputs & ZU_SISO_CODED) {
    r.coded_posterior = vec_new(T * n);
    r.coded_extrinsic = vec_new(T * n);
    made = made && r.coded_posterior && r.coded_extrinsic;
  }
  if (!made) {
    zu_siso_llrs_delete(&r);
    zu_warning("%s: out of memory for the LLRs of %d steps", me, int(T));
    return -1;
  }
  const zu::siso::Trellis trellis(code);
  const bool terminated = ending == ZU_SISO_TERMINATED;
  if (algorithm == ZU_SISO_LOG_MAP)
    zu::siso::run<zu::siso::Log_map>(trellis, channel, apriori, T, terminated, outputs, r.posterior,
                                     r.coded_posterior);
  else
    zu::siso::run<zu::siso::Max_log>(trellis, channel, apriori, T, terminated, outputs, r.posterior,
                                     r.coded_posterior);
  if (r.posterior)
    for (idx_t i = 0; i < T * k; i++) r.extrinsic[i] = r.posterior[i] - (apriori ? apriori[i] : 0.0);
  if (r.coded_posterior)
    for (idx_t i = 0; i < T * n; i++) r.coded_extrinsic[i] = r.coded_posterior[i] - channel[i];
  *out = r;
  return 0;
}

}  // extern "C"
