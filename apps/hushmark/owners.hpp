// Owners of what the library hands out: each matrix, vector or wavelet
// object is released by its own function when its owner goes, on every path
// out of a scope. Allocations are checked where they are made: an owner that
// holds null means memory ran out (the library has said so on stderr).
#pragma once

#include <memory>

#include "zu/mat_storage.h"
#include "zu/vec_storage.h"
#include "zu/wavelet2D.h"

namespace hushmark {

struct MatRelease {
  void operator()(mat m) const { mat_delete(m); }
};
struct VecRelease {
  void operator()(vec v) const { vec_delete(v); }
};
struct BvecRelease {
  void operator()(bvec v) const { bvec_delete(v); }
};
struct Wavelet2DRelease {
  void operator()(zu_wavelet2D_t *w) const { zu_wavelet2D_delete(w); }
};

// unique_ptr<double *> holds a double ** (a mat), unique_ptr<double> a vec.
using MatOwner = std::unique_ptr<double *, MatRelease>;
using VecOwner = std::unique_ptr<double, VecRelease>;
using BvecOwner = std::unique_ptr<byte, BvecRelease>;
using Wavelet2DOwner = std::unique_ptr<zu_wavelet2D_t, Wavelet2DRelease>;

}  // namespace hushmark
