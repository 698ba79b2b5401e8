// The observer's keyboard protocol on one screen, as a state machine.
//
// Up and Down multiply and divide the slope coefficient `acoef` by the
// current factor `step` (a digit 1 to 9 sets it, 2 at the start); after
// Space, Right and Left do the same to the floor coefficient `bcoef`, and
// Enter may accept. The letter o sets both coefficients to 2e-9, and Enter is
// refused while either of them is still exactly 2e-9, so that after o both
// must be moved again. On the introduction screen Enter ends the screen at
// once. Escape quits the program from any screen.
#pragma once

namespace hushmark {

enum class Key { enter, escape, space, letter_o, up, down, right, left, digit, other };

enum class ScreenKind { introduction, image, closing };

// What the driver does after a key.
enum class Action {
  none,        // nothing changes on the screen
  redraw,      // a coefficient changed: mark and draw again
  end_screen,  // the introduction was accepted: next screen, without redraw
  accept,      // redraw, then save, blank and log the screen
  quit,        // leave the program at once with status 0
};

struct KeyState {
  static constexpr double kInitialCoef = 0.00002;
  static constexpr double kResetCoef = 2e-9;

  ScreenKind kind = ScreenKind::image;
  bool done = false;
  bool inc = false;  // Space was pressed on this screen
  double step = 2.0;
  double acoef = kInitialCoef;
  double bcoef = kInitialCoef;

  explicit KeyState(ScreenKind k) : kind(k) {}

  // Applies one key press; `digit` is the digit's value for Key::digit.
  Action press(Key key, int digit = 0);
};

}  // namespace hushmark
