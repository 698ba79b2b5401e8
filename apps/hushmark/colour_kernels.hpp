// The vector kernels of the marked display's row conversion, one per
// instruction set; colour.cpp chooses among them. Each computes every pixel
// with planes_pixel's operations in its order, without contraction, so all
// give the same bytes. They convert a prefix of the row and return how many
// pixels they did: the caller finishes the row one pixel at a time.
#pragma once

#include <cstdint>

#include "zu/types.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define HUSHMARK_WIDE_KERNELS 1
#endif

namespace hushmark::kernels {

#ifdef HUSHMARK_WIDE_KERNELS
idx_t marked_row_avx2(const double *y, const std::uint8_t *picture, idx_t n, std::uint8_t *bgr);
idx_t marked_row_avx512(const double *y, const std::uint8_t *picture, idx_t n, std::uint8_t *bgr);
#endif

}  // namespace hushmark::kernels
