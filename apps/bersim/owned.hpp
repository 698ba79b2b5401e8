// The library's vectors, matrices and generators held by bersim's objects,
// released however the scope is left (the decoders may throw
// std::bad_alloc).
#pragma once

#include <memory>

#include "zu/generator.h"
#include "zu/mat_storage.h"
#include "zu/siso.h"
#include "zu/turbo.h"
#include "zu/vec_storage.h"

namespace bersim {

// One deleter serves all the aliases below: unique_ptr hands over its stored pointer and that
// pointer's type picks the overload, so a double * reaches vec_delete and a double ** reaches
// mat_delete. unique_ptr skips the call when it holds null.
struct Release_library_object {
  void operator()(double *v) const { vec_delete(v); }
  void operator()(byte *v) const { bvec_delete(v); }
  void operator()(cplx *v) const { cvec_delete(v); }
  void operator()(int **m) const { imat_delete(m); }
  void operator()(double **m) const { mat_delete(m); }
  void operator()(zu_generator_t *g) const { zu_generator_delete(g); }
  void operator()(zu_turbo_code_t *c) const { zu_turbo_code_delete(c); }
  void operator()(zu_turbo_decoder_t *d) const { zu_turbo_decoder_delete(d); }
};

using Owned_vec = std::unique_ptr<double, Release_library_object>;
using Owned_bvec = std::unique_ptr<byte, Release_library_object>;
using Owned_cvec = std::unique_ptr<cplx, Release_library_object>;
using Owned_imat = std::unique_ptr<int *, Release_library_object>;
using Owned_mat = std::unique_ptr<double *, Release_library_object>;
using Owned_generator = std::unique_ptr<zu_generator_t, Release_library_object>;
using Owned_turbo_code = std::unique_ptr<zu_turbo_code_t, Release_library_object>;
using Owned_turbo_decoder = std::unique_ptr<zu_turbo_decoder_t, Release_library_object>;

// The struct is held by value and only what its members point to is released, hence a destructor
// here and not another unique_ptr alias. The members start null, so none is indeterminate if the
// scope ends before they are filled.
struct Owned_llrs {
  zu_siso_llrs_t llrs{nullptr, nullptr, nullptr, nullptr};
  Owned_llrs() = default;
  // A copy would hold the same pointers and release them a second time. Declaring these also
  // suppresses the implicit moves, so pass the object by reference.
  Owned_llrs(const Owned_llrs &) = delete;
  Owned_llrs &operator=(const Owned_llrs &) = delete;
  ~Owned_llrs() { zu_siso_llrs_delete(&llrs); }
};

}  // namespace bersim
