// Text parsing speed: vec_new_string on 10^6 numbers and mat_new_string on a
// 1000 x 1000 matrix, each text written by the library's own printer.
//
// With ZU_PARSE_TEXT_DIR set, the vector texts are also written there (the
// numbers only, without the brackets) for bench/parse_peer.py, which times
// numpy's np.fromstring(text, sep=' ') on the very same numbers;
// bench/run_parse.sh runs both.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/captured_text.hpp"
#include "zu/mat_storage.h"
#include "zu/parse.h"
#include "zu/print.h"

namespace {

// Values spread over several magnitudes, both signs, reproducible.
double value(long k) { return std::ldexp(std::sin(0.37 * double(k) + 0.1), int(k % 9) - 3); }

std::string print_vector(const char *fmt, long n) {
  vec v = vec_new(idx_t(n));
  for (long k = 0; k < n; k++) v[k] = value(k);
  std::string text = zu_test::printed(fmt, v);
  vec_delete(v);
  return text;
}

std::string print_matrix(const char *fmt, idx_t h, idx_t w) {
  mat m = mat_new(h, w);
  for (idx_t i = 0; i < h; i++)
    for (idx_t j = 0; j < w; j++) m[i][j] = value(long(i) * w + j);
  std::string text = zu_test::printed(fmt, m);
  mat_delete(m);
  return text;
}

const std::string &vector_text(int which) {
  static const std::string texts[2] = {print_vector("$f", 1000000), print_vector("$.17g", 1000000)};
  return texts[which];
}

void BM_vec_new_string(benchmark::State &state) {
  const std::string &text = vector_text(int(state.range(0)));
  for (auto _ : state) {
    vec v = vec_new_string(text.c_str());
    benchmark::DoNotOptimize(v);
    vec_delete(v);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.SetLabel(state.range(0) == 0 ? "$f, 10^6 numbers" : "$.17g, 10^6 numbers");
}
BENCHMARK(BM_vec_new_string)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_mat_new_string(benchmark::State &state) {
  static const std::string text = print_matrix("#f", 1000, 1000);
  for (auto _ : state) {
    mat m = mat_new_string(text.c_str());
    benchmark::DoNotOptimize(m);
    mat_delete(m);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.SetLabel("#f, 1000 x 1000");
}
BENCHMARK(BM_mat_new_string)->Unit(benchmark::kMillisecond);

// Linear in the length: 10x the numbers must take about 10x the time.
void BM_vec_new_string_length(benchmark::State &state) {
  const std::string text = print_vector("$f", long(state.range(0)));
  for (auto _ : state) {
    vec v = vec_new_string(text.c_str());
    benchmark::DoNotOptimize(v);
    vec_delete(v);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_vec_new_string_length)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void write_peer_texts(const char *dir) {
  const char *names[2] = {"vec_f.txt", "vec_17g.txt"};
  for (int k = 0; k < 2; k++) {
    const std::string &t = vector_text(k);
    std::string path = std::string(dir) + "/" + names[k];
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) continue;
    std::fwrite(t.data() + 1, 1, t.size() - 2, f);  // without '[' and ']'
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (const char *dir = std::getenv("ZU_PARSE_TEXT_DIR")) write_peer_texts(dir);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
