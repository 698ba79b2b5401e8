// Colour conversion between 8-bit pixels and the planes the experiment
// works on: luminance Y and the colour differences Cr and Cb (studio-range
// BT.601 with its coefficients rounded to three decimals), in double
// precision, rounded only where the planes become bytes again. The
// coefficients make the way back off by at most 0.17 (pure magenta comes
// back as 255.14, pure green's red as -0.17), so rounding to the nearest
// byte gives every one of the 2^24 colours back as it was: the unmarked
// picture is shown with exactly the file's pixels. (Truncating, as earlier
// versions did, showed a grey of 230 as 229 and most colours a level
// darker.)
//
// Pixels are 24-bit, bytes blue, green, red in memory order (the layout of a
// 24-bit BMP on a little-endian machine); rows are `pitch` bytes apart.
#pragma once

#include <cstdint>

#include "zu/mat_storage.h"

namespace hushmark {

// The colour differences of one pixel, as the planes hold them.
inline double cr_of(double R, double G, double B) { return 0.439 * R - 0.368 * G - 0.071 * B + 128; }
inline double cb_of(double R, double G, double B) { return -0.148 * R - 0.291 * G + 0.439 * B + 128; }

// Fills Y, Cr and Cb (height x width matrices) from the pixels:
//   Y  =  0.257 R + 0.504 G + 0.098 B + 16
//   Cr =  0.439 R - 0.368 G - 0.071 B + 128
//   Cb = -0.148 R - 0.291 G + 0.439 B + 128
void bgr24_to_planes(const std::uint8_t *pixels, int pitch, mat Y, mat Cr, mat Cb);

// How a channel value becomes a byte: rounded to the nearest integer,
// halves up.
enum class Display {
  // Straight after bgr24_to_planes: rounded to 16 bits, low 8 bits kept
  // (the round trip keeps every value within 0.17 of a byte value).
  first,
  // After marking: clamped to 0..255, then rounded. A value that is not a
  // number shows 0.
  marked,
};

struct Rgb {
  int red, green, blue;  // 0 to 255
};

// One pixel back to 8-bit channels, with E = 1.164 (Y - 16):
//   red   = E + 1.596 (Cr - 128)
//   green = E - 0.813 (Cr - 128) - 0.391 (Cb - 128)
//   blue  = E + 2.018 (Cb - 128)
Rgb planes_pixel(double y, double cr, double cb, Display display);

// Every pixel of the planes through planes_pixel, written as blue, green,
// red bytes (the first display, and the pixel-by-pixel form the redraw is
// held to).
void planes_to_bgr24(mat Y, mat Cr, mat Cb, Display display, std::uint8_t *pixels, int pitch);

// One row of the marked display: n pixels from the luminance row y and the
// picture's own row of blue, green, red bytes `picture`, written as 3 n
// blue, green, red bytes at bgr. Cr and Cb are computed again from the
// picture's bytes (cr_of, cb_of) instead of read from the planes: three
// bytes a pixel instead of sixteen, and the same doubles. `simd` (a ZU_SIMD_
// level of zu/simd.h, usually zu_simd_level()) names the widest vector
// kernel the call may use; the processor must have it. Every kernel gives
// the bytes of planes_pixel, bit for bit.
void marked_row_to_bgr24(const double *y, const std::uint8_t *picture, idx_t n, std::uint8_t *bgr, int simd);

}  // namespace hushmark
