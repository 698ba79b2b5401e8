// The pictures a session keeps: each accepted picture as it was shown, in a
// folder of the session's own named after its log, so that no session's
// pictures replace another's:
//   _marked/<log name without ".log">/marked_sb.<level>.<orientation>_<image>[.bmp]
// (hushmark-report --sheet finds them there from the log).
//
// A picture is written whole under a hidden temporary name beside its own
// (".<name>.part"), flushed to the disk, and given its name only once the
// log holds its entry: a killed program leaves either no picture or a whole
// one, and never a picture whose entry is missing. At worst (a kill between
// the entry and the rename) a whole picture is left under its temporary
// name.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace hushmark {

// "_marked/output_20260105_08_00_00" for the log
// "_output/output_20260105_08_00_00.log" (the folder part of the log's path
// is not used: both folders are relative to the experiment's folder).
std::string session_pictures_folder(const std::string &log_path);

// "marked_sb.2.1_rose.bmp". The file is BMP data whatever the picture was read
// from, so a name whose extension is not ".bmp" (in any case) gets ".bmp"
// appended: "photo.png" gives "marked_sb.2.1_photo.png.bmp" (appended rather
// than replaced, so that photo.png and photo.jpg stay apart).
std::string marked_picture_name(int level, int orientation, const std::string &image);

// A new file written whole under a temporary name, then put in place.
class StagedFile {
 public:
  // Writes `write`'s output to the temporary name beside `path` and flushes
  // it to the disk. `write` returns false, with its reason, when it fails.
  using Writer = std::function<bool(std::FILE *out, std::string &problem)>;
  StagedFile(std::string path, const Writer &write);
  // Removes the temporary file unless it was put in place.
  ~StagedFile();
  StagedFile(const StagedFile &) = delete;
  StagedFile &operator=(const StagedFile &) = delete;

  // False, with problem() saying why, when the file could not be written.
  bool written() const { return problem_.empty(); }
  // Renames the written file to its path (replacing a file there at once);
  // false, with problem(), when it was not written or cannot be renamed.
  bool put_in_place();
  const std::string &problem() const { return problem_; }
  const std::string &path() const { return path_; }

  // The temporary name of `path`: ".NAME.part" in the same folder.
  static std::string temporary_path(const std::string &path);

 private:
  std::string path_, temporary_, problem_;
  bool staged_ = false;  // the temporary file exists
};

}  // namespace hushmark
