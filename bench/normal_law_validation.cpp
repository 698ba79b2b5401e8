// The long validation of the normal variates against the exact law: tail
// probabilities P(|x| > t) for t = 0.5 .. 6 and the first four moments over
// as many draws as asked, with the ratio to the exact value and the z-score
// of every figure. Too long for the test suite at 10^10 draws (about a
// minute on 15 cores); the suite runs the same checks on 2^26 draws.
//
//   normal_law_validation [--draws N] [--sampler process|own|std] [--threads T] [--seed S]
//
// process: zu_randn, the process-wide generator (one thread);
// own:     zu_generator_randn, one generator per thread seeded S, S+1, ...;
// std:     std::normal_distribution on std::mt19937, the same way, as a peer.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "zu/generator.h"
#include "zu/random.h"

namespace {

constexpr int kThresholds = 12;
constexpr double kThreshold[kThresholds] = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 3.654152885361009, 4.0, 4.5, 5.0, 6.0};

struct Tally {
  std::uint64_t n = 0, beyond[kThresholds] = {};
  double s[4] = {};  // sums of x, x^2, x^3, x^4

  void add(const double *x, std::size_t count) {
    for (std::size_t k = 0; k < count; k++) {
      double a = std::fabs(x[k]), x2 = x[k] * x[k];
      s[0] += x[k];
      s[1] += x2;
      s[2] += x2 * x[k];
      s[3] += x2 * x2;
      for (int t = 0; t < kThresholds && a > kThreshold[t]; t++) beyond[t]++;
    }
    n += count;
  }
  void merge(const Tally &o) {
    n += o.n;
    for (int t = 0; t < kThresholds; t++) beyond[t] += o.beyond[t];
    for (int j = 0; j < 4; j++) s[j] += o.s[j];
  }
};

Tally run_block(const std::string &sampler, std::uint32_t seed, std::uint64_t draws) {
  std::vector<double> x(1 << 16);
  Tally t;
  zu_generator_t *own = sampler == "own" ? zu_generator_new(seed) : nullptr;
  std::mt19937 words(seed);
  std::normal_distribution<double> normal;
  for (std::uint64_t done = 0; done < draws;) {
    std::size_t m = std::size_t(std::min<std::uint64_t>(x.size(), draws - done));
    if (own)
      zu_generator_randn(own, x.data(), m);
    else if (sampler == "std")
      for (std::size_t k = 0; k < m; k++) x[k] = normal(words);
    else
      for (std::size_t k = 0; k < m; k++) x[k] = zu_randn();
    t.add(x.data(), m);
    done += m;
  }
  if (own) zu_generator_delete(own);
  return t;
}

int usage() {
  std::fputs("usage: normal_law_validation [--draws N] [--sampler process|own|std] [--threads T] [--seed S]\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  double draws_asked = 1e9;
  std::string sampler = "own";
  unsigned threads = std::thread::hardware_concurrency();
  std::uint32_t seed = 1;
  for (int i = 1; i < argc; i++) {
    if (i + 1 >= argc) return usage();
    std::string key = argv[i], value = argv[++i];
    char *end = nullptr;
    if (key == "--draws")
      draws_asked = std::strtod(value.c_str(), &end);
    else if (key == "--sampler")
      sampler = value;
    else if (key == "--threads")
      threads = unsigned(std::strtoul(value.c_str(), &end, 10));
    else if (key == "--seed")
      seed = std::uint32_t(std::strtoul(value.c_str(), &end, 10));
    else
      return usage();
    if (end && *end) return usage();
  }
  if (!(draws_asked >= 1) || (sampler != "process" && sampler != "own" && sampler != "std")) return usage();
  if (sampler == "process" || threads == 0) threads = 1;
  auto draws = std::uint64_t(draws_asked);
  if (sampler == "process") zu_seed(int(seed));

  std::vector<Tally> tallies(threads);
  std::vector<std::thread> team;
  for (unsigned w = 0; w < threads; w++)
    team.emplace_back([&, w] {
      std::uint64_t share = draws / threads + (w < draws % threads ? 1 : 0);
      tallies[w] = run_block(sampler, seed + w, share);
    });
  for (auto &t : team) t.join();
  Tally all;
  for (const Tally &t : tallies) all.merge(t);

  double n = double(all.n);
  std::printf("%s: %.4g draws (%u thread%s, seed %u)\n\n", sampler.c_str(), n, threads, threads == 1 ? "" : "s",
              seed);
  std::printf("%-22s %14s %14s %10s %8s\n", "statistic", "measured", "exact", "ratio", "z");
  for (int t = 0; t < kThresholds; t++) {
    double p = std::erfc(kThreshold[t] / std::sqrt(2.0)), measured = double(all.beyond[t]) / n;
    double z = (double(all.beyond[t]) - n * p) / std::sqrt(n * p * (1 - p));
    std::printf("P(|x| > %-12.10g) %14.6e %14.6e %10.5f %8.2f\n", kThreshold[t], measured, p, measured / p, z);
  }
  // Exact moments 0, 1, 0, 3 and the variances of their sample means:
  // 1, 2, 15, 96 over n.
  const double exact[4] = {0, 1, 0, 3}, spread[4] = {1, 2, 15, 96};
  const char *name[4] = {"mean", "E x^2 (variance)", "E x^3", "E x^4"};
  for (int j = 0; j < 4; j++) {
    double m = all.s[j] / n, z = (m - exact[j]) / std::sqrt(spread[j] / n);
    char ratio[32] = "-";
    if (exact[j] != 0) std::snprintf(ratio, sizeof ratio, "%.5f", m / exact[j]);
    std::printf("%-22s %14.8f %14.8f %10s %8.2f\n", name[j], m, exact[j], ratio, z);
  }
  return 0;
}
