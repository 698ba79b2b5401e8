// Colour conversion and drawing: literal values of both conversions, every
// colour there and back exactly, the whole-picture path against the
// per-pixel DrawPixel path on SDL surfaces, and loaded pictures of every
// layout brought to 24-bit blue-green-red.
#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/cpu.hpp"
#include "hushmark/colour.hpp"
#include "hushmark/sdl_draw.hpp"
#include "io/scratch_files.hpp"
#include "zu/simd.h"

using hushmark::Display;
using hushmark::planes_pixel;
using hushmark::Rgb;

namespace {

const std::string kSamples = std::string(ZU_SOURCE_DIR) + "/data/hushmark/";

struct Planes {
  mat Y, Cr, Cb;
  Planes(int h, int w) : Y(mat_new(h, w)), Cr(mat_new(h, w)), Cb(mat_new(h, w)) {}
  ~Planes() {
    mat_delete(Y);
    mat_delete(Cr);
    mat_delete(Cb);
  }
};

struct Surface {
  SDL_Surface *s;
  explicit Surface(SDL_Surface *surface) : s(surface) {}
  ~Surface() {
    if (s) SDL_FreeSurface(s);
  }
  const std::uint8_t *row(int i) const { return static_cast<const std::uint8_t *>(s->pixels) + i * s->pitch; }
};

// The display surface hushmark draws into.
SDL_Surface *display_surface(int w, int h) { return SDL_CreateRGBSurface(SDL_SRCALPHA, w, h, 24, 0, 0, 0, 0); }

Planes planes_of_pixel(int r, int g, int b) {
  Planes p(1, 1);
  const std::uint8_t bgr[3] = {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)};
  hushmark::bgr24_to_planes(bgr, 3, p.Y, p.Cr, p.Cb);
  return p;
}

bool operator==(const Rgb &a, const Rgb &b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

TEST(Colour, KnownColoursThereAndBack) {
  {
    // White comes back as 254.968 in each channel: 255 once rounded.
    Planes white = planes_of_pixel(255, 255, 255);
    EXPECT_NEAR(white.Y[0][0], 235.045, 1e-12);
    EXPECT_NEAR(white.Cr[0][0], 128, 1e-12);
    EXPECT_NEAR(white.Cb[0][0], 128, 1e-12);
    EXPECT_NEAR(1.164 * (white.Y[0][0] - 16), 254.968, 0.001);
    EXPECT_TRUE(planes_pixel(white.Y[0][0], white.Cr[0][0], white.Cb[0][0], Display::first) == (Rgb{255, 255, 255}));
  }
  {
    Planes black = planes_of_pixel(0, 0, 0);
    EXPECT_EQ(black.Y[0][0], 16);
    EXPECT_TRUE(planes_pixel(black.Y[0][0], black.Cr[0][0], black.Cb[0][0], Display::first) == (Rgb{0, 0, 0}));
  }
  // Pure green comes back with red about -0.17, green 254.9 and blue about
  // -0.15, pure magenta with red and blue just above 255: rounding shows
  // them as they were. A grey of 230 comes back as 229.97.
  for (Display d : {Display::first, Display::marked}) {
    Planes green = planes_of_pixel(0, 255, 0), magenta = planes_of_pixel(255, 0, 255);
    Planes grey = planes_of_pixel(230, 230, 230);
    EXPECT_TRUE(planes_pixel(green.Y[0][0], green.Cr[0][0], green.Cb[0][0], d) == (Rgb{0, 255, 0}));
    EXPECT_TRUE(planes_pixel(magenta.Y[0][0], magenta.Cr[0][0], magenta.Cb[0][0], d) == (Rgb{255, 0, 255}));
    EXPECT_TRUE(planes_pixel(grey.Y[0][0], grey.Cr[0][0], grey.Cb[0][0], d) == (Rgb{230, 230, 230}));
  }
}

// Every one of the 2^24 colours, through the planes and back, is itself:
// by the first display, by the marked one, and by every row kernel of the
// marked display the machine runs (with the luminance as the planes hold
// it, as after a marking too weak to change anything).
TEST(Colour, EveryColourComesBackAsItWas) {
  constexpr int kRow = 4096;  // 4096 rows of 4096 colours
  std::vector<std::uint8_t> row(3 * kRow), back(3 * kRow);
  Planes p(1, kRow);
  long wrong = 0;
  for (int r = 0; r < 256; ++r)
    for (int g0 = 0; g0 < 256; g0 += 16) {
      for (int k = 0; k < kRow; ++k) {
        row[3 * k] = std::uint8_t(k % 256);        // blue
        row[3 * k + 1] = std::uint8_t(g0 + k / 256);  // green
        row[3 * k + 2] = std::uint8_t(r);         // red
      }
      hushmark::bgr24_to_planes(row.data(), 3 * kRow, p.Y, p.Cr, p.Cb);
      for (Display d : {Display::first, Display::marked}) {
        hushmark::planes_to_bgr24(p.Y, p.Cr, p.Cb, d, back.data(), 3 * kRow);
        wrong += back != row;
      }
      for (int simd = ZU_SIMD_SCALAR; simd <= int(zu::cpu::supported()); ++simd) {
        hushmark::marked_row_to_bgr24(p.Y[0], row.data(), kRow, back.data(), simd);
        wrong += back != row;
      }
      if (wrong > 0) {
        ADD_FAILURE() << "colours with red " << r << " and green " << g0 << " to " << g0 + 15 << " change";
        return;
      }
    }
}

TEST(Colour, MarkedDisplayClampsFirstDisplayWraps) {
  // Y alone moves all three channels by 1.164 (Y - 16): these push them to
  // about 300.5 and -20.5.
  const double high = 16 + 300.5 / 1.164, low = 16 - 20.5 / 1.164;
  EXPECT_TRUE(planes_pixel(high, 128, 128, Display::marked) == (Rgb{255, 255, 255}));
  EXPECT_TRUE(planes_pixel(low, 128, 128, Display::marked) == (Rgb{0, 0, 0}));
  EXPECT_TRUE(planes_pixel(std::nan(""), 128, 128, Display::marked) == (Rgb{0, 0, 0}));
  // Without clamping, 300.5 rounds to 301 and keeps its low 8 bits (45), and
  // -20.5 rounds up to -20, whose low 8 bits are 236.
  EXPECT_TRUE(planes_pixel(high, 128, 128, Display::first) == (Rgb{45, 45, 45}));
  EXPECT_TRUE(planes_pixel(low, 128, 128, Display::first) == (Rgb{236, 236, 236}));
  // Rounding to the nearest: just below 254.5 shows 254, just above 255.
  EXPECT_EQ(planes_pixel(16 + 254.49 / 1.164, 128, 128, Display::marked).red, 254);
  EXPECT_EQ(planes_pixel(16 + 254.51 / 1.164, 128, 128, Display::marked).red, 255);
}

TEST(Colour, DrawPixelWritesTheMappedColourAtEveryPixelSize) {
  SDL_Color palette[4] = {{0, 0, 0, 0}, {10, 20, 30, 0}, {200, 100, 50, 0}, {255, 255, 255, 0}};
  for (int depth : {8, 16, 24, 32}) {
    Surface s(SDL_CreateRGBSurface(SDL_SWSURFACE, 5, 4, depth, 0, 0, 0, 0));
    ASSERT_NE(s.s, nullptr) << depth;
    if (depth == 8) SDL_SetColors(s.s, palette, 0, 4);
    std::memset(s.s->pixels, 0xA5, std::size_t(s.s->pitch) * 4);
    // Channels past 8 bits keep their low byte: 256 + 200 is 200.
    DrawPixel(s.s, 3, 2, 256 + 200, 100, 50);
    const int bpp = s.s->format->BytesPerPixel;
    const Uint32 color = SDL_MapRGB(s.s->format, 200, 100, 50);
    std::vector<std::uint8_t> expected(std::size_t(s.s->pitch) * 4, 0xA5);
    for (int b = 0; b < bpp; ++b) expected[std::size_t(2 * s.s->pitch + 3 * bpp + b)] = std::uint8_t(color >> (8 * b));
    const auto *pixels = static_cast<const std::uint8_t *>(s.s->pixels);
    EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + expected.size()), expected) << depth;
  }
  // The display surface holds blue, green, red in memory order.
  Surface display(display_surface(2, 1));
  DrawPixel(display.s, 1, 0, 1, 2, 3);
  EXPECT_EQ(display.row(0)[3], 3);
  EXPECT_EQ(display.row(0)[4], 2);
  EXPECT_EQ(display.row(0)[5], 1);
}

// Planes with ordinary values and the awkward ones: out of range, not a
// number, infinities, signed zeros and values a hair from a byte boundary.
void fill_awkward(Planes &p, unsigned seed) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> u(-40, 300);
  const double special[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), -0.0, 0.0, 16, 128, 255.0000001, -1e300};
  const idx_t h = mat_height(p.Y), w = mat_width(p.Y);
  for (idx_t i = 0; i < h; ++i)
    for (idx_t j = 0; j < w; ++j) {
      mat m[3] = {p.Y, p.Cr, p.Cb};
      for (mat plane : m) plane[i][j] = g() % 7 == 0 ? special[g() % 9] : u(g);
    }
}

// Each kernel of the marked display the machine runs (scalar, SSE2, AVX2,
// AVX-512) on rows of every length up to a few vectors: the bytes of
// planes_pixel on the planes of the same picture for every pixel, awkward
// luminance values included, and not one byte written past the row (nor
// read past it: the picture row is a vector of its exact size).
TEST(Colour, EveryRowKernelGivesThePixelByPixelBytes) {
  std::mt19937 g(11);
  for (int simd = ZU_SIMD_SCALAR; simd <= int(zu::cpu::supported()); ++simd)
    for (int w = 0; w <= 41; ++w) {
      Planes p(1, std::max(w, 1));
      fill_awkward(p, unsigned(100 + w));
      std::vector<std::uint8_t> picture(3 * std::size_t(w));
      for (std::uint8_t &byte : picture) byte = std::uint8_t(g() % 5 == 0 ? 255 * (g() % 2) : g());
      Planes chroma(1, std::max(w, 1));
      if (w > 0) hushmark::bgr24_to_planes(picture.data(), 3 * w, chroma.Y, chroma.Cr, chroma.Cb);
      std::vector<std::uint8_t> expected(3 * std::size_t(w) + 32, 0xC3), row(expected);
      for (int j = 0; j < w; ++j) {
        const Rgb c = planes_pixel(p.Y[0][j], chroma.Cr[0][j], chroma.Cb[0][j], Display::marked);
        expected[3 * std::size_t(j)] = std::uint8_t(c.blue);
        expected[3 * std::size_t(j) + 1] = std::uint8_t(c.green);
        expected[3 * std::size_t(j) + 2] = std::uint8_t(c.red);
      }
      hushmark::marked_row_to_bgr24(p.Y[0], picture.data(), w, row.data(), simd);
      EXPECT_EQ(row, expected) << "kernel " << zu::cpu::name(zu::cpu::Level(simd)) << ", " << w << " pixels";
    }
}

TEST(Colour, WholePictureEqualsDrawPixelByteForByte) {
  for (int w : {1, 2, 7, 64}) {
    Planes p(5, w);
    fill_awkward(p, unsigned(w));
    Surface fast(display_surface(w, 5)), slow(display_surface(w, 5));
    ASSERT_TRUE(hushmark::is_bgr24(fast.s));
    hushmark::planes_to_bgr24(p.Y, p.Cr, p.Cb, Display::marked, static_cast<std::uint8_t *>(fast.s->pixels),
                              fast.s->pitch);
    hushmark::reference::draw_planes_per_pixel(slow.s, p.Y, p.Cr, p.Cb, Display::marked);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(0, std::memcmp(fast.row(i), slow.row(i), std::size_t(3 * w))) << "width " << w << " row " << i;
  }
  // The first display of planes made from real pixels.
  Planes p(3, 5);
  std::vector<std::uint8_t> bgr(3 * 5 * 3);
  for (std::size_t k = 0; k < bgr.size(); ++k) bgr[k] = std::uint8_t(k * 37 + 11);
  hushmark::bgr24_to_planes(bgr.data(), 15, p.Y, p.Cr, p.Cb);
  Surface fast(display_surface(5, 3)), slow(display_surface(5, 3));
  hushmark::planes_to_bgr24(p.Y, p.Cr, p.Cb, Display::first, static_cast<std::uint8_t *>(fast.s->pixels),
                            fast.s->pitch);
  hushmark::reference::draw_planes_per_pixel(slow.s, p.Y, p.Cr, p.Cb, Display::first);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(0, std::memcmp(fast.row(i), slow.row(i), 15));
}

// The pixels of a 24-bit BMP as stored: rows bottom-up, padded to 4 bytes.
std::vector<std::uint8_t> bmp_bgr_top_down(const std::string &path, int &w, int &h) {
  scratch::Bytes b = scratch::read_bytes(path);
  auto u32 = [&](std::size_t at) { return std::uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24); };
  const std::uint32_t offset = u32(10);
  w = int(u32(18));
  h = int(u32(22));
  const std::size_t stride = (std::size_t(w) * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> out;
  for (int i = h - 1; i >= 0; --i) out.insert(out.end(), &b[offset + i * stride], &b[offset + i * stride + 3 * w]);
  return out;
}

std::vector<std::uint8_t> converted_bytes(const std::string &path) {
  Surface loaded(IMG_Load(path.c_str()));
  if (!loaded.s) return {};
  Surface bgr(hushmark::to_bgr24(loaded.s));
  if (!bgr.s || !hushmark::is_bgr24(bgr.s)) return {};
  std::vector<std::uint8_t> out;
  for (int i = 0; i < bgr.s->h; ++i) out.insert(out.end(), bgr.row(i), bgr.row(i) + 3 * bgr.s->w);
  return out;
}

TEST(Colour, AnyLoadedPictureBecomesBlueGreenRedBytes) {
  int w, h;
  const std::string rose = kSamples + "rose.bmp";
  const std::vector<std::uint8_t> stored = bmp_bgr_top_down(rose, w, h);
  ASSERT_EQ(w, 301);
  ASSERT_EQ(h, 197);
  EXPECT_EQ(converted_bytes(rose), stored);

  // The same colours as PNG with an alpha channel, and a palette picture
  // against its own 24-bit copy.
  scratch::Folder dir;
  const std::string png = dir.path("rose.png"), pal = dir.path("pal.bmp"), pal24 = dir.path("pal24.bmp");
  const std::string convert = "convert '" + rose + "' -alpha set -channel A -evaluate set 50% +channel 'PNG32:" +
                              png + "' && convert '" + rose + "' -colors 16 -type Palette 'BMP3:" + pal +
                              "' && convert '" + pal + "' -type TrueColor 'BMP3:" + pal24 + "'";
  ASSERT_EQ(std::system(convert.c_str()), 0);
  EXPECT_EQ(converted_bytes(png), stored);
  const std::vector<std::uint8_t> palette = converted_bytes(pal);
  EXPECT_EQ(palette, bmp_bgr_top_down(pal24, w, h));
  EXPECT_EQ(palette.size(), stored.size());
}

// Surfaces that are not blue-green-red bytes are drawn from such bytes
// through DrawPixel: every layout reads back the colours it was given, and
// the padding at the end of a staging row is never read as a pixel.
TEST(Colour, BgrBytesReachSurfacesOfOtherLayouts) {
  const int w = 3, h = 2, pitch = 3 * w + 2;
  std::vector<std::uint8_t> bytes(std::size_t(pitch) * h, 0xEE);
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j)
      for (int c = 0; c < 3; ++c) bytes[std::size_t(i) * pitch + 3 * j + c] = std::uint8_t(40 * i + 60 * j + 17 * c + 5);
  struct Layout {
    int depth;
    Uint32 r, g, b;
  } layouts[] = {{24, 0x0000ff, 0x00ff00, 0xff0000}, {32, 0, 0, 0}, {32, 0x000000ff, 0x0000ff00, 0x00ff0000}};
  for (const Layout &l : layouts) {
    SCOPED_TRACE(l.depth);
    Surface s(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, l.depth, l.r, l.g, l.b, 0));
    ASSERT_NE(s.s, nullptr);
    ASSERT_FALSE(hushmark::is_bgr24(s.s));
    hushmark::put_bgr_bytes(s.s, bytes.data(), pitch);
    for (int i = 0; i < h; ++i)
      for (int j = 0; j < w; ++j) {
        Uint32 pixel = 0;
        std::memcpy(&pixel, s.row(i) + j * s.s->format->BytesPerPixel, s.s->format->BytesPerPixel);
        Uint8 r, g, b;
        SDL_GetRGB(pixel, s.s->format, &r, &g, &b);
        const std::uint8_t *want = &bytes[std::size_t(i) * pitch + 3 * j];
        EXPECT_EQ(b, want[0]) << i << "," << j;
        EXPECT_EQ(g, want[1]) << i << "," << j;
        EXPECT_EQ(r, want[2]) << i << "," << j;
      }
  }
}

}  // namespace
