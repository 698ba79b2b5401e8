// The observer's keyboard protocol on one screen, as a state machine.
//
// Up and Down multiply and divide the slope coefficient `acoef` by the
// current factor `step` (a digit 1 to 9 sets it, 2 at the start); after
// Space, Right and Left do the same to the floor coefficient `bcoef`, and
// Enter may accept. The letter o sets both coefficients to 2e-9, and Enter is
// refused while either of them is still exactly 2e-9, so that after o both
// must be moved again. On the introduction screen Enter ends the screen at
// once. Escape quits the program from any screen.
//
// Both coefficients stay within [kMinCoef, kMaxCoef]: every step is clamped,
// so no sequence of keys can reach 0 (where a factor no longer moves it) or
// infinity (a black picture, and "inf" in the log).
//
// A held arrow key sweeps: KeyRepeat says when it steps again. Time is passed
// in (milliseconds of any clock that counts up), so the rules are tested
// without a display.
#pragma once

#include <cstdint>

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
  // The range of both coefficients. Far wider than any threshold: 1e-12
  // adds nothing a byte can show, 1e6 buries every picture in noise, and the
  // log's twelve decimals still show the smallest as 0.000000000001.
  static constexpr double kMinCoef = 1e-12;
  static constexpr double kMaxCoef = 1e6;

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

// When a held key steps again. A press is one step, made by the driver when
// the key goes down. An arrow key still held `delay_ms` later steps again,
// then every `interval_ms` until it is released: 400 ms and 80 ms, a
// keyboard's usual pace, so that a person sees every step. Only the arrows
// repeat (a held Enter must not accept the next screen too); of several held
// arrows the one pressed last repeats, and releasing another one leaves it
// repeating.
struct RepeatTiming {
  static constexpr int kDefaultDelayMs = 400;
  static constexpr int kDefaultIntervalMs = 80;
  static constexpr int kMinMs = 1, kMaxMs = 60000;  // the range the command line takes
  int delay_ms = kDefaultDelayMs;
  int interval_ms = kDefaultIntervalMs;
};

class KeyRepeat {
 public:
  explicit KeyRepeat(RepeatTiming timing) : timing_(timing) {}

  // Whether a held `key` repeats at all.
  static bool repeats(Key key);

  // `key` went down at `now_ms` (its own step is the driver's).
  void pressed(Key key, std::uint32_t now_ms);
  // `key` went up; the held arrow stops repeating if it is this one.
  void released(Key key);
  // Every key counts as released (the window lost the keyboard, so no
  // release will come).
  void release_all() { held_ = Key::other; }

  // The key to step again at `now_ms`, or Key::other when none is due. One
  // step per call: a program that fell behind (a slow redraw) does not make
  // up the missed steps in a burst, it steps once and the next step comes an
  // interval later, so a sweep never outruns what the screen showed.
  Key due(std::uint32_t now_ms);

  // Milliseconds from `now_ms` until the next step (0 when one is due), or
  // -1 when no key repeats.
  int wait_ms(std::uint32_t now_ms) const;

 private:
  RepeatTiming timing_;
  Key held_ = Key::other;
  std::uint32_t next_ms_ = 0;  // when the held key steps next
};

}  // namespace hushmark
