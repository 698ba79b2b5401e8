// The report's noise amplitude against hushmark's own marking: run on the
// logs of two sessions, the report must give for each accepted picture the
// RMS luminance change (before any rounding to pixels) that hushmark's
// screen makes with the levels of the playlist the session ran, here its
// mean over 64 draws of the noise.
//
// The rose's entry is the sample playlist's: 301 x 197 pixels, 3 levels, the
// diagonal detail of level 1, where a transform of the subband's level alone
// once added five times the noise (the rounded rectangle took in a low-pass
// coefficient). The sky's top-left block at level 2 of 4 levels holds the
// coarser bands of the deeper transform at any size; with the square curve
// their few strong coefficients take most of the gain, so one draw departs
// from the mean by some 3.4 %, and the report's 16 draws and this test's 64
// by under 1 %.
#include <SDL/SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "hushmark/marking.hpp"
#include "hushmark/playlist.hpp"
#include "hushmark/screen_model.hpp"
#include "hushmark/sdl_draw.hpp"
#include "hushmark_report/report_run.hpp"
#include "io/scratch_files.hpp"
#include "zu/random.h"
#include "zu/wavelet2D.h"

namespace fs = std::filesystem;

namespace {

// Draws of the noise as an observer gets them (hushmark seeds from the
// clock; fixed seeds stand for it here).
constexpr int kObserverSeed = 7031, kObserverDraws = 64;

struct Accepted {
  const char *picture, *subband;
  int level, orientation;
  double acoef, bcoef;
};

// The mean square change hushmark's screen makes to the picture's luminance
// with these coefficients, its transforms having `levels` levels.
double hushmarks_own_change(const std::string &path, int levels, const Accepted &a, int curve) {
  hushmark::SurfaceOwner loaded(IMG_Load(path.c_str()));
  if (!loaded) return NAN;
  hushmark::SurfaceOwner bgr(hushmark::to_bgr24(loaded.get()));
  const int w = bgr->w, h = bgr->h;
  const auto model = hushmark::ScreenModel::make(static_cast<const std::uint8_t *>(bgr->pixels), bgr->pitch, w, h,
                                                 {levels, a.level, a.orientation, curve});
  hushmark::MatOwner field(mat_new(h, w)), marked(mat_new(h, w));
  double square = 0;
  for (int draw = 0; draw < kObserverDraws; ++draw) {
    zu_seed(kObserverSeed + draw);
    hushmark::create_noise(field.get(), w, h);
    hushmark::MatOwner noise(zu_dwt2D(field.get(), zu_wavelet_lifting_97, levels));
    const auto marker = hushmark::SubbandMarker::make(noise.get(), model->transform(), a.level, a.orientation, curve);
    marker->fill(marked.get());
    marker->mark(marked.get(), a.acoef, a.bcoef);
    hushmark::MatOwner luminance(zu_idwt2D(marked.get(), zu_wavelet_lifting_97, levels));
    for (int i = 0; i < h; ++i)
      for (int j = 0; j < w; ++j) square += std::pow(luminance.get()[i][j] - model->luminance()[i][j], 2);
  }
  return std::sqrt(square / (double(w) * h * kObserverDraws));
}

TEST(SessionNoise, EqualsTheChangeOfHushmarksMarkingWithThePlaylistsLevels) {
  scratch::Folder dir;
  fs::create_directories(dir.path("exp/_output"));
  for (const char *name : {"rose.bmp", "sky.bmp"})
    fs::copy_file(std::string(ZU_SOURCE_DIR) + "/data/hushmark/" + name, dir.path(std::string("exp/") + name));
  const struct {
    const char *playlist, *text, *log;
    int curve;
    Accepted accepted;
    double tolerance;  // relative
  } sessions[] = {
      {"playlist.txt", "1 1\nrose.bmp 3 1 2\n", "output_20260105_07_03_09.log", 1,
       {"rose.bmp", "1,2", 1, 2, 10.24, 0.00002}, 0.02},
      {"square.txt", "2 1\nsky.bmp 4 2 4\n", "output_20260105_08_00_00.log", 2,
       {"sky.bmp", "2,4", 2, 4, 0.00001, 0.00002}, 0.05},
  };
  for (const auto &s : sessions) {
    scratch::write_text(dir.path(std::string("exp/") + s.playlist), s.text);
    const Accepted &a = s.accepted;
    scratch::write_text(dir.path(std::string("exp/_output/") + s.log),
                        "curve: " + std::to_string(s.curve) + " (1: linear, 2: ^2, 3: sqrt)\ntime: " +
                            std::string(s.log).substr(7, 17) + "\nim: " + a.picture + ", wavSB: [" + a.subband +
                            "]\nacoef : " + std::to_string(a.acoef) + "\nbcoef : " + std::to_string(a.bcoef) +
                            "\n\n");
  }
  const report_run::Outcome r = report_run::report(dir.dir(), {"--csv", "-", "exp"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> table = report_run::lines_of(r.out);
  ASSERT_EQ(table.size(), 3u) << r.out;

  for (std::size_t k = 0; k < 2; ++k) {
    const auto &s = sessions[k];
    // The levels as hushmark reads them from the playlist.
    std::FILE *in = std::fopen(dir.path(std::string("exp/") + s.playlist).c_str(), "r");
    std::FILE *console = std::fopen("/dev/null", "w");
    hushmark::Playlist playlist;
    std::string problem;
    ASSERT_TRUE(hushmark::read_playlist(in, console, playlist, problem)) << problem;
    std::fclose(in);
    std::fclose(console);

    const std::string picture = dir.path(std::string("exp/") + s.accepted.picture);
    const double reported = std::stod(table[k + 1].substr(table[k + 1].rfind(',') + 1));
    const double own = hushmarks_own_change(picture, playlist.images[0].nb_levels, s.accepted, playlist.curve);
    EXPECT_NEAR(reported, own, s.tolerance * own) << s.accepted.picture << " " << s.accepted.subband;
    if (s.accepted.orientation == 4) {
      // The transform of the subband's level alone makes another change.
      const double shallow = hushmarks_own_change(picture, s.accepted.level, s.accepted, playlist.curve);
      EXPECT_GT(std::fabs(shallow - own), 4 * s.tolerance * own);
    }
  }
}

}  // namespace
