#include "hushmark/screens.hpp"

namespace hushmark {

const char *const kIntroductionPicture = "intro.bmp";
const char *const kClosingPicture = "thanks.bmp";

std::vector<ScreenStep> screen_sequence(const Playlist &playlist) {
  std::vector<ScreenStep> screens;
  screens.reserve(playlist.images.size() + 2);
  screens.push_back({ScreenKind::introduction, kIntroductionPicture, Screen{}});
  for (std::size_t k = 0; k < playlist.images.size(); ++k) {
    const Screen &entry = playlist.images[k];
    screens.push_back({ScreenKind::image, entry.name, entry, int(k) + 1});
  }
  screens.push_back({ScreenKind::closing, kClosingPicture, Screen{}});
  return screens;
}

}  // namespace hushmark
