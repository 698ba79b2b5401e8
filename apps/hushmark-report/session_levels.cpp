#include "hushmark-report/session_levels.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "hushmark/input_files.hpp"
#include "hushmark/playlist.hpp"

namespace hushmark_report {

namespace fs = std::filesystem;

namespace {

struct FoundPlaylist {
  std::string path;
  hushmark::Playlist playlist;
};

// Every file at the top of `folder` that hushmark would take as its
// playlist, in name order. The reader stops at the first field that is not a
// playlist's, so a picture or a dump costs a few bytes of reading.
std::vector<FoundPlaylist> playlists_in(const std::string &folder) {
  std::vector<std::string> names;
  std::error_code failed;
  for (const fs::directory_entry &e : fs::directory_iterator(folder.empty() ? "." : folder, failed)) {
    const std::string name = e.path().filename().string();
    std::error_code ignored;
    if (name[0] != '.' && e.is_regular_file(ignored)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  std::vector<FoundPlaylist> found;
  for (const std::string &name : names) {
    const std::string path = folder.empty() ? name : (fs::path(folder) / name).string();
    std::string problem;
    std::FILE *in = hushmark::open_regular_file(path.c_str(), problem);
    if (!in) continue;
    // The reader echoes each field as hushmark shows it on its console.
    char *echo = nullptr;
    std::size_t echo_size = 0;
    std::FILE *console = ::open_memstream(&echo, &echo_size);
    FoundPlaylist p{path, {}};
    const bool read = console && hushmark::read_playlist(in, console, p.playlist, problem);
    if (console) std::fclose(console);
    std::free(echo);
    std::fclose(in);
    if (read) found.push_back(std::move(p));
  }
  return found;
}

using Subband = std::tuple<std::string, int, int>;  // picture as the playlist names it, level, orientation

// The levels a playlist gives each of its subbands (one subband named
// twice with two numbers of levels gives both).
std::map<Subband, std::set<int>> levels_of(const hushmark::Playlist &p) {
  std::map<Subband, std::set<int>> levels;
  for (const hushmark::Screen &s : p.images) levels[{s.name, s.level, s.orientation}].insert(s.nb_levels);
  return levels;
}

std::string subband_text(const Entry &e) {
  return e.picture + " (" + std::to_string(e.level) + "," + std::to_string(e.orientation) + ")";
}

}  // namespace

std::vector<int> marking_levels(const LogSet &set, std::vector<Problem> &problems) {
  std::vector<int> levels(set.entries.size(), 0);
  std::map<std::string, std::vector<FoundPlaylist>> folders;
  std::vector<std::vector<std::size_t>> of_session(set.sessions.size());
  for (std::size_t k = 0; k < set.entries.size(); ++k) of_session[set.entries[k].session].push_back(k);
  for (std::size_t s = 0; s < set.sessions.size(); ++s) {
    const Session &session = set.sessions[s];
    if (of_session[s].empty()) continue;
    auto known = folders.find(session.folder);
    if (known == folders.end()) known = folders.emplace(session.folder, playlists_in(session.folder)).first;
    // The playlists this session may have run, and what each says.
    std::vector<std::pair<const FoundPlaylist *, std::map<Subband, std::set<int>>>> fitting;
    for (const FoundPlaylist &p : known->second) {
      if (p.playlist.curve != session.curve) continue;
      std::map<Subband, std::set<int>> given = levels_of(p.playlist);
      const bool holds_all = std::all_of(of_session[s].begin(), of_session[s].end(), [&](std::size_t k) {
        const Entry &e = set.entries[k];
        return given.count({e.picture, e.level, e.orientation}) > 0;
      });
      if (holds_all) fitting.emplace_back(&p, std::move(given));
    }
    if (fitting.empty()) {
      const std::string where = session.folder.empty() ? "the working directory" : session.folder;
      problems.push_back({session.path, 0,
                          "no playlist in " + where + " has the curve " + std::to_string(session.curve) +
                              " and every picture and subband of this log, so the number of levels of their "
                              "transforms is not known: their noise amplitudes are left empty"});
      continue;
    }
    for (std::size_t k : of_session[s]) {
      const Entry &e = set.entries[k];
      std::set<int> given;
      std::string sources;
      for (const auto &[playlist, subbands] : fitting) {
        const std::set<int> &these = subbands.at({e.picture, e.level, e.orientation});
        given.insert(these.begin(), these.end());
        sources += (sources.empty() ? "" : ", ") + playlist->path;
      }
      if (given.size() == 1) {
        levels[k] = *given.begin();
        continue;
      }
      std::string numbers;
      for (int n : given) numbers += (numbers.empty() ? "" : " or ") + std::to_string(n);
      problems.push_back({session.path, e.line,
                          "the playlists that fit this log (" + sources + ") give " + subband_text(e) + " " +
                              numbers + " levels: its noise amplitude is left empty"});
    }
  }
  return levels;
}

}  // namespace hushmark_report
