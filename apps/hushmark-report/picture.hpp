// A picture of the experiment read as hushmark reads it (any format
// SDL_image knows, converted to 24 bits) and split into its luminance and
// colour-difference planes. Nothing here needs a display.
#pragma once

#include <string>

#include "hushmark-report/log_reader.hpp"
#include "zu/mat_storage.h"

namespace hushmark_report {

struct Planes {
  mat Y = nullptr, Cr = nullptr, Cb = nullptr;
  Planes() = default;
  Planes(const Planes &) = delete;
  Planes &operator=(const Planes &) = delete;
  Planes(Planes &&other) noexcept;
  Planes &operator=(Planes &&other) noexcept;
  ~Planes();
  int width() const;
  int height() const;
};

// Reads the picture at `path`; false with the reason (as hushmark gives it:
// missing, not a regular file, not a picture, over 64 megapixels) when it
// cannot.
bool load_planes(const std::string &path, Planes &planes, std::string &problem);

// Planes back to 8-bit red, green, blue bytes (row after row), with Y
// replaced by `luminance` when given: clamped and rounded as hushmark
// shows a marked picture.
std::string rgb_bytes(const Planes &planes, mat luminance);

// Where the session that logged `entry` saved the picture as its observer
// accepted it: <experiment folder>/_marked/<log name without .log>/
// marked_sb.<level>.<orientation>_<picture>[.bmp] (hushmark's
// marked_pictures.hpp). Sessions of older versions kept no such folder.
std::string saved_picture_path(const Session &session, const Entry &entry);

// The picture at `path` as 8-bit red, green, blue bytes (row after row);
// false when it cannot be read or is not width x height.
bool load_rgb_bytes(const std::string &path, int width, int height, std::string &rgb);

}  // namespace hushmark_report
