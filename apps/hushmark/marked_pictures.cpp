/*
 * Builds the names of a session's marked pictures and writes a file in two stages, so that its
 * final name appears only once the content is complete. The StagedFile constructor fills and
 * flushes a temporary file, put_in_place() renames it, and the destructor removes one that was
 * never renamed. Failures leave their reason in problem_.
 */
#include "hushmark/marked_pictures.hpp"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "hushmark/session_files.hpp"

namespace hushmark {

namespace {

bool ends_with_bmp(const std::string &name) {
  const std::string suffix = ".bmp";
  if (name.size() <= suffix.size()) return false;
  for (std::size_t k = 0; k < suffix.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(name[name.size() - suffix.size() + k])) != suffix[k]) return false;
  return true;
}

std::string system_reason() { return std::strerror(errno ? errno : EIO); }

}  // namespace

std::string session_pictures_folder(const std::string &log_path) {
  std::string name = base_name(log_path);
  const std::string log = ".log";
  // "run.log" gives "_marked/run", while a file named just ".log" keeps its name, so the folder
  // name is not emptied.
  if (name.size() > log.size() && name.compare(name.size() - log.size(), log.size(), log) == 0)
    name.resize(name.size() - log.size());
  return "_marked/" + name;
}

std::string marked_picture_name(int level, int orientation, const std::string &image) {
  return "marked_sb." + std::to_string(level) + "." + std::to_string(orientation) + "_" + image +
         (ends_with_bmp(image) ? "" : ".bmp");
}

std::string StagedFile::temporary_path(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  // "out/a.bmp" becomes "out/.a.bmp.part": staying in the same folder lets rename() replace the
  // target in one step.
  return path.substr(0, name) + "." + path.substr(name) + ".part";
}

StagedFile::StagedFile(std::string path, const Writer &write)
    : path_(std::move(path)), temporary_(temporary_path(path_)) {
  std::FILE *out = std::fopen(temporary_.c_str(), "wb");
  if (!out) {
    problem_ = system_reason();
    return;
  }
  staged_ = true;
  std::string failed;
  errno = 0;
  bool ok = write(out, failed);
  // Buffered write errors may surface only here, so the data is forced to disk before any rename.
  if (ok && (std::fflush(out) != 0 || std::ferror(out) || ::fsync(::fileno(out)) != 0)) {
    ok = false;
    failed = system_reason();
  }
  // The file is closed even after a failed write, but the first failure's reason is kept.
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    failed = system_reason();
  }
  if (!ok) problem_ = failed.empty() ? "the file is incomplete" : failed;
}

StagedFile::~StagedFile() {
  if (staged_) std::remove(temporary_.c_str());
}

bool StagedFile::put_in_place() {
  if (!written()) return false;
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    problem_ = system_reason();
    return false;
  }
  staged_ = false;
  return true;
}

}  // namespace hushmark
