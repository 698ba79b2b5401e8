// The session's record, written by the real program while a person presses
// keys (down, about 100 ms, up): the observer's name as given, every picture
// with its size, levels and noise seed, every key with the effect and the
// coefficients it left; each line on disk as soon as its key is taken; and
// no session that cannot keep its record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hushmark/screen_model.hpp"
#include "hushmark/session_record.hpp"
#include "hushmark_window/hushmark_session.hpp"
#include "hushmark_window/recorded_session.hpp"
#include "hushmark_window/session_pictures.hpp"

namespace hushmark_window {
namespace {

// A key as the observer pressed it and what it must have left.
struct Expected {
  int screen;
  const char *key, *effect;
  double acoef, bcoef;
};

TEST(SessionRecordWindow, HoldsEveryKeyAsPressed) {
  Session run;
  run.write_playlist("1 2\nrose.bmp 3 1 2\nsky.bmp 4 1 3\n");
  const std::string observer = "Ann \"Q\" \\ {x}, \xc3\xa9";
  run.start({"--observer", observer, "playlist.txt"});
  ASSERT_TRUE(run.wait_for_introduction());
  ASSERT_TRUE(press_as_person({"Return", "Up", "Up", "3", "Down", "Return", "space", "Left", "Return",  // rose
                               "9", "Right", "space", "Right", "Return",                              // sky
                               "space", "Return"}));
  int status = -1;
  ASSERT_TRUE(run.wait_for_exit(status));
  ASSERT_EQ(status, 0) << run.err();

  const double s = 2e-5;  // where both coefficients start
  const Expected keys[] = {
      {0, "return", "begin", s, s},
      {1, "up", "step", s * 2, s},
      {1, "up", "step", s * 2 * 2, s},
      {1, "3", "factor", s * 2 * 2, s},
      {1, "down", "step", s * 2 * 2 / 3, s},
      {1, "return", "refuse", s * 2 * 2 / 3, s},
      {1, "space", "unlock", s * 2 * 2 / 3, s},
      {1, "left", "step", s * 2 * 2 / 3, s / 3},
      {1, "return", "accept", s * 2 * 2 / 3, s / 3},
      {2, "9", "factor", s, s},
      {2, "right", "none", s, s},  // before Space
      {2, "space", "unlock", s, s},
      {2, "right", "step", s, s * 9},
      {2, "return", "accept", s, s * 9},
      {3, "space", "unlock", s, s},
      {3, "return", "accept", s, s},
  };
  const hushmark::RecordReading r = record_of(run);
  EXPECT_FALSE(r.cut);
  EXPECT_TRUE(r.problems.empty());
  ASSERT_FALSE(r.events.empty());

  const hushmark::RecordEvent &session = r.events[0];
  const std::string log = run.files_in("_output")[0];
  EXPECT_EQ(session.event(), "session");
  EXPECT_EQ(session.text("observer"), observer);
  EXPECT_EQ(session.text("log"), "_output/" + log);
  EXPECT_EQ(session.text("time"), log.substr(7, 17));
  EXPECT_EQ(session.number("images"), 2);
  EXPECT_EQ(session.find("order")->list, (std::vector<double>{1, 2}));
  EXPECT_EQ(session.text("start"), "fixed");

  const auto screens = events_named(r, "screen");
  ASSERT_EQ(screens.size(), 4u);
  const struct {
    const char *kind, *name;
    int width, height, nb_levels, level, orientation;
  } shown[] = {{"introduction", "intro.bmp", 700, 360, 0, 0, 0},
               {"picture", "rose.bmp", 301, 197, 3, 1, 2},
               {"picture", "sky.bmp", 400, 240, 4, 1, 3},
               {"closing", "thanks.bmp", 700, 360, 0, 0, 0}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(shown[k].name);
    EXPECT_EQ(screens[k].number("screen", -1), k);
    EXPECT_EQ(screens[k].text("kind"), shown[k].kind);
    EXPECT_EQ(screens[k].text("name"), shown[k].name);
    EXPECT_EQ(screens[k].number("width"), shown[k].width);
    EXPECT_EQ(screens[k].number("height"), shown[k].height);
    if (k == 0 || k == 3) continue;
    EXPECT_EQ(screens[k].number("entry"), k);
    EXPECT_EQ(screens[k].number("nb_levels"), shown[k].nb_levels);
    EXPECT_EQ(screens[k].number("level"), shown[k].level);
    EXPECT_EQ(screens[k].number("orientation"), shown[k].orientation);
    EXPECT_EQ(screens[k].number("acoef"), s);
    EXPECT_EQ(screens[k].number("bcoef"), s);
  }

  // One line per press, in order, none a repeat, each at or after its
  // screen appeared and the times never going back.
  const auto pressed = events_named(r, "key");
  ASSERT_EQ(pressed.size(), std::size(keys));
  double last_ms = 0;
  for (std::size_t k = 0; k < pressed.size(); ++k) {
    const hushmark::RecordEvent &e = pressed[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(e.number("screen", -1), keys[k].screen);
    EXPECT_EQ(e.text("key"), keys[k].key);
    EXPECT_EQ(e.text("effect"), keys[k].effect);
    EXPECT_EQ(e.number("acoef"), keys[k].acoef);
    EXPECT_EQ(e.number("bcoef"), keys[k].bcoef);
    EXPECT_FALSE(e.find("repeat")->flag);
    EXPECT_GE(e.number("t_ms"), screens[keys[k].screen].number("t_ms"));
    EXPECT_GE(e.number("t_ms"), last_ms);
    last_ms = e.number("t_ms");
  }
  EXPECT_EQ(r.events.back().event(), "end");
  EXPECT_EQ(r.events.back().text("how"), "finished");
  EXPECT_GE(r.events.back().number("t_ms"), last_ms);

  // The log holds what the record's accepts hold, and each saved picture is
  // the marking of the recorded noise seed with the recorded coefficients:
  // the record is enough to make the picture again.
  std::string entries;
  const char *names[] = {"rose.bmp", "sky.bmp"};
  for (int k : {8, 13}) {
    const hushmark::RecordEvent &accept = pressed[std::size_t(k)];
    const int picture = k == 8 ? 1 : 2;
    const hushmark::RecordEvent &screen = screens[std::size_t(picture)];
    entries += std::string("im: ") + names[picture - 1] + ", wavSB: [1," + (picture == 1 ? "2" : "3") +
               "]\n" + logged_coefficients(accept.number("acoef"), accept.number("bcoef")) + "\n";
    const std::string saved = pictures_folder_of(log) + "/marked_sb.1." + (picture == 1 ? "2_" : "3_") +
                              names[picture - 1];
    EXPECT_EQ(accept.text("picture"), saved);
    EXPECT_TRUE(accept.find("kept")->flag);

    const Pixels source = load_bmp(run.path(names[picture - 1]));
    const hushmark::SubbandChoice choice{int(screen.number("nb_levels")), int(screen.number("level")),
                                         int(screen.number("orientation")), 1};
    const auto model = hushmark::ScreenModel::make(source.bgr.data(), source.pitch(), source.width, source.height,
                                                   choice);
    ASSERT_TRUE(model && model->draw_noise(std::uint32_t(screen.number("noise_seed"))));
    Pixels again(source.width, source.height);
    ASSERT_TRUE(model->redraw(accept.number("acoef"), accept.number("bcoef"), again.bgr.data(), again.pitch()));
    EXPECT_TRUE(same_pixels(load_bmp(run.path(saved)), again)) << names[picture - 1];
  }
  const std::string text = text_of(run.path("_output/" + log));
  EXPECT_EQ(text.substr(text.find("im: ")), entries);
}

// Every key's line is in the file as soon as the program has taken the key,
// so a session killed at any moment keeps its history up to there.
TEST(SessionRecordWindow, EveryLineIsOnDiskAtOnce) {
  Session run;
  run.write_playlist("1 1\nrose.bmp 3 2 1\n");
  run.start({"playlist.txt"});
  ASSERT_TRUE(run.wait_for_introduction());
  ASSERT_TRUE(press_as_person({"Return"}));
  ASSERT_TRUE(run.wait_for_picture("rose.bmp"));
  const std::vector<std::string> keys = {"Up", "space", "Right", "Down"};
  for (std::size_t k = 0; k < keys.size(); ++k) {
    ASSERT_TRUE(press_as_person({keys[k]}));
    const auto deadline = Clock::now() + kStartTimeout;
    while (events_named(record_of(run), "key").size() < k + 2 && Clock::now() < deadline)
      std::this_thread::sleep_for(kPollInterval);
    ASSERT_EQ(events_named(record_of(run), "key").size(), k + 2) << "the line of " << keys[k];
  }
  run.kill();
  const hushmark::RecordReading r = record_of(run);
  EXPECT_FALSE(r.cut);
  EXPECT_TRUE(r.problems.empty());
  const auto pressed = events_named(r, "key");
  ASSERT_EQ(pressed.size(), 5u);
  EXPECT_EQ(pressed.back().text("key"), "down");
  EXPECT_EQ(pressed.back().number("acoef"), 2e-5);
  EXPECT_EQ(pressed.back().number("bcoef"), 4e-5);
  EXPECT_TRUE(events_named(r, "end").empty());
}

TEST(SessionRecordWindow, NoSessionWithoutItsRecord) {
  Session run;
  run.write_playlist("1 1\nrose.bmp 3 2 1\n");
  scratch::write_text(run.path("_sessions"), "a file in the way");
  run.start({"playlist.txt"});
  EXPECT_FALSE(run.window_before_exit());
  int status = -1;
  ASSERT_TRUE(run.wait_for_exit(status));
  EXPECT_EQ(status, 1);
  const std::string said = "hushmark: cannot create the session record _sessions/output_";
  EXPECT_EQ(run.err().substr(0, said.size()), said);
  EXPECT_NE(run.err().find(".jsonl: Not a directory\n"), std::string::npos) << run.err();
  EXPECT_EQ(run.files_in("_output"), std::vector<std::string>{}) << "no log of a session that did not run";
}

}  // namespace
}  // namespace hushmark_window
