#include "hushmark/screens.hpp"

#include <numeric>

namespace hushmark {

const char *const kIntroductionPicture = "intro.bmp";
const char *const kClosingPicture = "thanks.bmp";

std::vector<ScreenStep> screen_sequence(const Playlist &playlist, const std::vector<int> &order) {
  std::vector<ScreenStep> screens;
  screens.reserve(order.size() + 2);
  screens.push_back({ScreenKind::introduction, kIntroductionPicture, Screen{}});
  for (const int place : order) {
    const Screen &entry = playlist.images.at(std::size_t(place - 1));
    screens.push_back({ScreenKind::image, entry.name, entry, place});
  }
  screens.push_back({ScreenKind::closing, kClosingPicture, Screen{}});
  return screens;
}

std::vector<ScreenStep> screen_sequence(const Playlist &playlist) {
  std::vector<int> order(playlist.images.size());
  std::iota(order.begin(), order.end(), 1);
  return screen_sequence(playlist, order);
}

}  // namespace hushmark
