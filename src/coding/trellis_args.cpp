// The checks that keep the decoders inside their tables, and the results
// they give when no path exists or their arguments are refused.
#include <limits>

#include "coding/trellis.hpp"
#include "zu/diagnostics.h"

namespace zu::trellis {
namespace {

// Every row of m at least `width` long; otherwise warns with `what`.
template <class E>
bool rows_long_enough(const char *decoder, const char *what, E **m, idx_t rows, idx_t width, const char *per) {
  // Reads m[0] to m[rows-1], so the caller must already know that the matrix has that many rows.
  // Longer rows pass.
  for (idx_t r = 0; r < rows; r++)
    if (length(m[r]) < width) {
      zu_warning("%s: %s row %d has %d elements for %d %s", decoder, what, r, length(m[r]), width, per);
      return false;
    }
  return true;
}

bool vector_long_enough(const char *decoder, const char *what, vec v, idx_t S) {
  if (length(v) >= S) return true;
  zu_warning("%s: the %s weights have %d elements for %d states", decoder, what, length(v), S);
  return false;
}

}  // namespace

// The order matters: each table's row count is settled before its rows are measured, and the
// trellis rows are measured before their entries are read. The first failure warns and ends the
// checks.
bool usable(const char *decoder, mat metrics, imat trellis, const Inputs &in, const Shape &sh) {
  const idx_t rows = height(untyped(metrics));
  if (rows < sh.L) {
    zu_warning("%s: the metric matrix has %d rows for %d labels", decoder, rows, sh.L);
    return false;
  }
  if (!rows_long_enough(decoder, "metric", metrics, sh.L, sh.T, "steps") ||
      !rows_long_enough(decoder, "trellis", trellis, sh.L, sh.S, "states"))
    return false;
  for (idx_t l = 0; l < sh.L; l++)
    for (idx_t s = 0; s < sh.S; s++) {
      const int x = trellis[l][s];
      // Entries serve as indices into per-state arrays, so with 4 states only 0 to 3 pass, besides
      // NULL_INDEX for an absent branch.
      if (x != NULL_INDEX && (x < 0 || x >= sh.S)) {
        zu_warning("%s: trellis[%d][%d] = %d is not a state of 0 .. %d", decoder, l, s, x, sh.S - 1);
        return false;
      }
    }
  if (const idx_t w = height(untyped(in.weights)); w < sh.L) {
    zu_warning("%s: the weight matrix has %d rows for %d labels", decoder, w, sh.L);
    return false;
  }
  if (!rows_long_enough(decoder, "weight", in.weights, sh.L, sh.S, "states") ||
      !vector_long_enough(decoder, "initial", in.initial, sh.S))
    return false;
  // A null side selects the plain forms, which need final weights. With side rows, final is never
  // looked at and may be null, as viterbi_side passes it.
  if (!in.side) return vector_long_enough(decoder, "final", in.final, sh.S);
  const idx_t P = length(in.positions), side_rows = height(untyped(in.side));
  // Row i of side belongs to positions[i], so surplus rows are harmless. The position values are
  // not checked here; the Viterbi run clamps them to its steps.
  if (side_rows < P) {
    zu_warning("%s: %d side rows for %d positions", decoder, side_rows, P);
    return false;
  }
  return rows_long_enough(decoder, "side", in.side, P, sh.S, "states");
}

// Null if the allocation fails, so callers can tell that from a refused decode.
ivec no_path(idx_t T) {
  ivec r = alloc<int>(T);
  if (r) std::fill(r, r + T, int(NULL_INDEX));
  return r;
}

mat no_probabilities(const Shape &sh) {
  mat r = mat_new<double>(sh.L, sh.T);
  // NaN cannot be mistaken for a probability, whereas zeros could. A failed allocation is passed
  // on as null.
  if (r) mat_set(r, std::numeric_limits<double>::quiet_NaN());
  return r;
}

}  // namespace zu::trellis
