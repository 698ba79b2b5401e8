// Printing a vector of doubles with "$f" against a plain fprintf("%f") loop
// over the same values, both into /dev/null, at two lengths to show that the
// cost per element stays flat.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "zu/print.h"
#include "zu/vec_storage.h"

namespace {

FILE *sink() {
  static FILE *f = std::fopen("/dev/null", "w");
  return f;
}

// Varied values of mixed magnitude and sign, the same for both contenders.
vec make_values(idx_t n) {
  vec v = vec_new(n);
  unsigned long long s = 88172645463325252ull;
  for (idx_t k = 0; k < n; k++) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    v[k] = (double(s >> 11) / 9007199254740992.0 - 0.5) * 2000.0;
  }
  return v;
}

void BM_zu_fprintf_vector(benchmark::State &state) {
  const idx_t n = idx_t(state.range(0));
  vec v = make_values(n);
  for (auto _ : state) zu_fprintf(sink(), "$f", v);
  state.SetItemsProcessed(state.iterations() * n);
  vec_delete(v);
}

void BM_plain_fprintf_loop(benchmark::State &state) {
  const idx_t n = idx_t(state.range(0));
  vec v = make_values(n);
  for (auto _ : state) {
    std::fputc('[', sink());
    for (idx_t k = 0; k < n; k++) std::fprintf(sink(), "%f ", v[k]);
    std::fputc(']', sink());
  }
  state.SetItemsProcessed(state.iterations() * n);
  vec_delete(v);
}

}  // namespace

BENCHMARK(BM_zu_fprintf_vector)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_fprintf_loop)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
