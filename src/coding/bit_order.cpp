// The common bit order: each step's bits reversed, in whole frames of n
// coded or k information bits per step, or in punctured frames whose
// steps keep as many bits as their pattern column has ones.
#include "zu/bit_order.h"

#include <algorithm>

#include "coding/puncture_pattern.hpp"
#include "core/storage.hpp"
#include "zu/diagnostics.h"

namespace zu::coding {
namespace {

// A copy of frame with each group of the given sizes reversed; group(g)
// is the size of group g. Refused when the frame does not end with a group.
template <class T, class Group> T *reverse_groups(const char *me, T *frame, Group group) {
  if (!frame) {
    zu_warning("%s: no frame", me);
    return nullptr;
  }
  const idx_t length = zu::length(frame);
  idx_t g = 0, at = 0;
  while (at < length) {
    const idx_t size = group(g++);
    if (at + size > length) {
      zu_warning("%s: %d values do not end with a whole step", me, int(length));
      return nullptr;
    }
    at += size;
  }
  T *out = alloc<T>(length);
  if (!out) return nullptr;
  at = 0;
  for (idx_t i = 0; at < length; i++) {
    const idx_t size = group(i);
    std::reverse_copy(frame + at, frame + at + size, out + at);
    at += size;
  }
  return out;
}

// Steps of `per_step` elements (n coded or k information bits).
template <class T> T *reverse_steps(const char *me, zu_convolutional_code_t *code, T *frame, bool coded) {
  if (!code) {
    zu_warning("%s: no code", me);
    return nullptr;
  }
  const idx_t per_step = coded ? code->n : code->k;
  return reverse_groups(me, frame, [per_step](idx_t) { return per_step; });
}

template <class T> T *reverse_punctured(const char *me, imat pattern, T *frame) {
  Pattern p;
  if (!read_pattern(me, pattern, p)) return nullptr;
  return reverse_groups(me, frame, [&p](idx_t t) { return idx_t(p.column_ones[std::size_t(t % p.P)]); });
}

}  // namespace
}  // namespace zu::coding

using zu::coding::reverse_punctured;
using zu::coding::reverse_steps;

extern "C" {

bvec zu_coded_bits_to_common(zu_convolutional_code_t *code, bvec bits) {
  return reverse_steps("zu_coded_bits_to_common", code, bits, true);
}
bvec zu_coded_bits_from_common(zu_convolutional_code_t *code, bvec bits) {
  return reverse_steps("zu_coded_bits_from_common", code, bits, true);
}
vec zu_coded_values_to_common(zu_convolutional_code_t *code, vec values) {
  return reverse_steps("zu_coded_values_to_common", code, values, true);
}
vec zu_coded_values_from_common(zu_convolutional_code_t *code, vec values) {
  return reverse_steps("zu_coded_values_from_common", code, values, true);
}

bvec zu_information_bits_to_common(zu_convolutional_code_t *code, bvec bits) {
  return reverse_steps("zu_information_bits_to_common", code, bits, false);
}
bvec zu_information_bits_from_common(zu_convolutional_code_t *code, bvec bits) {
  return reverse_steps("zu_information_bits_from_common", code, bits, false);
}
vec zu_information_values_to_common(zu_convolutional_code_t *code, vec values) {
  return reverse_steps("zu_information_values_to_common", code, values, false);
}
vec zu_information_values_from_common(zu_convolutional_code_t *code, vec values) {
  return reverse_steps("zu_information_values_from_common", code, values, false);
}

bvec zu_punctured_bits_to_common(imat pattern, bvec bits) {
  return reverse_punctured("zu_punctured_bits_to_common", pattern, bits);
}
bvec zu_punctured_bits_from_common(imat pattern, bvec bits) {
  return reverse_punctured("zu_punctured_bits_from_common", pattern, bits);
}
vec zu_punctured_values_to_common(imat pattern, vec values) {
  return reverse_punctured("zu_punctured_values_to_common", pattern, values);
}
vec zu_punctured_values_from_common(imat pattern, vec values) {
  return reverse_punctured("zu_punctured_values_from_common", pattern, values);
}

}  // extern "C"
