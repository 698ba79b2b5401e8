// The signs that tell the observer how the keys were taken, without telling
// anything of the coefficients: a small dot in the screen's bottom-right
// corner while Space has unlocked acceptance, and a thin outline around the
// picture for a moment when Enter was refused. Both lie outside the picture
// (its pixels are never touched) and use greys near the background's, so
// they do not draw the eye to the picture's edge; where the picture leaves no
// room for one (a picture as large as the screen) that sign is not shown.
//
// Here is where they go and when the outline ends; the driver draws them.
#pragma once

#include <cstdint>
#include <vector>

namespace hushmark {

// A rectangle of pixels: columns [x, x + w), rows [y, y + h).
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

struct Signs {
  static constexpr std::uint8_t kDotGrey = 160;      // on the background's 128
  static constexpr std::uint8_t kOutlineGrey = 96;
  static constexpr int kDotRadius = 4;                // a disc 9 pixels across ...
  static constexpr int kDotMargin = 16;               // ... its centre this far from both edges
  static constexpr int kOutlineGap = 3;               // pixels between the picture and the outline
  static constexpr int kOutlineWidth = 2;
  static constexpr int kDefaultFlashMs = 250;         // how long a refusal shows
  static constexpr int kMaxFlashMs = 60000;
};

// The unlocked sign on a screen_w x screen_h screen: the pixels whose centres
// lie within kDotRadius + 0.5 of the pixel (screen_w - 1 - kDotMargin,
// screen_h - 1 - kDotMargin), one box per row. Empty when any of them would
// fall on the picture or off the screen.
std::vector<Box> unlock_sign(int screen_w, int screen_h, const Box &picture);

// The refusal outline: a frame kOutlineWidth pixels wide, kOutlineGap pixels
// out from the picture on every side, as four bars clipped to the screen
// (the parts off the screen are dropped).
std::vector<Box> refusal_outline(int screen_w, int screen_h, const Box &picture);

// When the outline goes: `duration_ms` after it was shown (milliseconds of
// any clock that counts up, as KeyRepeat's), or sooner by stop().
class Flash {
 public:
  void start(std::uint32_t now_ms, int duration_ms) {
    on_ = true;
    until_ms_ = now_ms + std::uint32_t(duration_ms);
  }
  void stop() { on_ = false; }
  bool on() const { return on_; }
  // Milliseconds from `now_ms` until it ends (0 when it is over), or -1 when
  // it is not on.
  int wait_ms(std::uint32_t now_ms) const;

 private:
  bool on_ = false;
  std::uint32_t until_ms_ = 0;
};

}  // namespace hushmark
