/*
 * hushmark — how much noise in one wavelet subband does an observer tolerate
 * before it becomes visible?
 *
 *   hushmark [--observer NAME] [--shuffle SEED] [--random-start[=SEED]]
 *            [--start-range LOW:HIGH] [--refused-flash MS] [--repeat-delay MS]
 *            [--repeat-interval MS] [playlist]   (default playlist "playlist2.txt")
 *   hushmark --help | --version
 *
 * Shows "intro.bmp", then every picture of the playlist (in the order
 * --shuffle's seed gives, when given), then "thanks.bmp", full screen on
 * grey. Both coefficients start at 2e-5, or with --random-start at a point
 * drawn for each picture within --start-range (2e-7:2e-3 by default). On a picture the observer tunes the noise added to
 * its subband with the keys:
 *   Up / Down      multiply / divide the slope coefficient by the factor
 *   1 .. 9         set the factor (2 at the start of every screen)
 *   Space          unlock Right / Left and Enter
 *   Right / Left   multiply / divide the floor coefficient by the factor
 *   o              set both coefficients to 2e-9 (move both to accept again)
 *   Enter          accept: save the marked picture and log the coefficients
 *   Escape         quit (what was accepted is already in the log)
 * A press is one step; a held arrow steps again after 400 ms, then every
 * 80 ms (--repeat-delay, --repeat-interval). Both coefficients stay within
 * [1e-12, 1e6]. Outside the picture, a small dot in the bottom-right corner
 * shows that Space has unlocked Enter, and an outline around the picture
 * flashes for 250 ms (--refused-flash) when Enter is refused.
 * Results (relative to the working directory; the folders are made when
 * missing): the log _output/output_<start time>.log, the session's record
 * _sessions/output_<start time>.jsonl (the observer, every picture's size,
 * levels and noise seed, every key with its time), the accepted pictures
 * _marked/output_<start time>/marked_sb.<level>.<orientation>_<image>[.bmp]
 * (a folder per session, named after its log), and the analysis dumps
 * dwt_<image>.tim and _sb/sb_<image>_<level>_4.tim.
 *
 * Exit status 0 after the closing screen or on Escape; 1 when an accepted
 * picture, its log entry or a line of the record could not be written (said
 * on stderr; the experiment goes on), when there is no
 * display (neither DISPLAY nor SDL_VIDEODRIVER set: refused before SDL
 * starts, since SDL would fall back to a text-mode driver that garbles the
 * terminal), the command line is wrong, the playlist cannot be read or is
 * invalid, the log or the record cannot be created, SDL cannot start or a
 * picture cannot be loaded (pictures and playlists must be regular files; a
 * picture above 64 megapixels is refused) or lacks the subband its entry
 * names.
 */
#include <SDL/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "hushmark/command_line.hpp"
#include "hushmark/feedback.hpp"
#include "hushmark/input_files.hpp"
#include "hushmark/keys.hpp"
#include "hushmark/marked_pictures.hpp"
#include "hushmark/playlist.hpp"
#include "hushmark/presentation.hpp"
#include "hushmark/screen_model.hpp"
#include "hushmark/screens.hpp"
#include "hushmark/sdl_draw.hpp"
#include "hushmark/session_files.hpp"
#include "hushmark/session_record.hpp"

using namespace hushmark;

namespace {

const char *const kDefaultPlaylist = "playlist2.txt";

const char kUsage[] =
    "usage: hushmark [--observer NAME] [--shuffle SEED] [--random-start[=SEED]] [--start-range LOW:HIGH]\n"
    "                [--refused-flash MS] [--repeat-delay MS] [--repeat-interval MS] [playlist]\n"
    "                (default playlist: playlist2.txt)\n"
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
    "A press is one step; a held arrow steps again after --repeat-delay (400 ms),\n"
    "then every --repeat-interval (80 ms). Both coefficients stay within 1e-12 to 1e6.\n"
    "A dot in the bottom-right corner: Space has unlocked Enter. An outline around the\n"
    "picture for --refused-flash (250 ms; 0: none): Enter was refused.\n"
    "--observer names who observes in the session's record (none when absent).\n"
    "--shuffle shows the pictures in the order the seed (0 to 4294967295) gives;\n"
    "--random-start starts each picture's coefficients at a point drawn\n"
    "log-uniformly within --start-range (2e-7:2e-3), from the seed given or a new one.\n"
    "Results: _output/output_<date>_<time>.log, the session's record\n"
    "_sessions/output_<date>_<time>.jsonl, _marked/, dwt_<picture>.tim, _sb/.\n"
    "`make experiment` in the project runs it on the samples of data/hushmark/.\n";

// --help and --version are answered on stdout, a wrong command line on
// stderr; true, with the exit status, when the command line was one of them.
bool answer_command_line(const CommandLine &command, int &status) {
  switch (command.ask) {
    case CommandLine::Ask::help:
      std::fputs(kUsage, stdout);
      status = 0;
      return true;
    case CommandLine::Ask::version:
      std::printf("hushmark (libzu) %s\n", ZU_VERSION);
      status = 0;
      return true;
    case CommandLine::Ask::wrong:
      std::fprintf(stderr, "hushmark: %s (hushmark --help shows the usage)\n", command.problem.c_str());
      status = 1;
      return true;
    case CommandLine::Ask::run:
      break;
  }
  return false;
}

// Without DISPLAY, SDL 1.2 falls back to a text-mode driver that garbles the
// terminal before failing; an explicit SDL_VIDEODRIVER is the caller's
// choice and is left to SDL. False (said on stderr) when there is neither.
bool have_display() {
  const char *display = std::getenv("DISPLAY"), *driver = std::getenv("SDL_VIDEODRIVER");
  if ((display && *display) || (driver && *driver)) return true;
  std::fprintf(stderr,
               "hushmark: no display: DISPLAY is not set (hushmark opens a full-screen window; "
               "SDL_VIDEODRIVER chooses another video driver)\n");
  return false;
}
constexpr Uint8 kGrey = 128;
constexpr int kFailure = 1;

// Reads and checks the playlist before a window is opened; false, having
// said why, when it cannot be read or is invalid.
bool load_playlist(const CommandLine &command, Playlist &playlist) {
  const bool given = !command.playlist.empty();
  const char *path = given ? command.playlist.c_str() : kDefaultPlaylist;
  std::string reason;
  std::FILE *in = open_regular_file(path, reason);
  if (!in) {
    std::printf("problem while opening %s\n", given ? "argv[1]" : kDefaultPlaylist);
    std::fprintf(stderr, "hushmark: cannot read the playlist %s: %s\n", path, reason.c_str());
    return false;
  }
  std::string problem;
  const bool ok = read_playlist(in, stdout, playlist, problem);
  std::fclose(in);
  if (!ok) std::fprintf(stderr, "hushmark: invalid playlist %s:%s\n", path, problem.c_str());
  playlist.path = path;
  return ok;
}

// What one run of the experiment writes to, and how it went.
struct Session {
  std::FILE *log = nullptr;
  SessionRecord record;
  std::string pictures;  // the folder of this session's accepted pictures
  // The settings the screens run with (the playlist's path names its lines),
  // as the record's session line gives them.
  SessionFacts facts;
  std::optional<RandomStarts> starts;  // where each picture starts, when not at 2e-5
  bool lost = false;  // something accepted could not be kept (said on stderr)

  // Appends a line to the record; the first line that cannot be written is
  // said on stderr (no later one is written) and makes the exit status 1.
  void note(const std::string &line) {
    if (record.append(line) || lost_record) return;
    std::fprintf(stderr, "hushmark: cannot write %s: %s\n", record.path().c_str(), std::strerror(errno));
    lost_record = lost = true;
  }

 private:
  bool lost_record = false;
};

// Creates the output folders, the log, the session's record and its folder
// of pictures (both named after the log); without a log and a record there
// is no experiment (false, having said why, and no log left behind). A
// folder that cannot be made is said here once; each picture that cannot be
// saved for it is said when it is accepted. The log's path and time complete
// session.facts, which open the record.
bool open_session(Session &session) {
  for (const char *folder : kOutputFolders)
    if (!ensure_folder(folder))
      std::fprintf(stderr, "hushmark: cannot create the folder %s: %s\n", folder, std::strerror(errno));
  const std::time_t now = std::time(nullptr);
  const std::tm today = *std::localtime(&now);
  std::string path;
  session.log = create_log(today, session.facts.curve, path);
  if (!session.log) {
    std::fprintf(stderr, "hushmark: cannot create the log %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  if (!session.record.create(path)) {
    std::fprintf(stderr, "hushmark: cannot create the session record %s: %s\n", session.record.path().c_str(),
                 std::strerror(errno));
    std::fclose(session.log);
    session.log = nullptr;
    std::remove(path.c_str());
    return false;
  }
  session.facts.log = path;
  session.facts.time = time_stamp(today);
  session.note(session_line(session.facts));
  session.pictures = session_pictures_folder(path);
  ensure_folder(session.pictures.c_str());
  return true;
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
  SDL_Surface *screen;  // the video surface: SDL_Quit releases it
  int width, height;

  // Blits the whole image at `where` (SDL clips a copy of it) and flips.
  void show(SDL_Surface *image, SDL_Rect where) {
    SDL_BlitSurface(image, nullptr, screen, &where);
    SDL_Flip(screen);
  }

  // Paints the boxes (inside the screen) grey and shows them.
  void paint(const std::vector<Box> &boxes, Uint8 grey) {
    std::vector<SDL_Rect> rects;
    for (const Box &b : boxes) rects.push_back({Sint16(b.x), Sint16(b.y), Uint16(b.w), Uint16(b.h)});
    for (SDL_Rect &r : rects) SDL_FillRect(screen, &r, SDL_MapRGB(screen->format, grey, grey, grey));
    SDL_UpdateRects(screen, int(rects.size()), rects.data());
  }
};

// Draws the planes into the display surface: straight into its pixels when
// they are blue-green-red bytes (always, for the surfaces this program
// makes), through a staging copy and DrawPixel otherwise; the bytes are the
// same. False when memory for the marking runs out.
bool draw(SDL_Surface *image, ScreenModel &model, bool marked, double a, double b) {
  auto render = [&](std::uint8_t *pixels, int pitch) {
    if (!marked) {
      model.draw_unmarked(pixels, pitch);
      return true;
    }
    return model.redraw(a, b, pixels, pitch);
  };
  if (!is_bgr24(image)) {
    const int pitch = 3 * image->w;
    const std::unique_ptr<std::uint8_t[]> staging(new std::uint8_t[std::size_t(pitch) * image->h]);
    const bool drawn = render(staging.get(), pitch);
    put_bgr_bytes(image, staging.get(), pitch);
    return drawn;
  }
  const bool lock = SDL_MUSTLOCK(image);
  if (lock && SDL_LockSurface(image) < 0) return true;
  const bool drawn = render(static_cast<std::uint8_t *>(image->pixels), image->pitch);
  if (lock) SDL_UnlockSurface(image);
  return drawn;
}

// Loads a picture (load_picture_file); a picture that cannot be loaded is
// said as "IMG_Load: REASON" and gives null.
SurfaceOwner load_picture(const char *file) {
  std::string problem;
  bool unread = false;
  SurfaceOwner image = load_picture_file(file, problem, unread);
  if (!image && unread)
    std::printf("IMG_Load: cannot read %s: %s\n", file, problem.c_str());
  else if (!image)
    std::printf("IMG_Load: %s\n", problem.c_str());
  return image;
}

// The accepted picture, as a 24-bit BMP, written whole under its temporary
// name (see marked_pictures.hpp); put in place by the caller.
std::unique_ptr<StagedFile> stage_picture(SDL_Surface *image, const std::string &folder, const std::string &name) {
  ensure_folder(folder.c_str());  // made at the start; again, in case it went since
  return std::make_unique<StagedFile>(folder + "/" + name, [image](std::FILE *out, std::string &problem) {
    SDL_RWops *rw = SDL_RWFromFP(out, 0);  // the file stays open: StagedFile flushes and closes it
    if (rw && SDL_SaveBMP_RW(image, rw, 1) == 0) return true;
    problem = SDL_GetError();
    return false;
  });
}

// Keeps what the observer accepted: the picture written whole, then the
// log's entry (flushed), and only then the picture under its name. A kill at
// any point leaves no picture without its entry; whatever cannot be kept is
// said on stderr and makes the exit status 1. Says in `facts` where the
// picture went and whether it is there.
void keep_accepted(Session &session, SDL_Surface *image, const Screen &entry, const KeyState &keys, KeyFacts &facts) {
  const std::unique_ptr<StagedFile> picture = stage_picture(
      image, session.pictures, marked_picture_name(entry.level, entry.orientation, base_name(entry.name)));
  std::printf("acoef : %12.12lf\nbcoef : %12.12lf\n", keys.acoef, keys.bcoef);
  if (!log_accepted(session.log, entry.name, entry.level, entry.orientation, keys.acoef, keys.bcoef)) {
    std::fprintf(stderr, "hushmark: cannot write to the log: %s\n", std::strerror(errno));
    session.lost = true;
  }
  facts.picture = picture->path();
  facts.kept = picture->put_in_place();
  if (!facts.kept) {
    std::fprintf(stderr, "hushmark: cannot write %s: %s\n", picture->path().c_str(), picture->problem().c_str());
    session.lost = true;
  }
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

// How a screen ended: accepted (on to the next), Escape (the experiment
// ends with status 0) or a failure already said (status 1).
enum class ScreenEnd { accepted, escaped, failed };

// The screen's planes, read from the blue-green-red copy of its picture
// (released here, once read); null when memory runs out.
std::unique_ptr<ScreenModel> model_of(SurfaceOwner bgr, const ScreenStep &step, int curve) {
  const SubbandChoice choice{step.entry.nb_levels, step.entry.level, step.entry.orientation, curve};
  SDL_LockSurface(bgr.get());
  std::unique_ptr<ScreenModel> made =
      ScreenModel::make(static_cast<const std::uint8_t *>(bgr->pixels), bgr->pitch, bgr->w, bgr->h, choice);
  SDL_UnlockSurface(bgr.get());
  return made;
}

// What comes next on a screen: an event from SDL, the step of a held key,
// the end of a refusal's outline, or a failure of SDL.
enum class Next { event, repeat, flash_over, failed };

// The next thing to do, in the order things happened: every event SDL has
// queued comes before a repeat, so a key released during a slow redraw stops
// at once. With no key held and no outline shown this waits for SDL;
// otherwise it polls until the repeat or the outline's end is due (SDL 1.2
// has no wait with a time-out). SDL's own key repeat stays off (its
// default): it would repeat at whatever pace it is given, and it takes the X
// server's own repeats for nothing.
Next next_event(const KeyRepeat &held, const Flash &flash, SDL_Event &event) {
  constexpr int kPollMs = 5;
  for (;;) {
    const std::uint32_t now = SDL_GetTicks();
    const int repeat = held.wait_ms(now), outline = flash.wait_ms(now);
    if (repeat < 0 && outline < 0) return SDL_WaitEvent(&event) == 1 ? Next::event : Next::failed;
    if (SDL_PollEvent(&event)) return Next::event;
    if (outline == 0) return Next::flash_over;
    if (repeat == 0) return Next::repeat;
    const int wait = repeat < 0 ? outline : outline < 0 ? repeat : std::min(repeat, outline);
    SDL_Delay(Uint32(std::min(wait, kPollMs)));
  }
}

// The signs of the keys on one screen (feedback.hpp), on the screens whose
// Enter needs Space: the dot once Space has unlocked Enter, the outline for a
// while after a refused Enter. The screen's picture is never drawn over.
class ScreenSigns {
 public:
  ScreenSigns(Window &display, ScreenKind kind, SDL_Rect where, int flash_ms) : display_(display), flash_ms_(flash_ms) {
    if (kind == ScreenKind::introduction) return;
    const Box picture{where.x, where.y, where.w, where.h};
    dot_ = unlock_sign(display.width, display.height, picture);
    if (flash_ms > 0) outline_ = refusal_outline(display.width, display.height, picture);
  }

  const Flash &flash() const { return flash_; }

  // After a key at `now_ms`: any key but a refused Enter ends the outline
  // (the observer has moved on), a refused one shows it (again), and the dot
  // comes once acceptance is unlocked.
  void after_key(bool refused, bool unlocked, std::uint32_t now_ms) {
    if (flash_.on() && !refused) flash_over();
    if (unlocked && !dot_shown_) {
      display_.paint(dot_, Signs::kDotGrey);
      dot_shown_ = true;
    }
    if (refused && !outline_.empty()) {
      display_.paint(outline_, Signs::kOutlineGrey);
      flash_.start(now_ms, flash_ms_);
    }
  }

  void flash_over() {
    display_.paint(outline_, kGrey);
    flash_.stop();
  }

  // The screen ends: nothing of its signs stays for the next one.
  void clear() {
    if (flash_.on()) flash_over();
    if (dot_shown_) display_.paint(dot_, kGrey);
    dot_shown_ = false;
  }

 private:
  Window &display_;
  int flash_ms_;
  std::vector<Box> dot_, outline_;  // empty where there is no room, or no sign on this screen
  Flash flash_;
  bool dot_shown_ = false;
};

// SDL's name of a key, as the record gives it.
std::string key_name(SDLKey sym) { return SDL_GetKeyName(sym); }

// The key a held arrow stands for.
SDLKey arrow_sym(Key key) {
  switch (key) {
    case Key::up: return SDLK_UP;
    case Key::down: return SDLK_DOWN;
    case Key::right: return SDLK_RIGHT;
    default: return SDLK_LEFT;
  }
}

// One screen: shows its picture and runs the key loop until it is accepted.
// `imageO` is the picture as loaded, `imageM` the 24-bit surface that is
// drawn, marked, shown and saved. A subband the picture does not have ends
// the experiment like a picture that cannot be loaded. `number` is the
// screen's place in the sequence (0 the introduction), for the record.
ScreenEnd run_screen(Window &display, Session &session, const ScreenStep &step, int number) {
  const Screen &entry = step.entry;
  const char *file = step.picture.c_str();
  SurfaceOwner imageO = load_picture(file);
  if (!imageO) return ScreenEnd::failed;
  const int width = imageO->w, height = imageO->h;
  std::string problem;
  if (step.is_image() && !entry_fits_picture(entry, width, height, problem)) {
    std::fprintf(stderr, "hushmark: invalid playlist %s:%s\n", session.facts.playlist.c_str(), problem.c_str());
    return ScreenEnd::failed;
  }
  if (step.is_image())
    std::printf("loaded %s: %dx%d %dbpp, marking SB (%d,%d)\n", entry.name.c_str(), width, height,
                imageO->format->BitsPerPixel, entry.level, entry.orientation);
  const SurfaceOwner imageM(SDL_CreateRGBSurface(SDL_SRCALPHA, width, height, 24, 0, 0, 0, 0));
  if (!imageM) {
    std::fprintf(stderr, "CreateRGBSurface failed: %s\n", SDL_GetError());
    return ScreenEnd::failed;
  }
  SurfaceOwner picture(to_bgr24(imageO.get()));
  imageO.reset();
  if (!picture) {
    std::printf("IMG_Load: %s\n", SDL_GetError());
    return ScreenEnd::failed;
  }
  const std::unique_ptr<ScreenModel> made = model_of(std::move(picture), step, session.facts.curve);
  // The library has said what it could not allocate; this names the picture.
  auto out_of_memory = [&] {
    std::fprintf(stderr, "hushmark: not enough memory for %s (%d x %d)\n", file, width, height);
    return ScreenEnd::failed;
  };
  if (!made) return out_of_memory();
  ScreenModel &model = *made;

  const std::string image = base_name(entry.name);
  if (step.is_image() && !model.analyse(image)) return out_of_memory();
  if (!model.draw_noise()) return out_of_memory();

  draw(imageM.get(), model, false, 0, 0);
  SDL_Rect where{Sint16(display.width / 2 - width / 2), Sint16(display.height / 2 - height / 2), Uint16(width),
                 Uint16(height)};
  display.show(imageM.get(), where);

  KeyState keys(step.kind);
  if (step.is_image() && session.starts) {
    const Start start = session.starts->next();
    keys.acoef = start.acoef, keys.bcoef = start.bcoef;
  }
  ScreenFacts shown;
  shown.t_ms = SDL_GetTicks();
  shown.screen = number;
  shown.kind = step.kind;
  shown.entry = step.entry_number;
  shown.name = step.is_image() ? entry.name : step.picture;
  shown.width = width, shown.height = height;
  shown.nb_levels = entry.nb_levels, shown.level = entry.level, shown.orientation = entry.orientation;
  shown.noise_seed = model.noise_seed();
  shown.acoef = keys.acoef, shown.bcoef = keys.bcoef;
  session.note(screen_line(shown));

  ScreenSigns signs(display, step.kind, where, session.facts.refused_flash_ms);
  KeyRepeat held(session.facts.repeat);
  while (!keys.done) {
    int digit = 0;
    Key key = Key::other;
    KeyFacts pressed;
    pressed.screen = number;
    pressed.state = &keys;
    SDL_Event event;
    const Next next = next_event(held, signs.flash(), event);
    if (next == Next::failed) {
      std::fprintf(stderr, "hushmark: SDL_WaitEvent: %s\n", SDL_GetError());
      return ScreenEnd::failed;
    }
    if (next == Next::flash_over) {
      signs.flash_over();
      continue;
    }
    pressed.t_ms = SDL_GetTicks();
    if (next == Next::repeat) {
      key = held.due(pressed.t_ms);
      if (key == Key::other) continue;
      pressed.key = key_name(arrow_sym(key));
      pressed.repeat = true;
    } else if (event.type == SDL_KEYDOWN) {
      key = key_of(event.key.keysym.sym, digit);
      held.pressed(key, pressed.t_ms);
      pressed.key = key_name(event.key.keysym.sym);
    } else if (event.type == SDL_KEYUP) {
      held.released(key_of(event.key.keysym.sym, digit));
      continue;
    } else if (event.type == SDL_ACTIVEEVENT && (event.active.state & SDL_APPINPUTFOCUS) && !event.active.gain) {
      held.release_all();  // no release comes for a key held while the focus goes
      continue;
    } else {
      continue;
    }
    const Action action = keys.press(key, digit);
    pressed.effect = key_effect(key, digit, action);
    if (action == Action::quit) {
      session.note(key_line(pressed));
      return ScreenEnd::escaped;
    }
    signs.after_key(key == Key::enter && action == Action::none, keys.inc, pressed.t_ms);
    if (action == Action::redraw || action == Action::accept) {
      if (!draw(imageM.get(), model, true, keys.acoef, keys.bcoef)) return out_of_memory();
      display.show(imageM.get(), where);
    }
    if (action == Action::accept && step.is_image()) keep_accepted(session, imageM.get(), entry, keys, pressed);
    // After the picture and the log's entry: the record never claims a
    // picture that the log does not hold.
    session.note(key_line(pressed));
    // The introduction is cleared too: left on the screen, its text would
    // frame every smaller picture after it.
    if (action == Action::accept || action == Action::end_screen) {
      signs.clear();
      blank(display, imageM.get(), where);
    }
  }
  return ScreenEnd::accepted;
}

// Opens the full-screen window and shows the screens in turn; the exit
// status. Every surface of a screen is released before SDL_Quit.
int show_screens(Session &session, const Playlist &playlist, const std::vector<int> &order) {
  const SDL_VideoInfo *info = SDL_GetVideoInfo();
  Window display{nullptr, info->current_w, info->current_h};
  SDL_WM_SetCaption("hushmark", "hushmark");
  display.screen = SDL_SetVideoMode(display.width, display.height, 24, SDL_FULLSCREEN);
  if (!display.screen) {
    std::printf("SDL_SetVideoMode: %s\n", SDL_GetError());
    session.note(end_line(SDL_GetTicks(), "failed"));
    return kFailure;
  }
  SDL_FillRect(display.screen, nullptr, SDL_MapRGBA(display.screen->format, kGrey, kGrey, kGrey, 255));

  const std::vector<ScreenStep> screens = screen_sequence(playlist, order);
  for (std::size_t k = 0; k < screens.size(); ++k) {
    const ScreenEnd end = run_screen(display, session, screens[k], int(k));
    if (end == ScreenEnd::failed) {
      session.note(end_line(SDL_GetTicks(), "failed"));
      return kFailure;
    }
    if (end == ScreenEnd::escaped) {
      session.note(end_line(SDL_GetTicks(), "escape"));
      return session.lost ? kFailure : 0;
    }
  }
  session.note(end_line(SDL_GetTicks(), "finished"));
  return session.lost ? kFailure : 0;
}

// The experiment once the playlist is read and the log made: SDL runs
// between its start and SDL_Quit, whatever the screens end with.
int run_experiment(Session &session, const Playlist &playlist, const std::vector<int> &order) {
  if (SDL_Init(SDL_INIT_VIDEO) < 0) {
    std::printf("SDL_Init: %s\n", SDL_GetError());
    session.note(end_line(0, "failed"));
    return kFailure;
  }
  const int status = show_screens(session, playlist, order);
  SDL_Quit();
  return status;
}

}  // namespace

// The one way out: every step returns its status here.
int main(int argc, char *argv[]) {
  // The console is watched while the experiment runs and may be a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const CommandLine command = parse_command_line(argc, argv);
  int answered = 0;
  if (answer_command_line(command, answered)) return answered;
  if (!have_display()) return kFailure;
  Playlist playlist;
  if (!load_playlist(command, playlist)) return kFailure;
  Session session;
  SessionFacts &facts = session.facts;
  facts.version = ZU_VERSION;
  facts.observer = command.observer;
  facts.playlist = playlist.path;
  facts.curve = playlist.curve;
  const int count = int(playlist.images.size());
  facts.shuffle_seed = command.shuffle_seed;
  facts.order = command.shuffle_seed ? shuffled_order(count, *command.shuffle_seed) : playlist_order(count);
  facts.start_low = facts.start_high = KeyState::kInitialCoef;
  if (command.random_start) {
    facts.start_seed = command.start_seed ? *command.start_seed : fresh_seed();
    facts.start_low = command.start_range.low, facts.start_high = command.start_range.high;
    session.starts.emplace(*facts.start_seed, command.start_range);
  }
  facts.repeat = command.repeat;
  facts.refused_flash_ms = command.refused_flash_ms;
  if (!open_session(session)) return kFailure;
  const int status = run_experiment(session, playlist, facts.order);
  std::fclose(session.log);
  return status;
}
