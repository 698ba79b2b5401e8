// The files the experiment reads: the playlist and the pictures. Both are
// names from the command line or the playlist, so they may be anything: a
// folder, a FIFO no one writes to, a device, a picture far larger than a
// screen. What cannot be read as a picture of a sane size is refused with a
// reason before it can block the program or exhaust its memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace hushmark {

// Opens `path` for reading if it is a regular file, without ever waiting on
// it (a FIFO without a writer would block a plain open). Otherwise returns
// nullptr and the reason: the system's text for a name that cannot be opened
// ("No such file or directory", "Is a directory" for a folder) or "not a
// regular file" for a FIFO, a device or a socket.
std::FILE *open_regular_file(const char *path, std::string &reason);

// The largest picture the experiment takes: every pixel costs some 60 bytes
// in the planes and transforms of a screen, so 64 megapixels already need
// about 4 GB.
constexpr std::int64_t kMaxPicturePixels = 64000000;

// True when a width x height picture is within kMaxPicturePixels; otherwise
// `problem` says "NAME is W x H pixels, more than the 64 megapixels hushmark
// takes".
bool picture_fits(const std::string &name, int width, int height, std::string &problem);

}  // namespace hushmark
