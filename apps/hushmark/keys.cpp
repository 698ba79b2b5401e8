/*
 * Turns a key into a new coefficient state plus an answer for the caller. Nothing is drawn, saved
 * or left from here: the caller has to act on the returned action.
 */
#include "hushmark/keys.hpp"

namespace hushmark {

Action KeyState::press(Key key, int digit) {
  switch (key) {
    case Key::enter:
      if (kind == ScreenKind::introduction) {
        done = true;
        return Action::end_screen;
      }
      // Exact comparisons: only the value o sets blocks acceptance.
      if (inc && acoef != kResetCoef && bcoef != kResetCoef) {
        done = true;
        return Action::accept;
      }
      return Action::none;
    case Key::escape:
      return Action::quit;
    case Key::space:
      inc = true;
      return Action::none;
    case Key::digit:
      // Refusing 0 here keeps the divisions by step finite; the previous factor stays in force.
      if (digit < 1 || digit > 9) return Action::none;
      step = double(digit);
      return Action::none;
    case Key::letter_o:
      // With step 2, one Up then gives 4e-9 and lifts the block on acoef, but a following Down
      // restores exactly 2e-9 and the block.
      acoef = bcoef = kResetCoef;
      return Action::redraw;
    case Key::up:
      acoef *= step;
      return Action::redraw;
    case Key::down:
      acoef /= step;
      return Action::redraw;
    case Key::right:
      if (!inc) return Action::none;
      bcoef *= step;
      return Action::redraw;
    case Key::left:
      if (!inc) return Action::none;
      bcoef /= step;
      return Action::redraw;
    case Key::other:
      break;
  }
  return Action::none;
}

}  // namespace hushmark
