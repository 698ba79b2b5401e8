/*
 * hushmark — how much noise in one wavelet subband does an observer tolerate
 * before it becomes visible?
 *
 *   hushmark [playlist]        (default "playlist2.txt")
 *   hushmark --help | --version
 *
 * Shows "intro.bmp", then every picture of the playlist, then "thanks.bmp",
 * full screen on grey. On a picture the observer tunes the noise added to
 * its subband with the keys:
 *   Up / Down      multiply / divide the slope coefficient by the factor
 *   1 .. 9         set the factor (2 at the start of every screen)
 *   Space          unlock Right / Left and Enter
 *   Right / Left   multiply / divide the floor coefficient by the factor
 *   o              set both coefficients to 2e-9 (move both to accept again)
 *   Enter          accept: save the marked picture and log the coefficients
 *   Escape         quit (what was accepted is already in the log)
 * Results (relative to the working directory; the folders are made when
 * missing): the log _output/output_<start time>.log, the accepted pictures
 * _marked/marked_sb.<level>.<orientation>_<image>, and the analysis dumps
 * dwt_<image>.tim and _sb/sb_<image>_<level>_4.tim.
 *
 * Exit status 0 after the closing screen or on Escape; 1 when there is no
 * display (neither DISPLAY nor SDL_VIDEODRIVER set: refused before SDL
 * starts, since SDL would fall back to a text-mode driver that garbles the
 * terminal), the playlist cannot be read or is invalid, the log cannot be created, SDL cannot start
 * or a picture cannot be loaded (pictures and playlists must be regular
 * files; a picture above 64 megapixels is refused).
 */
#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "hushmark/input_files.hpp"
#include "hushmark/keys.hpp"
#include "hushmark/playlist.hpp"
#include "hushmark/screen_model.hpp"
#include "hushmark/sdl_draw.hpp"
#include "hushmark/session_files.hpp"

using namespace hushmark;

namespace {

const char *const kDefaultPlaylist = "playlist2.txt";

const char kUsage[] =
    "usage: hushmark [playlist]        (default: playlist2.txt)\n"
    "       hushmark --help | --version\n"
    "\n"
    "How much noise in one wavelet subband of a picture can an observer not see?\n"
    "Full screen (needs a display: DISPLAY set), in the working folder, which holds\n"
    "the playlist, intro.bmp, thanks.bmp and the pictures. Keys on a picture:\n"
    "  Up / Down      more / less noise on strong detail (times / divided by the factor)\n"
    "  1 .. 9         the factor of one step (2 at the start)\n"
    "  Space          unlocks Right / Left (more / less noise everywhere) and Enter\n"
    "  o              back to almost no noise (move both again to accept)\n"
    "  Enter          accept: the strongest noise you cannot see\n"
    "  Escape         stop (what you accepted is kept)\n"
    "Results: _output/output_<date>_<time>.log, _marked/, dwt_<picture>.tim, _sb/.\n"
    "`make experiment` in the project runs it on the samples of data/hushmark/.\n";

// --help and --version answer and end the process; anything else is the
// playlist's path.
void answer_options(int argc, char *argv[]) {
  if (argc < 2) return;
  const std::string option = argv[1];
  if (option == "--help" || option == "-h") {
    std::fputs(kUsage, stdout);
    std::exit(0);
  }
  if (option == "--version") {
    std::printf("hushmark (libzu) %s\n", ZU_VERSION);
    std::exit(0);
  }
}

// Without DISPLAY, SDL 1.2 falls back to a text-mode driver that garbles the
// terminal before failing; an explicit SDL_VIDEODRIVER is the caller's
// choice and is left to SDL.
void require_display() {
  const char *display = std::getenv("DISPLAY"), *driver = std::getenv("SDL_VIDEODRIVER");
  if ((display && *display) || (driver && *driver)) return;
  std::fprintf(stderr,
               "hushmark: no display: DISPLAY is not set (hushmark opens a full-screen window; "
               "SDL_VIDEODRIVER chooses another video driver)\n");
  std::exit(1);
}
const char *const kIntroduction = "intro.bmp";
const char *const kClosing = "thanks.bmp";
constexpr Uint8 kGrey = 128;

// Reads and checks the playlist; on any problem says so and ends the
// process before a window is opened.
Playlist load_playlist(int argc, char *argv[]) {
  const char *path = argc > 1 ? argv[1] : kDefaultPlaylist;
  std::string reason;
  std::FILE *in = open_regular_file(path, reason);
  if (!in) {
    std::printf("problem while opening %s\n", argc > 1 ? "argv[1]" : kDefaultPlaylist);
    std::fprintf(stderr, "hushmark: cannot read the playlist %s: %s\n", path, reason.c_str());
    std::exit(1);
  }
  Playlist playlist;
  std::string problem;
  const bool ok = read_playlist(in, stdout, playlist, problem);
  std::fclose(in);
  if (!ok) {
    std::fprintf(stderr, "hushmark: invalid playlist %s: %s\n", path, problem.c_str());
    std::exit(1);
  }
  return playlist;
}

// Creates the output folders and the log; without a log there is no
// experiment, so that failure ends the process.
std::FILE *open_log(int curve) {
  for (const char *folder : kOutputFolders)
    if (!ensure_folder(folder))
      std::fprintf(stderr, "hushmark: cannot create the folder %s: %s\n", folder, std::strerror(errno));
  const std::time_t now = std::time(nullptr);
  const std::tm today = *std::localtime(&now);
  std::string path;
  std::FILE *log = create_log(today, curve, path);
  if (!log) {
    std::fprintf(stderr, "hushmark: cannot create the log %s: %s\n", path.c_str(), std::strerror(errno));
    std::exit(1);
  }
  return log;
}

Key key_of(SDLKey sym, int &digit) {
  if (sym >= SDLK_0 && sym <= SDLK_9) {
    digit = sym - SDLK_0;
    return Key::digit;
  }
  switch (sym) {
    case SDLK_RETURN: return Key::enter;
    case SDLK_ESCAPE: return Key::escape;
    case SDLK_SPACE: return Key::space;
    case SDLK_o: return Key::letter_o;
    case SDLK_UP: return Key::up;
    case SDLK_DOWN: return Key::down;
    case SDLK_RIGHT: return Key::right;
    case SDLK_LEFT: return Key::left;
    default: return Key::other;
  }
}

struct Window {
  SDL_Surface *screen;
  int width, height;

  // Blits the whole image at `where` (SDL clips a copy of it) and flips.
  void show(SDL_Surface *image, SDL_Rect where) {
    SDL_BlitSurface(image, nullptr, screen, &where);
    SDL_Flip(screen);
  }
};

// Draws the planes into the display surface: straight into its pixels when
// they are blue-green-red bytes (always, for the surfaces this program
// makes), through DrawPixel otherwise; the bytes are the same.
// False when memory for the marking runs out.
bool draw(SDL_Surface *image, ScreenModel &model, bool marked, double a, double b) {
  const bool direct = is_bgr24(image);
  const int pitch = direct ? image->pitch : 3 * image->w;
  std::unique_ptr<std::uint8_t[]> staging(direct ? nullptr : new std::uint8_t[std::size_t(pitch) * image->h]);
  const bool lock = SDL_MUSTLOCK(image);
  if (lock && SDL_LockSurface(image) < 0) return true;
  auto *pixels = direct ? static_cast<std::uint8_t *>(image->pixels) : staging.get();
  bool drawn = true;
  if (marked)
    drawn = model.redraw(a, b, pixels, pitch);
  else
    model.draw_unmarked(pixels, pitch);
  if (!direct)
    for (int i = 0; i < image->h; ++i)
      for (int j = 0; j < image->w; ++j) {
        const std::uint8_t *p = pixels + i * pitch + 3 * j;
        DrawPixel(image, j, i, p[2], p[1], p[0]);
      }
  if (lock) SDL_UnlockSurface(image);
  return drawn;
}

[[noreturn]] void quit(std::FILE *log, int status) {
  SDL_Quit();
  std::fclose(log);
  std::exit(status);
}

// Loads a picture as IMG_Load would (the extension names the format where
// the bytes do not), from a file opened by us: a name that is no regular
// file is refused before SDL_image could block on it, and a picture too
// large for the planes of a screen before they are made. Either ends the
// experiment with "IMG_Load: REASON".
SDL_Surface *load_picture(std::FILE *log, const char *file) {
  std::string problem;
  std::FILE *in = open_regular_file(file, problem);
  SDL_RWops *source = in ? SDL_RWFromFP(in, 1) : nullptr;
  if (!source) {
    if (in) {
      problem = SDL_GetError();
      std::fclose(in);
    }
    std::printf("IMG_Load: cannot read %s: %s\n", file, problem.c_str());
    quit(log, 1);
  }
  const char *dot = std::strrchr(file, '.');
  SDL_Surface *image = IMG_LoadTyped_RW(source, 1, dot ? const_cast<char *>(dot + 1) : nullptr);
  if (!image) {
    std::printf("IMG_Load: %s\n", SDL_GetError());
    quit(log, 1);
  }
  if (!picture_fits(file, image->w, image->h, problem)) {
    SDL_FreeSurface(image);
    std::printf("IMG_Load: %s\n", problem.c_str());
    quit(log, 1);
  }
  return image;
}

void save_marked(SDL_Surface *image, const std::string &path) {
  SDL_RWops *out = SDL_RWFromFile(path.c_str(), "wb");
  if (!out || SDL_SaveBMP_RW(image, out, 1) < 0)
    std::fprintf(stderr, "hushmark: cannot write %s: %s\n", path.c_str(), SDL_GetError());
}

// Clears the picture's area to the background: six fills with grey, each
// shown at once. The fills pass decreasing alphas (205 down to -45, in 8
// bits), but the picture's surface has no alpha channel, so SDL drops them:
// all six are the same opaque grey, and the area is grey after the first.
void blank(Window &display, SDL_Surface *image, SDL_Rect where) {
  SDL_SetAlpha(image, SDL_SRCALPHA, 255);
  int alpha = 255;
  do {
    alpha -= 50;
    SDL_FillRect(image, nullptr, SDL_MapRGBA(display.screen->format, kGrey, kGrey, kGrey, Uint8(alpha & 0xff)));
    display.show(image, where);
  } while (alpha > 0);
}

// One screen: shows the picture and runs the key loop until it is accepted.
void run_screen(Window &display, std::FILE *log, const Playlist &playlist, std::size_t k) {
  const std::size_t closing = playlist.images.size() + 1;
  const ScreenKind kind = k == 0 ? ScreenKind::introduction : k == closing ? ScreenKind::closing : ScreenKind::image;
  const Screen none{};
  const Screen &entry = kind == ScreenKind::image ? playlist.images[k - 1] : none;
  const char *file = kind == ScreenKind::introduction ? kIntroduction
                     : kind == ScreenKind::closing    ? kClosing
                                                      : entry.name.c_str();
  SDL_Surface *imageO = load_picture(log, file);
  const int width = imageO->w, height = imageO->h;
  if (kind == ScreenKind::image)
    std::printf("loaded %s: %dx%d %dbpp, marking SB (%d,%d)\n", entry.name.c_str(), width, height,
                imageO->format->BitsPerPixel, entry.level, entry.orientation);
  SDL_Surface *imageM = SDL_CreateRGBSurface(SDL_SRCALPHA, width, height, 24, 0, 0, 0, 0);
  if (!imageM) {
    std::fprintf(stderr, "CreateRGBSurface failed: %s\n", SDL_GetError());
    quit(log, 1);
  }
  SDL_Surface *picture = to_bgr24(imageO);
  SDL_FreeSurface(imageO);
  if (!picture) {
    std::printf("IMG_Load: %s\n", SDL_GetError());
    quit(log, 1);
  }
  SDL_LockSurface(picture);
  const SubbandChoice choice{entry.nb_levels, entry.level, entry.orientation, playlist.curve};
  const std::unique_ptr<ScreenModel> made =
      ScreenModel::make(static_cast<const std::uint8_t *>(picture->pixels), picture->pitch, width, height, choice);
  SDL_UnlockSurface(picture);
  SDL_FreeSurface(picture);
  // The library has said what it could not allocate; this names the picture.
  auto out_of_memory = [&] {
    std::fprintf(stderr, "hushmark: not enough memory for %s (%d x %d)\n", file, width, height);
    SDL_FreeSurface(imageM);
    quit(log, 1);
  };
  if (!made) out_of_memory();
  ScreenModel &model = *made;

  const std::string image = base_name(entry.name);
  if (kind == ScreenKind::image && !model.analyse(image)) out_of_memory();
  if (!model.draw_noise()) out_of_memory();

  draw(imageM, model, false, 0, 0);
  SDL_Rect where{Sint16(display.width / 2 - width / 2), Sint16(display.height / 2 - height / 2), Uint16(width),
                 Uint16(height)};
  display.show(imageM, where);

  SDL_EnableKeyRepeat(1, 1);
  KeyState keys(kind);
  while (!keys.done) {
    SDL_Event event;
    if (!SDL_WaitEvent(&event)) {
      std::fprintf(stderr, "hushmark: SDL_WaitEvent: %s\n", SDL_GetError());
      quit(log, 1);
    }
    if (event.type != SDL_KEYDOWN) continue;
    int digit = 0;
    const Key key = key_of(event.key.keysym.sym, digit);
    const Action action = keys.press(key, digit);
    if (action == Action::quit) {
      SDL_FreeSurface(imageM);
      quit(log, 0);
    }
    if (action == Action::redraw || action == Action::accept) {
      if (!draw(imageM, model, true, keys.acoef, keys.bcoef)) out_of_memory();
      display.show(imageM, where);
    }
    if (action == Action::accept && kind == ScreenKind::image)
      save_marked(imageM, marked_path(entry.level, entry.orientation, image));
    // The introduction is cleared too: left on the screen, its text would
    // frame every smaller picture after it.
    if (action == Action::accept || action == Action::end_screen) blank(display, imageM, where);
  }
  if (kind == ScreenKind::image) {
    std::printf("acoef : %12.12lf\nbcoef : %12.12lf\n", keys.acoef, keys.bcoef);
    if (!log_accepted(log, entry.name, entry.level, entry.orientation, keys.acoef, keys.bcoef))
      std::fprintf(stderr, "hushmark: cannot write to the log: %s\n", std::strerror(errno));
  }
  SDL_FreeSurface(imageM);
}

}  // namespace

int main(int argc, char *argv[]) {
  // The console is watched while the experiment runs and may be a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  answer_options(argc, argv);
  require_display();
  const Playlist playlist = load_playlist(argc, argv);
  std::FILE *log = open_log(playlist.curve);

  if (SDL_Init(SDL_INIT_VIDEO) < 0) {
    std::printf("SDL_Init: %s\n", SDL_GetError());
    std::fclose(log);
    return 1;
  }
  const SDL_VideoInfo *info = SDL_GetVideoInfo();
  Window display{nullptr, info->current_w, info->current_h};
  SDL_WM_SetCaption("hushmark", "hushmark");
  display.screen = SDL_SetVideoMode(display.width, display.height, 24, SDL_FULLSCREEN);
  if (!display.screen) {
    std::printf("SDL_SetVideoMode: %s\n", SDL_GetError());
    quit(log, 1);
  }
  SDL_FillRect(display.screen, nullptr, SDL_MapRGBA(display.screen->format, kGrey, kGrey, kGrey, 255));

  for (std::size_t k = 0; k <= playlist.images.size() + 1; ++k) run_screen(display, log, playlist, k);

  SDL_Quit();
  std::fclose(log);
  return 0;
}
