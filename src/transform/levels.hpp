// Level arithmetic shared by the one- and two-dimensional wavelets, and their
// one-shot forms.
#ifndef ZU_TRANSFORM_LEVELS_HPP
#define ZU_TRANSFORM_LEVELS_HPP

#include <cstdlib>
#include <initializer_list>

#include "transform/lifting.hpp"
#include "zu/diagnostics.h"

namespace zu::lifting {

// ceil(n / 2^k): the length of a line after k levels, without overflow for
// any k.
inline index ceil_shift(index n, int k) {
  if (k >= 62) return n > 0 ? 1 : 0;
  return (n + (index(1) << k) - 1) >> k;
}

// The levels that split something: while some dimension still has two
// samples or more. The levels after them would only pass single samples
// through, so they are not computed.
inline int effective_levels(int levels, std::initializer_list<index> sizes) {
  int j = 0;
  for (; j < levels; ++j) {
    bool splits = false;
    for (index n : sizes) splits = splits || ceil_shift(n, j) > 1;
    if (!splits) break;
  }
  return j;
}

// A transform through a private object created and deleted inside the call:
// W is the wavelet class, made by `make` on malloc'd storage.
template <class Result, class W, class Input>
Result transform_once(W *(*make)(W *, int, const zu_wavelet_lifting_t *, int), const zu_wavelet_lifting_t *lifting,
                      int levels, Input input, bool forward) {
  W *storage = static_cast<W *>(std::malloc(sizeof(W)));
  if (!storage) {
    zu_warning("out of memory: no room for a transform object");
    return nullptr;
  }
  W *w = make(storage, 0, lifting, levels);
  auto *t = &w->super;
  auto r = forward ? t->transform(t, input) : t->itransform(t, input);
  t->super.destructor(&t->super);
  return reinterpret_cast<Result>(r);
}

}  // namespace zu::lifting

#endif  // ZU_TRANSFORM_LEVELS_HPP
