// The experiment's playlist: the gain curve, then for every image its file
// name and the subband it marks.
//
// The file is a sequence of whitespace-separated fields:
//   curve NbImages { name nb_levels level orientation } * NbImages
// Every number must be a whole decimal number that fits an int; a name is at
// most 255 characters; NbImages is 0 to 48 (the screen tables hold 50 slots:
// the introduction, the images and the closing screen). Anything after the
// last image is ignored.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace hushmark {

constexpr int kMaxImages = 48;
constexpr std::size_t kMaxNameLength = 255;

// One screen of the experiment. The introduction and the closing screens
// carry the numbers 0 (orientation 0 marks nothing).
struct Screen {
  std::string name;  // as written in the playlist, folder part included
  int nb_levels = 0;
  int level = 0;
  int orientation = 0;
};

struct Playlist {
  int curve = 0;
  std::vector<Screen> images;
};

// Reads a playlist from `in`, printing each field on `console` as it is read
// ("curve: ...", "%d  images", then per image the name and the three
// numbers). Returns false at the first problem, with `problem` saying which
// field is wrong and why; nothing is kept past the limits above.
bool read_playlist(std::FILE *in, std::FILE *console, Playlist &playlist, std::string &problem);

}  // namespace hushmark
