// A convolutional code owned by a test, made from generator rows through
// the object's own creation call. The test's generator matrix is released
// at once, so the code must work from its own copy.
#pragma once

#include <cstdlib>
#include <memory>

#include "support/matrices.hpp"
#include "zu/convcode.h"

namespace zu_test {

struct CodeDeleter {
  void operator()(zu_convolutional_code_t *c) const { c->super.destructor(&c->super); }
};
using Code = std::unique_ptr<zu_convolutional_code_t, CodeDeleter>;

inline Code make_code(const IRows &g, int feedback = 0) {
  imat m = make_imat(g);
  auto *storage = static_cast<zu_convolutional_code_t *>(std::malloc(sizeof(zu_convolutional_code_t)));
  Code c(zu_convolutional_code_t_instanciate(storage, 0, m, feedback));
  imat_delete(m);
  return c;
}

}  // namespace zu_test
