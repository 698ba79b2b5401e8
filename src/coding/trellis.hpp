// Internal pieces shared by the trellis decoders: the argument checks that
// keep every table access inside its table, the results of a refused or
// impossible decode, and the work blocks.
#pragma once

#include <cstdlib>
#include <memory>

#include "core/storage.hpp"
#include "core/work_block.hpp"
#include "mat/mat_storage.hpp"
#include "zu/trellis.h"

namespace zu::trellis {

// The three sizes every decoder runs on.
struct Shape {
  idx_t L;  // labels: the trellis' height
  idx_t S;  // states: the trellis' width
  idx_t T;  // steps: the metrics' width
};

inline Shape shape_of(mat metrics, imat trellis) {
  return Shape{height(untyped(trellis)), width(untyped(trellis)), width(untyped(metrics))};
}

// What a decoder reads besides the metrics and the trellis: final weights
// (the plain forms; side null) or positions and side rows (the side forms).
struct Inputs {
  mat weights;
  vec initial;
  vec final;
  ivec positions;
  mat side;
};

// True when every table a decoder reads holds what the shape needs: a
// metric row of T elements for every label, trellis and weight rows of S
// elements for every label, every trellis entry NULL_INDEX or a state,
// initial and final weights of S elements, a side row of S elements for
// every position. Otherwise warns, naming the decoder, and returns false.
bool usable(const char *decoder, mat metrics, imat trellis, const Inputs &in, const Shape &sh);

// logviterbi, also giving the state its path starts in (NULL_INDEX when no
// path is possible or the arguments are refused) and, when relabel is not
// null, relabel[label][from state] for each step in place of its label (a
// code's input table turns the path into its input symbols).
ivec logviterbi_path(mat metrics, imat trellis, mat weights, vec initial, vec final, imat relabel, int *start);

// T labels, all NULL_INDEX: what a Viterbi decoder returns when no path is
// possible or its arguments are refused.
ivec no_path(idx_t T);

// An L x T matrix of NaN: what a refused BCJR decode returns.
mat no_probabilities(const Shape &sh);

// Work blocks: zu::Block and zu::block (core/work_block.hpp).

}  // namespace zu::trellis
