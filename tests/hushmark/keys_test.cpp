// The observer's key protocol: sequences of keys and where they leave the
// coefficients, the acceptance lock and the screen.
#include "hushmark/keys.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hushmark::Action;
using hushmark::Key;
using hushmark::KeyState;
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

}  // namespace
