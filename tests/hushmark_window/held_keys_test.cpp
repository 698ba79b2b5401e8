// Arrow keys pressed and held as a person does, with real key-down and
// key-up events some time apart: a press of about 100 ms is one step; a key
// held for 1.2 s steps at the press, then after 400 ms and every 80 ms; and
// however long a key is held, the coefficients stop at the ends of their
// range (1e-12 and 1e6), from where the opposite key brings them back.
//
// The steps are read from the log, where the factor 2 makes acoef
// 2e-5 * 2^steps. Each hold is one xdotool command (keydown, sleep, keyup),
// so the time between the two events does not depend on how fast a tool
// starts; the bounds on the count of a held key's steps leave room for a
// slow machine that redraws less often than every 80 ms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hushmark_window/hushmark_session.hpp"

namespace hushmark_window {
namespace {

// Holds `key` down for `ms` milliseconds, then releases it.
::testing::AssertionResult hold(const std::string &key, int ms) {
  const ToolResult r = run_tool({"xdotool", "keydown", key, "sleep", std::to_string(ms / 1000.0), "keyup", key});
  if (r.status != 0) return ::testing::AssertionFailure() << "xdotool failed with status " << r.status;
  // A pause between presses, as a person makes.
  std::this_thread::sleep_for(150ms);
  return ::testing::AssertionSuccess();
}

// A step of the session: keys tapped (press_keys) or one key held.
struct Step {
  std::vector<std::string> tap;
  std::string held;
  int ms = 0;
};

// Runs rose.bmp through the steps (the introduction is up first) and returns
// the log's entry for it: "acoef : ...\nbcoef : ...".
std::string accepted_after(Session &run, const std::vector<Step> &steps, const std::vector<std::string> &args = {}) {
  run.write_playlist("1 1\nrose.bmp 3 2 1\n");
  std::vector<std::string> command = args;
  command.push_back("playlist.txt");
  run.start(command);
  EXPECT_TRUE(run.wait_for_introduction());
  EXPECT_TRUE(run.press({"Return"}));
  EXPECT_TRUE(run.wait_for_picture("rose.bmp"));
  for (const Step &s : steps) {
    if (!s.tap.empty()) {
      EXPECT_TRUE(run.press(s.tap));
    }
    if (!s.held.empty()) {
      EXPECT_TRUE(hold(s.held, s.ms));
    }
  }
  EXPECT_TRUE(run.press({"space", "Return", "space", "Return"}));
  int status = -1;
  EXPECT_TRUE(run.wait_for_exit(status));
  EXPECT_EQ(status, 0) << run.err();
  const std::vector<std::string> logs = run.files_in("_output");
  if (logs.size() != 1) return "";
  const std::string log = text_of(run.path("_output/" + logs[0]));
  const std::size_t at = log.find("acoef : ");
  return at == std::string::npos ? log : log.substr(at, log.find("\n\n", at) - at);
}

// The number of factor-2 steps up from 2e-5 that acoef shows.
double steps_in(const std::string &entry) {
  const std::size_t at = entry.find("acoef : ");
  if (at == std::string::npos) return -1;
  return std::log2(std::stod(entry.substr(at + 8)) / 2e-5);
}

TEST(HeldKeys, APressOfAHundredMillisecondsIsOneStep) {
  Session run;
  std::vector<Step> steps;
  for (int k = 0; k < 4; ++k) steps.push_back({{}, "Up", 100});
  steps.push_back({{}, "Down", 100});
  steps.push_back({{"space"}, "", 0});
  for (int k = 0; k < 3; ++k) steps.push_back({{}, "Right", 100});
  // Up four times and Down once: 2e-5 * 2^3; Right three times: 2e-5 * 2^3.
  EXPECT_EQ(accepted_after(run, steps), "acoef : 0.000160000000\nbcoef : 0.000160000000");
}

// 1.2 s held: the press, then steps at 400, 480, ..., 1120 ms and maybe the
// one at 1200 ms: 11 or 12 steps. The bounds are wider: a program that
// redraws more slowly than every 80 ms steps once per redraw (never more
// often than the pace), so only the upper bound is firm. Repeating from the
// press without the delay would give 16 steps, and the old pace of every
// millisecond a thousand.
TEST(HeldKeys, AHeldKeyRepeatsAfterTheDelayAtThePace) {
  Session run;
  const double steps = steps_in(accepted_after(run, {{{}, "Up", 1200}}));
  EXPECT_GE(steps, 7);
  EXPECT_LE(steps, 13);
  EXPECT_EQ(steps, std::round(steps)) << "acoef is 2e-5 times a power of 2";
  RecordProperty("steps_in_1200_ms", std::to_string(steps));
}

// The options set the pace: with a delay of 1.5 s a held key of 1.2 s is
// still one step, and with a delay of 200 ms and steps every 250 ms it is
// 4 to 5 (the press, 200, 450, 700, 950 and maybe 1200 ms).
TEST(HeldKeys, TheOptionsSetTheDelayAndThePace) {
  {
    Session run;
    EXPECT_EQ(steps_in(accepted_after(run, {{{}, "Up", 1200}}, {"--repeat-delay", "1500"})), 1);
  }
  {
    Session run;
    const double steps =
        steps_in(accepted_after(run, {{{}, "Up", 1200}}, {"--repeat-delay=200", "--repeat-interval", "250"}));
    EXPECT_GE(steps, 4);
    EXPECT_LE(steps, 6);
  }
}

// Factor 9: Up held for 2 s would reach 2e-5 * 9^21 (some 1.1e15) and Left
// 2e-5 / 9^21; both stop at the ends of the range, and one press of the
// opposite key moves them by the factor again.
TEST(HeldKeys, NoHoldLeavesTheRange) {
  Session run;
  const std::string entry = accepted_after(
      run, {{{"9"}, "Up", 2000}, {{}, "Down", 100}, {{"space"}, "Left", 2000}, {{}, "Right", 100}});
  EXPECT_EQ(entry, "acoef : 111111.111111111109\nbcoef : 0.000000000009");
}

}  // namespace
}  // namespace hushmark_window
