// The observer's key protocol: sequences of keys and where they leave the
// coefficients, the acceptance lock and the screen; the range the
// coefficients are held in; and when a held key steps again, on a clock the
// tests move by hand.
#include "hushmark/keys.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using hushmark::Action;
using hushmark::Key;
using hushmark::KeyRepeat;
using hushmark::KeyState;
using hushmark::RepeatTiming;
using hushmark::ScreenKind;

namespace {

// A key as the test writes it: one character per key ('E' Enter, 'X' Escape,
// ' ' Space, 'o', '^' Up, 'v' Down, '>' Right, '<' Left, digits, '?' other).
struct Press {
  Key key;
  int digit;
};
Press press_of(char c) {
  switch (c) {
    case 'E': return {Key::enter, 0};
    case 'X': return {Key::escape, 0};
    case ' ': return {Key::space, 0};
    case 'o': return {Key::letter_o, 0};
    case '^': return {Key::up, 0};
    case 'v': return {Key::down, 0};
    case '>': return {Key::right, 0};
    case '<': return {Key::left, 0};
    case '?': return {Key::other, 0};
    default: return {Key::digit, c - '0'};
  }
}

// Plays the keys and returns the action of the last one.
Action play(KeyState &s, const std::string &keys) {
  Action last = Action::none;
  for (char c : keys) {
    const Press p = press_of(c);
    last = s.press(p.key, p.digit);
  }
  return last;
}

TEST(Keys, CoefficientsFollowTheArrowsAndTheFactor) {
  struct Case {
    std::string keys;
    double acoef, bcoef, step;
  } cases[] = {
      {"", 0.00002, 0.00002, 2},
      {"5^^", 0.0005, 0.00002, 5},
      {"5^^v", 0.0001, 0.00002, 5},
      {">", 0.00002, 0.00002, 2},         // Right before Space does nothing
      {" >", 0.00002, 0.00004, 2},
      {" 3<", 0.00002, 0.00002 / 3, 3},
      {"0^", 0.00004, 0.00002, 2},        // digit 0 keeps the factor
      {"9?^", 0.00018, 0.00002, 9},
      {"o", 2e-9, 2e-9, 2},
      {"o^ >", 4e-9, 4e-9, 2},
  };
  for (const Case &c : cases) {
    KeyState s(ScreenKind::image);
    play(s, c.keys);
    EXPECT_DOUBLE_EQ(s.acoef, c.acoef) << c.keys;
    EXPECT_DOUBLE_EQ(s.bcoef, c.bcoef) << c.keys;
    EXPECT_EQ(s.step, c.step) << c.keys;
    EXPECT_FALSE(s.done) << c.keys;
  }
}

TEST(Keys, WhatEachKeyAsksOfTheDisplay) {
  struct Case {
    std::string keys;
    Action last;
  } cases[] = {
      {"^", Action::redraw},  {"v", Action::redraw}, {">", Action::none}, {" <", Action::redraw},
      {"o", Action::redraw},  {" ", Action::none},   {"7", Action::none}, {"?", Action::none},
      {"X", Action::quit},    {" X", Action::quit},
  };
  for (const Case &c : cases) {
    KeyState s(ScreenKind::image);
    EXPECT_EQ(play(s, c.keys), c.last) << c.keys;
  }
}

TEST(Keys, EnterAcceptsOnlyAfterSpaceAndWhileNeitherCoefficientIsTheResetValue) {
  struct Case {
    std::string keys;
    bool accepted;
  } cases[] = {
      {"E", false},      {" E", true},       {"^^E", false},      {"^^ E", true},
      {" oE", false},    {" o^E", false},    {" o>E", false},     {" o^>E", true},
      {" ov<E", true},   {" o^v><E", false},  // moved back to exactly 2e-9
  };
  for (const Case &c : cases) {
    KeyState s(ScreenKind::image);
    EXPECT_EQ(play(s, c.keys) == Action::accept, c.accepted) << c.keys;
    EXPECT_EQ(s.done, c.accepted) << c.keys;
  }
  KeyState closing(ScreenKind::closing);
  EXPECT_EQ(play(closing, "E"), Action::none);
  EXPECT_EQ(play(closing, " E"), Action::accept);
}

TEST(Keys, TheIntroductionEndsAtEnterWithoutSpace) {
  KeyState s(ScreenKind::introduction);
  EXPECT_EQ(play(s, "^"), Action::redraw);
  EXPECT_EQ(play(s, "E"), Action::end_screen);
  EXPECT_TRUE(s.done);
}

// However long an arrow is held (a thousand steps of factor 9 go far past
// what a double holds), the coefficients stop at the ends of their range and
// the opposite key moves them straight back: neither 0 nor infinity, where
// no key could move them again, is ever reached.
TEST(Keys, CoefficientsStayWithinTheirRange) {
  const std::string ups(1000, '^'), downs(1000, 'v'), rights(1000, '>'), lefts(1000, '<');
  struct Case {
    std::string keys;
    double acoef, bcoef;
  } cases[] = {
      {"9" + ups, 1e6, 0.00002},
      {"9" + ups + "v", 1e6 / 9, 0.00002},
      {"9" + downs, 1e-12, 0.00002},
      {"9" + downs + "^", 9e-12, 0.00002},
      {"2" + downs + "^^", 4e-12, 0.00002},
      {" 9" + rights, 0.00002, 1e6},
      {" 9" + lefts + ">", 0.00002, 9e-12},
      {" o9" + downs + lefts + "^>", 9e-12, 9e-12},
  };
  for (const Case &c : cases) {
    KeyState s(ScreenKind::image);
    play(s, c.keys);
    EXPECT_DOUBLE_EQ(s.acoef, c.acoef) << c.keys.substr(0, 3);
    EXPECT_DOUBLE_EQ(s.bcoef, c.bcoef) << c.keys.substr(0, 3);
  }
  EXPECT_EQ(KeyState::kMinCoef, 1e-12);
  EXPECT_EQ(KeyState::kMaxCoef, 1e6);
}

// Holds `key` from `start` for `held_ms`, asking for due steps every
// `poll_ms` (as a program does between redraws), and counts the steps: the
// press's own and the repeats before the release.
int steps_while_held(Key key, RepeatTiming timing, std::uint32_t start, int held_ms, int poll_ms) {
  KeyRepeat r(timing);
  r.pressed(key, start);
  int steps = 1;
  for (int t = poll_ms; t < held_ms; t += poll_ms) {
    const Key stepped = r.due(start + std::uint32_t(t));
    if (stepped == Key::other) continue;
    EXPECT_EQ(stepped, key);
    ++steps;
  }
  r.released(key);
  EXPECT_EQ(r.due(start + std::uint32_t(held_ms) + 100000), Key::other) << "a released key stepped";
  return steps;
}

// A key held for T ms steps at the press and at delay + k * interval for
// every k >= 0 before T: 1 + floor((T - 1 - delay) / interval) + 1 steps
// once T passes the delay.
int expected_steps(RepeatTiming timing, int held_ms) {
  if (held_ms <= timing.delay_ms) return 1;
  return 2 + (held_ms - 1 - timing.delay_ms) / timing.interval_ms;
}

TEST(KeyRepeat, APressIsOneStepAndAHeldArrowRepeatsAtItsPace) {
  const RepeatTiming standard;
  EXPECT_EQ(standard.delay_ms, 400);
  EXPECT_EQ(standard.interval_ms, 80);
  const RepeatTiming brisk{250, 30};
  struct Case {
    RepeatTiming timing;
    int held_ms, steps;
  } cases[] = {
      {standard, 60, 1},   {standard, 100, 1},  {standard, 250, 1},  {standard, 400, 1},
      {standard, 401, 2},  {standard, 480, 2},  {standard, 481, 3},  {standard, 1200, 11},
      {standard, 1201, 12}, {standard, 5000, 59}, {brisk, 100, 1},   {brisk, 1000, 26},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(expected_steps(c.timing, c.held_ms), c.steps) << c.held_ms;
    for (Key key : {Key::up, Key::down, Key::right, Key::left})
      EXPECT_EQ(steps_while_held(key, c.timing, 1000, c.held_ms, 1), c.steps)
          << "held " << c.held_ms << " ms, delay " << c.timing.delay_ms << ", interval " << c.timing.interval_ms;
  }
  // The clock of SDL_GetTicks wraps after 49 days; a key held across the
  // wrap repeats as any other.
  EXPECT_EQ(steps_while_held(Key::up, standard, 0xffffff00u, 1201, 1), 12);
}

// A program busy with slow redraws asks rarely: it gets one step per call,
// never a burst of the steps it missed, so a sweep is never ahead of the
// screen.
TEST(KeyRepeat, AProgramThatFallsBehindStepsOnceACall) {
  const RepeatTiming standard;
  // Asked every 200 ms over 2 s: steps at 400, 600, ..., 1800 (one per call
  // from the delay on), not the 21 a fast program makes.
  EXPECT_EQ(steps_while_held(Key::up, standard, 5, 2000, 200), 1 + 8);
  EXPECT_EQ(expected_steps(standard, 2000), 21);
  KeyRepeat r(standard);
  r.pressed(Key::down, 0);
  EXPECT_EQ(r.due(1000), Key::down);
  EXPECT_EQ(r.due(1000), Key::other);
  EXPECT_EQ(r.wait_ms(1000), 80);
}

TEST(KeyRepeat, OnlyTheLastHeldArrowRepeats) {
  const RepeatTiming standard;
  for (Key key : {Key::enter, Key::escape, Key::space, Key::letter_o, Key::digit, Key::other}) {
    EXPECT_FALSE(KeyRepeat::repeats(key));
    EXPECT_EQ(steps_while_held(key, standard, 0, 3000, 1), 1);
  }
  KeyRepeat r(standard);
  EXPECT_EQ(r.wait_ms(0), -1);
  r.pressed(Key::up, 0);
  EXPECT_EQ(r.wait_ms(0), 400);
  EXPECT_EQ(r.wait_ms(399), 1);
  r.pressed(Key::right, 300);  // Up still held
  EXPECT_EQ(r.due(500), Key::other);
  EXPECT_EQ(r.due(700), Key::right);
  r.released(Key::up);  // not the repeating one
  EXPECT_EQ(r.due(780), Key::right);
  r.pressed(Key::enter, 790);  // not an arrow: Right goes on
  EXPECT_EQ(r.due(860), Key::right);
  r.release_all();
  EXPECT_EQ(r.due(2000), Key::other);
  EXPECT_EQ(r.wait_ms(2000), -1);
}

}  // namespace
