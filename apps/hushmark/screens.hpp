// The experiment's sequence of screens, made from the playlist: the
// introduction picture, every image of the playlist in order (or in a
// shuffled one), then the closing picture. The driver shows them one after another; only image
// screens are analysed, marked, saved and logged.
#pragma once

#include <string>
#include <vector>

#include "hushmark/keys.hpp"
#include "hushmark/playlist.hpp"

namespace hushmark {

extern const char *const kIntroductionPicture;  // "intro.bmp"
extern const char *const kClosingPicture;       // "thanks.bmp"

struct ScreenStep {
  ScreenKind kind = ScreenKind::image;
  std::string picture;  // the file the screen loads
  Screen entry;         // the playlist's entry; all numbers 0 off image screens
  int entry_number = 0;  // its place in the playlist, 1 for the first; 0 off image screens

  bool is_image() const { return kind == ScreenKind::image; }
};

// The playlist's places 1 to count in its own order.
std::vector<int> playlist_order(int count);

// The screens in the order they are shown: playlist.images.size() + 2 of them,
// the pictures in the playlist's order, or in `order` (the playlist's places,
// 1 for the first, each once: shuffled_order()).
std::vector<ScreenStep> screen_sequence(const Playlist &playlist);
std::vector<ScreenStep> screen_sequence(const Playlist &playlist, const std::vector<int> &order);

}  // namespace hushmark
