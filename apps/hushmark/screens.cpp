/*
 * Builds the list of screens to show by placing the pictures of a chosen order between two fixed
 * ones; when no order is given, the playlist's own 1, 2, 3 and so on is used.
 */
#include "hushmark/screens.hpp"

#include <algorithm>
#include <numeric>

namespace hushmark {

const char *const kIntroductionPicture = "intro.bmp";
const char *const kClosingPicture = "thanks.bmp";

std::vector<ScreenStep> screen_sequence(const Playlist &playlist, const std::vector<int> &order) {
  std::vector<ScreenStep> screens;
  screens.reserve(order.size() + 2);
  screens.push_back({ScreenKind::introduction, kIntroductionPicture, Screen{}});
  for (const int place : order) {
    // Places count from 1, so place 1 reads images[0]; at() throws std::out_of_range for a place
    // past the end and for 0, whose -1 becomes a huge size_t.
    const Screen &entry = playlist.images.at(std::size_t(place - 1));
    screens.push_back({ScreenKind::image, entry.name, entry, place});
  }
  screens.push_back({ScreenKind::closing, kClosingPicture, Screen{}});
  return screens;
}

std::vector<int> playlist_order(int count) {
  std::vector<int> order(std::size_t(std::max(count, 0)));
  std::iota(order.begin(), order.end(), 1);
  return order;
}

std::vector<ScreenStep> screen_sequence(const Playlist &playlist) {
  return screen_sequence(playlist, playlist_order(int(playlist.images.size())));
}

}  // namespace hushmark
