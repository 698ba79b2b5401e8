// Drives the vector growth operations with arbitrary sequences of pushes,
// insertions, deletions and length changes.
#include <cstddef>
#include <cstdint>

#include "zu/vec_storage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  ivec v = ivec_null;
  for (std::size_t k = 0; k + 1 < size; k += 2) {
    int arg = data[k + 1];
    idx_t n = ivec_length(v);
    switch (data[k] % 5) {
      case 0: ivec_push(v, arg); break;
      case 1: ivec_ins(v, n ? arg % (n + 1) : 0, arg); break;
      case 2: if (n) ivec_del(v, arg % n); break;
      case 3: ivec_set_length(v, arg); break;
      case 4: ivec_set_length_max(v, arg); break;
    }
    if (ivec_length(v) > ivec_length_max(v)) __builtin_trap();
  }
  ivec_delete(v);
  return 0;
}
