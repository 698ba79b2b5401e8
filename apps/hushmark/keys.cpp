/*
 * Turns key presses into changes of two coefficients plus an Action for the driver, and times the
 * repetition of a held arrow. KeyState::press applies one step and knows nothing of time.
 * KeyRepeat holds the last arrow pressed and its next due time, so the driver passes the key from
 * due() back to press().
 */
#include "hushmark/keys.hpp"

#include <algorithm>

namespace hushmark {

namespace {

double clamped(double coef) { return std::clamp(coef, KeyState::kMinCoef, KeyState::kMaxCoef); }

// Milliseconds from `now` to `then` on a clock that wraps (SDL_GetTicks
// after 49 days): negative when `then` has passed.
std::int32_t until(std::uint32_t then, std::uint32_t now) { return std::int32_t(then - now); }

}  // namespace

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
      // A zero step would wipe out a coefficient or divide by zero; a refused digit leaves the
      // earlier step in force.
      if (digit < 1 || digit > 9) return Action::none;
      step = double(digit);
      return Action::none;
    case Key::letter_o:
      // Up then Down with step 2 lands on exactly 2e-9 again, which blocks Enter once more.
      acoef = bcoef = kResetCoef;
      return Action::redraw;
    case Key::up:
      acoef = clamped(acoef * step);
      return Action::redraw;
    case Key::down:
      acoef = clamped(acoef / step);
      return Action::redraw;
    case Key::right:
      if (!inc) return Action::none;
      bcoef = clamped(bcoef * step);
      return Action::redraw;
    case Key::left:
      if (!inc) return Action::none;
      bcoef = clamped(bcoef / step);
      return Action::redraw;
    case Key::other:
      break;
  }
  return Action::none;
}

bool KeyRepeat::repeats(Key key) {
  return key == Key::up || key == Key::down || key == Key::right || key == Key::left;
}

void KeyRepeat::pressed(Key key, std::uint32_t now_ms) {
  if (!repeats(key)) return;
  held_ = key;
  next_ms_ = now_ms + std::uint32_t(timing_.delay_ms);
}

void KeyRepeat::released(Key key) {
  if (key == held_) held_ = Key::other;
}

Key KeyRepeat::due(std::uint32_t now_ms) {
  if (held_ == Key::other || until(next_ms_, now_ms) > 0) return Key::other;
  next_ms_ += std::uint32_t(timing_.interval_ms);
  // With an 80 ms interval and a step due at 1000, a call at 1010 sets 1080 and keeps the pace; a
  // call at 1300 finds 1080 already past and sets 1380.
  if (until(next_ms_, now_ms) <= 0) next_ms_ = now_ms + std::uint32_t(timing_.interval_ms);
  return held_;
}

int KeyRepeat::wait_ms(std::uint32_t now_ms) const {
  if (held_ == Key::other) return -1;
  return std::max(0, int(until(next_ms_, now_ms)));
}

}  // namespace hushmark
