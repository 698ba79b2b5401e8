// One screen's computation: the redraw an arrow key costs must give the
// bytes of the literal path (mark the whole transform, invert it with a fresh
// 9/7 object, convert every pixel through DrawPixel), and the analysis of an
// image screen writes its console lines and dumps.
#include "hushmark/screen_model.hpp"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/cpu.hpp"
#include "hushmark/sdl_draw.hpp"
#include "io/scratch_files.hpp"
#include "zu/wavelet2D.h"

using hushmark::Display;
using hushmark::ScreenModel;
using hushmark::SubbandChoice;

namespace {

// A smooth picture with some texture, so that every subband has content.
std::vector<std::uint8_t> picture(int w, int h, int pitch) {
  std::vector<std::uint8_t> bgr(std::size_t(pitch) * h, 0xEE);
  std::mt19937 g(5);
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j)
      for (int c = 0; c < 3; ++c)
        bgr[std::size_t(i * pitch + 3 * j + c)] = std::uint8_t(128 + 100 * std::sin(0.2 * i + 0.13 * j + c) + g() % 20);
  return bgr;
}

struct Surface {
  SDL_Surface *s;
  Surface(int w, int h) : s(SDL_CreateRGBSurface(SDL_SRCALPHA, w, h, 24, 0, 0, 0, 0)) {}
  ~Surface() { SDL_FreeSurface(s); }
  std::uint8_t *pixels() const { return static_cast<std::uint8_t *>(s->pixels); }
};

bool same_pixels(const Surface &a, const Surface &b) {
  for (int i = 0; i < a.s->h; ++i)
    if (std::memcmp(a.pixels() + i * a.s->pitch, b.pixels() + i * b.s->pitch, std::size_t(3 * a.s->w)) != 0)
      return false;
  return true;
}

TEST(ScreenModel, RedrawGivesTheBytesOfTheLiteralPath) {
  const int w = 45, h = 31, pitch = 3 * w + 1;
  const std::vector<std::uint8_t> bgr = picture(w, h, pitch);
  mat Y = mat_new(h, w), Cr = mat_new(h, w), Cb = mat_new(h, w);
  hushmark::bgr24_to_planes(bgr.data(), pitch, Y, Cr, Cb);
  struct Case {
    SubbandChoice choice;
    double a, b;
  } cases[] = {
      {{3, 1, 2, 3}, 0.8, 2.0},   {{3, 2, 1, 1}, 0.05, 9.0}, {{4, 3, 3, 2}, 0.001, 0.5},
      {{2, 2, 4, 1}, 1e9, 1e9},   // saturates: every channel clamps
      {{0, 0, 0, 0}, 5, 5},       // the introduction and closing screens
  };
  for (const Case &c : cases) {
    const std::unique_ptr<ScreenModel> made = ScreenModel::make(bgr.data(), pitch, w, h, c.choice);
    ASSERT_TRUE(made);
    ScreenModel &model = *made;
    ASSERT_TRUE(model.draw_noise());
    Surface fast(w, h), literal(w, h);

    model.draw_unmarked(fast.pixels(), fast.s->pitch);
    hushmark::reference::draw_planes_per_pixel(literal.s, Y, Cr, Cb, Display::first);
    EXPECT_TRUE(same_pixels(fast, literal)) << "first display";

    mat marked = mat_new(h, w);
    for (double a : {c.a, c.a / 4}) {
      ASSERT_TRUE(model.redraw(a, c.b, fast.pixels(), fast.s->pitch));
      hushmark::add_dwt_sb_smooth(marked, model.transformed_noise(), model.transform(), c.choice.level,
                                  c.choice.orientation, a, c.b, c.choice.curve);
      mat rebuilt = zu_idwt2D(marked, zu_wavelet_lifting_97, c.choice.nb_levels);
      hushmark::reference::draw_planes_per_pixel(literal.s, rebuilt, Cr, Cb, Display::marked);
      mat_delete(rebuilt);
      EXPECT_TRUE(same_pixels(fast, literal)) << "levels " << c.choice.nb_levels << " subband " << c.choice.level
                                              << "," << c.choice.orientation << " a " << a;
    }
    mat_delete(marked);
  }
  mat_delete(Y);
  mat_delete(Cr);
  mat_delete(Cb);
}

TEST(ScreenModel, AnalysisPrintsTheSubbandStatisticsAndWritesTheDumps) {
  scratch::Folder dir;
  std::filesystem::create_directories(dir.path("_sb"));
  const int w = 40, h = 24;
  const std::vector<std::uint8_t> bgr = picture(w, h, 3 * w);
  const std::unique_ptr<ScreenModel> model = ScreenModel::make(bgr.data(), 3 * w, w, h, {3, 2, 1, 1});
  ASSERT_TRUE(model);
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.dir());
  scratch::Printed p = scratch::capture([&] { EXPECT_TRUE(model->analyse("pic.bmp")); });
  std::filesystem::current_path(here);
  // Levels 1 to 4 of the top-left block, then the marked subband: five pairs.
  EXPECT_EQ(scratch::count_of(p.out, "stdev: "), 5);
  EXPECT_EQ(scratch::count_of(p.out, "SB range: ["), 5);
  EXPECT_EQ(p.err, "");
  for (int l = 1; l <= 4; ++l) {
    const scratch::Bytes dump = scratch::read_bytes(dir.path("_sb/sb_pic.bmp_" + std::to_string(l) + "_4.tim"));
    const int rows = int(std::nearbyint(h / std::pow(2.0, l)));
    EXPECT_EQ(scratch::count_of(std::string(dump.begin(), dump.end()), "\n"), rows) << l;
  }
  const scratch::Bytes all = scratch::read_bytes(dir.path("dwt_pic.bmp.tim"));
  const std::string text(all.begin(), all.end());
  EXPECT_EQ(scratch::count_of(text, "\n"), h);
  EXPECT_EQ(scratch::count_of(text, "\t"), w * h);
  // The dump holds the marking transform itself.
  char first[64];
  std::snprintf(first, sizeof first, "%lf\t", model->transform()[0][0]);
  EXPECT_EQ(text.rfind(first, 0), 0u);
}

// Every kernel of the marked display the machine runs, in the whole redraw
// of a picture whose rows are no multiple of any vector width, against the
// narrowest one.
TEST(ScreenModel, RedrawGivesTheSameBytesAtEveryVectorWidth) {
  const int w = 77, h = 19, pitch = 3 * w + 3;
  const std::vector<std::uint8_t> bgr = picture(w, h, pitch);
  const std::unique_ptr<ScreenModel> model = ScreenModel::make(bgr.data(), pitch, w, h, {3, 1, 2, 1});
  ASSERT_TRUE(model);
  ASSERT_TRUE(model->draw_noise());
  std::vector<std::vector<std::uint8_t>> drawn;
  for (zu::cpu::Level cap : {zu::cpu::Level::scalar, zu::cpu::Level::sse2, zu::cpu::Level::avx2,
                             zu::cpu::Level::avx512}) {
    if (cap > zu::cpu::supported()) break;
    zu::cpu::limit(cap);
    std::vector<std::uint8_t> pixels(std::size_t(pitch) * h, 0x5A);
    ASSERT_TRUE(model->redraw(40, 3, pixels.data(), pitch));
    drawn.push_back(pixels);
  }
  zu::cpu::limit(zu::cpu::Level::avx512);
  for (std::size_t k = 1; k < drawn.size(); ++k) EXPECT_TRUE(drawn[k] == drawn[0]) << zu::cpu::name(zu::cpu::Level(k));
}

// ---- memory running out, in a child process with its address space capped ----

// The address sanitizer reserves the address space a cap would take away.
#if !defined(__SANITIZE_ADDRESS__)
rlim_t address_space_in_use() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return rlim_t(std::stoull(line.substr(7))) * 1024;
  return 0;
}

// A 2048 x 2048 screen needs about 215 MiB at most while its model is made
// and some 290 MiB held once its noise is drawn: with 96 MiB left no model
// can be made, and with 256 MiB a model is made but its noise is refused.
// Either refusal must be an answer (null, false) with the allocator's
// warning, never a write through a block that was not given; redraw() then
// refuses too and leaves the pixels alone. The exit status names the first
// step that went wrong.
void screen_beyond_the_cap(rlim_t room) {
  const int w = 2048, h = 2048;
  std::vector<std::uint8_t> bgr(std::size_t(3) * w * h, 100), pixels(std::size_t(3) * w * 2, 7);
  const rlim_t cap = address_space_in_use() + room;
  const struct rlimit limit = {cap, cap};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
  const std::unique_ptr<ScreenModel> model = ScreenModel::make(bgr.data(), 3 * w, w, h, {4, 1, 2, 1});
  if (room < (rlim_t(128) << 20)) std::_Exit(model ? 4 : 0);
  if (!model) std::_Exit(5);
  if (model->draw_noise()) std::_Exit(6);
  // Only the first two rows of pixels exist: a redraw that went ahead
  // anyway would write past them.
  if (model->redraw(1, 1, pixels.data(), 3 * w)) std::_Exit(7);
  std::_Exit(pixels == std::vector<std::uint8_t>(pixels.size(), 7) ? 0 : 8);
}

#endif

TEST(ScreenModelDeathTest, MemoryRunningOutIsAnAnswerNotACrash) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves the address space a cap would take away";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(screen_beyond_the_cap(rlim_t(96) << 20), ::testing::ExitedWithCode(0), "out of memory");
  EXPECT_EXIT(screen_beyond_the_cap(rlim_t(256) << 20), ::testing::ExitedWithCode(0), "out of memory");
#endif
}

}  // namespace
