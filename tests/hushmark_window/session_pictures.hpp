// Where a session's accepted pictures are: the folder named after its log,
// _marked/<log name without .log>/, which the tests compute from the log
// they find rather than from the program's own functions.
#pragma once

#include <string>
#include <vector>

#include "hushmark_window/hushmark_session.hpp"

namespace hushmark_window {

// "_marked/output_..." for the log "output_....log" of _output/.
inline std::string pictures_folder_of(const std::string &log_name) {
  const std::string stem = log_name.size() > 4 ? log_name.substr(0, log_name.size() - 4) : log_name;
  return "_marked/" + stem;
}

// The pictures folder of the one session that ran in `run`'s folder; empty
// when there is not exactly one log.
inline std::string only_pictures_folder(const Session &run) {
  const std::vector<std::string> logs = run.files_in("_output");
  return logs.size() == 1 ? pictures_folder_of(logs[0]) : std::string();
}

// The saved picture of that session for a BMP picture `image`.
inline std::string saved_picture(const Session &run, int level, int orientation, const std::string &image) {
  return run.path(only_pictures_folder(run) + "/marked_sb." + std::to_string(level) + "." +
                  std::to_string(orientation) + "_" + image);
}

}  // namespace hushmark_window
