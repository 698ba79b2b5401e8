/*
 * Computes where the two signs go, as lists of boxes to fill, and how long the outline still has
 * to show. An empty list means there is nothing to draw.
 */
#include "hushmark/feedback.hpp"

#include <algorithm>

namespace hushmark {

namespace {

bool overlaps(const Box &a, const Box &b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The far edges are taken before x and y move. A box wholly off the screen ends with a width or
// height of zero or less, which empty() reports.
Box clipped(Box b, int screen_w, int screen_h) {
  const int x1 = std::min(b.x + b.w, screen_w), y1 = std::min(b.y + b.h, screen_h);
  b.x = std::max(b.x, 0), b.y = std::max(b.y, 0);
  b.w = x1 - b.x, b.h = y1 - b.y;
  return b;
}

}  // namespace

std::vector<Box> unlock_sign(int screen_w, int screen_h, const Box &picture) {
  constexpr int r = Signs::kDotRadius;
  const int cx = screen_w - 1 - Signs::kDotMargin, cy = screen_h - 1 - Signs::kDotMargin;
  // (r + 1/2)^2 in quarters: the pixel centres within the disc, exactly.
  const int limit = (2 * r + 1) * (2 * r + 1);
  std::vector<Box> rows;
  for (int dy = -r; dy <= r; ++dy) {
    // With r = 4 the limit is 81: the middle row gets half = 4 (9 pixels), the outermost half = 2
    // (5 pixels).
    int half = 0;
    while (4 * ((half + 1) * (half + 1) + dy * dy) <= limit) ++half;
    const Box row{cx - half, cy + dy, 2 * half + 1, 1};
    if (row.x < 0 || row.y < 0 || overlaps(row, picture)) return {};
    rows.push_back(row);
  }
  return rows;
}

std::vector<Box> refusal_outline(int screen_w, int screen_h, const Box &picture) {
  constexpr int g = Signs::kOutlineGap, t = Signs::kOutlineWidth;
  const int outer_x = picture.x - g - t, outer_y = picture.y - g - t;
  const int outer_w = picture.w + 2 * (g + t), inner_h = picture.h + 2 * g;
  const Box bars[] = {
      {outer_x, outer_y, outer_w, t},                        // top
      {outer_x, picture.y + picture.h + g, outer_w, t},      // bottom
      {outer_x, picture.y - g, t, inner_h},                  // left
      {picture.x + picture.w + g, picture.y - g, t, inner_h},  // right
  };
  std::vector<Box> shown;
  for (const Box &b : bars)
    if (const Box c = clipped(b, screen_w, screen_h); !c.empty()) shown.push_back(c);
  return shown;
}

int Flash::wait_ms(std::uint32_t now_ms) const {
  if (!on_) return -1;
  // The unsigned difference read as signed stays right when the clock wraps: until 5, now 2^32 - 5
  // gives 10.
  return std::max(0, int(std::int32_t(until_ms_ - now_ms)));
}

}  // namespace hushmark
