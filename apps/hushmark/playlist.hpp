// The experiment's playlist: the gain curve, then for every image its file
// name and the subband it marks.
//
// The file is a sequence of whitespace-separated fields:
//   curve NbImages { name nb_levels level orientation } * NbImages
// Every number must be a whole decimal number that fits an int; a name is at
// most 255 characters; NbImages is 0 to 48 (the screen tables hold 50 slots:
// the introduction, the images and the closing screen). Anything after the
// last image is ignored.
//
// Only subbands that exist are taken: the curve is 1 to 3, nb_levels at
// least 1, the level 1 to nb_levels (1 is the finest) and the orientation 1
// to 4 (marking.hpp). How many levels a picture has depends on its size, so
// nb_levels is held to the largest picture hushmark takes when the playlist
// is read, and to the picture itself when its screen loads it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "hushmark/input_files.hpp"

namespace hushmark {

constexpr int kMaxImages = 48;
constexpr std::size_t kMaxNameLength = 255;
constexpr int kCurves = 3;        // 1 linear, 2 square, 3 square root
constexpr int kOrientations = 4;  // 1 top right, 2 bottom right, 3 bottom left, 4 top left

// The levels of the 9/7 transform that change a width x height picture:
// each halves the block (rounding up) until it is a single sample, and the
// transform leaves any level beyond that undone.
constexpr int picture_levels(std::int64_t width, std::int64_t height) {
  int levels = 0;
  for (std::int64_t side = width > height ? width : height; side > 1; side = (side + 1) / 2) ++levels;
  return levels;
}

// No picture hushmark takes has more levels than a line of all its pixels.
constexpr int kMaxLevels = picture_levels(kMaxPicturePixels, 1);

// One screen of the experiment. The introduction and the closing screens
// carry the numbers 0 (orientation 0 marks nothing).
struct Screen {
  std::string name;  // as written in the playlist, folder part included
  int nb_levels = 0;
  int level = 0;
  int orientation = 0;
  int levels_line = 0, level_line = 0;  // the playlist lines of nb_levels and level
};

struct Playlist {
  int curve = 0;
  std::vector<Screen> images;
  std::string path;  // the file it was read from, for messages (the caller's to set)
};

// Reads a playlist from `in`, printing each field on `console` as it is read
// ("curve: ...", "%d  images", then per image the name and the three
// numbers). Returns false at the first problem; `problem` then reads
// "LINE: what is wrong", LINE being the line of the field at fault (the last
// line for a playlist that ends too early), for the caller to write after
// the playlist's name. Nothing is kept past the limits above.
bool read_playlist(std::FILE *in, std::FILE *console, Playlist &playlist, std::string &problem);

// True when the subband of `entry` exists in a width x height picture: its
// transform has nb_levels levels at most and the subband's rectangle holds a
// coefficient. Otherwise `problem` says why, in the form of read_playlist's.
bool entry_fits_picture(const Screen &entry, int width, int height, std::string &problem);

}  // namespace hushmark
