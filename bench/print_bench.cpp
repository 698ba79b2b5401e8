// The printer's "$f", "$.17g" and "#m" against a plain fprintf loop printing
// the same values with the same element conversion, both into /dev/null.
// Before timing, each pair is checked to write the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "same_bytes.hpp"
#include "zu/mat_storage.h"
#include "zu/print.h"
#include "zu/vec_storage.h"

namespace {

constexpr idx_t kValues = 1000000;
constexpr idx_t kColumns = 1000;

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

mat make_matrix() {
  vec v = make_values(kValues);
  mat m = mat_new(kValues / kColumns, kColumns);
  for (idx_t r = 0; r < kValues / kColumns; r++)
    for (idx_t c = 0; c < kColumns; c++) m[r][c] = v[r * kColumns + c];
  vec_delete(v);
  return m;
}

// The hand-written loops: what a user writes without the printer.
void fprintf_vector(FILE *out, const char *element, vec v) {
  std::fputc('[', out);
  for (idx_t k = 0; k < vec_length(v); k++) {
    if (k != 0) std::fputc(' ', out);
    std::fprintf(out, element, v[k]);
  }
  std::fputc(']', out);
}

void fprintf_matrix(FILE *out, const char *element, mat m) {
  std::fputc('[', out);
  for (idx_t r = 0; r < mat_height(m); r++) {
    if (r != 0) std::fputs("\n ", out);
    fprintf_vector(out, element, m[r]);
  }
  std::fputc(']', out);
}

struct Case {
  const char *printer_format;  // what zu_fprintf gets
  const char *element_format;  // what the fprintf loop gets per element
  bool matrix;
};

const Case kCases[] = {{"$f", "%f", false}, {"$.17g", "%.17g", false}, {"#m", "%9.3f", true}};

void BM_zu_fprintf(benchmark::State &state) {
  const Case &c = kCases[state.range(0)];
  vec v = make_values(kValues);
  mat m = make_matrix();
  void *value = c.matrix ? static_cast<void *>(m) : static_cast<void *>(v);
  require_same_bytes("the printer and the fprintf loop differ",
                     [&](FILE *f) { zu_fprintf(f, c.printer_format, value); },
                     [&](FILE *f) { c.matrix ? fprintf_matrix(f, c.element_format, m)
                                             : fprintf_vector(f, c.element_format, v); });
  for (auto _ : state) zu_fprintf(sink(), c.printer_format, value);
  state.SetItemsProcessed(state.iterations() * kValues);
  state.SetLabel(c.printer_format);
  vec_delete(v);
  mat_delete(m);
}

void BM_plain_fprintf_loop(benchmark::State &state) {
  const Case &c = kCases[state.range(0)];
  vec v = make_values(kValues);
  mat m = make_matrix();
  for (auto _ : state) c.matrix ? fprintf_matrix(sink(), c.element_format, m) : fprintf_vector(sink(), c.element_format, v);
  state.SetItemsProcessed(state.iterations() * kValues);
  state.SetLabel(c.element_format);
  vec_delete(v);
  mat_delete(m);
}

}  // namespace

BENCHMARK(BM_zu_fprintf)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_fprintf_loop)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
